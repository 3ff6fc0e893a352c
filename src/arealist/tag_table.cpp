#include "arealist/tag_table.h"

#include "text/text_helpers.h"

#include <cstring>

namespace {

constexpr std::size_t FirstSlots = 1024;

void Place(TagTable& t, std::size_t Index)
{
    std::size_t mask = t.SlotsUsed - 1;
    std::size_t at = static_cast<std::size_t>(t.Keys[Index]) & mask;
    while (t.Slots[at] != 0)
        at = (at + 1) & mask;
    t.Slots[at] = static_cast<TagSlot>(Index + 1);
}

// Doubles the slots in use and places every tag again.
void Grow(TagTable& t)
{
    t.SlotsUsed *= 2;
    for (std::size_t i = 0; i < t.SlotsUsed; ++i)
        t.Slots[i] = 0;
    for (std::size_t i = 0; i < t.Used; ++i)
        Place(t, i);
}

} // namespace

std::uint64_t TagFingerprint(std::string_view Tag)
{
    // Eight characters a step, each step mixed in by a multiplication, the
    // length too; then a finaliser that spreads every bit over the value.
    std::uint64_t h = 0xcbf29ce484222325u ^ Tag.size();
    std::size_t at = 0;
    for (; at + 8 <= Tag.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, Tag.data() + at, 8);
        h = (h ^ UpperChars8(word)) * 0x9e3779b97f4a7c15u;
        h ^= h >> 29;
    }
    std::uint64_t last = 0;
    for (std::size_t i = at; i < Tag.size(); ++i)
        last |= std::uint64_t { static_cast<unsigned char>(Tag[i]) } << (8 * (i - at));
    h = (h ^ UpperChars8(last)) * 0x9e3779b97f4a7c15u;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    h ^= h >> 33;
    return h != 0 ? h : 1;
}

std::uint32_t SeeTag(TagTable& t, std::uint64_t Fingerprint, std::uint64_t Line, bool& Full)
{
    auto Key = static_cast<TagKey>(Fingerprint);
    if (t.SlotsUsed == 0) {
        t.SlotsUsed = t.MaxSlots < FirstSlots ? t.MaxSlots : FirstSlots;
        for (std::size_t i = 0; i < t.SlotsUsed; ++i)
            t.Slots[i] = 0;
    }
    std::size_t mask = t.SlotsUsed - 1;
    for (std::size_t at = static_cast<std::size_t>(Key) & mask; t.Slots[at] != 0; at = (at + 1) & mask) {
        std::size_t i = t.Slots[at] - 1u;
        if (t.Keys[i] == Key)
            return t.Lines[i];
    }
    if (t.Used == t.Capacity || Line > static_cast<TagLine>(~TagLine { 0 })) {
        Full = true;
        return 0;
    }
    t.Keys[t.Used] = Key;
    t.Lines[t.Used] = static_cast<TagLine>(Line);
    ++t.Used;
    // Half full at most, while there is room to grow.
    if (t.Used * 2 > t.SlotsUsed && t.SlotsUsed < t.MaxSlots)
        Grow(t);
    else
        Place(t, t.Used - 1);
    return 0;
}
