#include "arealist/tag_table.h"

#include "text/text_helpers.h"

#include <cstring>

namespace {

// The run's seed; DOS's fingerprints take 32 bits of it, which start as
// its old fixed ones did.
#if defined(QN2AREAS_DOS)
std::uint32_t Seed = 0x811c9dc5u;
#else
std::uint64_t Seed = 0;
#endif

#if defined(QN2AREAS_DOS)
// DOS's few slots are all used from the start.
std::size_t SlotsToStartWith(const TagTable& t)
{
    return t.MaxSlots;
}
#else
// Without a length to go by, the slots start at this many.
constexpr std::size_t FirstSlots = 1024;
// An area's line in a source takes about 50 bytes (path, tag, base type,
// number, description); a list of shorter lines grows its table once.
constexpr std::uint64_t BytesPerArea = 48;

// The slots to start with: twice the areas the source's length holds, so
// that the table starts at most half full.
std::size_t SlotsToStartWith(const TagTable& t)
{
    std::size_t slots = FirstSlots;
    while (slots < t.MaxSlots && slots / 2 * BytesPerArea < t.SourceBytes)
        slots *= 2;
    return slots < t.MaxSlots ? slots : t.MaxSlots;
}
#endif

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

// The fewer than eight characters of Tag from At on, the first in the low
// byte (DOS takes a tag a character at a time).
#if !defined(QN2AREAS_DOS)
// Read as whole words that overlap, as the loop above would gather them (a
// byte read twice lands where it was), and never past the tag.
std::uint64_t LastChars(std::string_view Tag, std::size_t At)
{
    const char* p = Tag.data();
    std::size_t n = Tag.size() - At;
    if (n == 0)
        return 0;
    if (Tag.size() >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + Tag.size() - 8, 8);
        return word >> (8 * (8 - n));
    }
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | std::uint64_t { high } << (8 * (n - 4));
    }
    auto at = [p](std::size_t i) { return std::uint64_t { static_cast<unsigned char>(p[i]) } << (8 * i); };
    return at(0) | at(n / 2) | at(n - 1);
}
#endif

} // namespace

#if defined(QN2AREAS_DOS)
// DOS: 32-bit steps, a character at a time. Each 64-bit multiplication
// takes a 16-bit program's code by the hundred bytes, and its lists are
// short.
std::uint64_t TagFingerprint(std::string_view Tag)
{
    std::uint32_t h = static_cast<std::uint32_t>(Seed) ^ static_cast<std::uint32_t>(Tag.size());
    for (char c : Tag)
        h = (h ^ static_cast<unsigned char>(UpperChar(c))) * 0x01000193u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h != 0 ? h : 1;
}
#else
namespace {

// The product of A and B, its two halves folded into one: no step of it
// can be undone without the seed, so that tags sharing a fingerprint
// can't be worked out, as they can for steps that are each invertible.
std::uint64_t Folded(std::uint64_t A, std::uint64_t B)
{
    __extension__ using Wide = unsigned __int128;
    Wide product = static_cast<Wide>(A) * B;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

} // namespace

std::uint64_t TagFingerprint(std::string_view Tag)
{
    // Eight characters a step, each folded into what the seed and the
    // characters before made; the length too, and the seed once more at
    // the end, by an odd number, which never makes a product of 0.
    std::uint64_t h = Seed ^ Tag.size();
    std::size_t at = 0;
    for (; at + 8 <= Tag.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, Tag.data() + at, 8);
        h = Folded(UpperChars8(word) ^ 0xa0761d6478bd642fu, h ^ 0xe7037ed1a0b428dbu);
    }
    h = Folded(UpperChars8(LastChars(Tag, at)) ^ 0x8ebc6af09c88c6e3u ^ Tag.size(), h ^ 0x589965cc75374cc3u);
    h = Folded(h ^ Seed, 0x9e3779b97f4a7c15u);
    return h != 0 ? h : 1;
}
#endif

void SeedTagFingerprints(std::uint64_t Given)
{
    Seed = static_cast<decltype(Seed)>(Given);
}

TagKey ExpectTag(const TagTable& t, std::string_view Tag)
{
    auto key = static_cast<TagKey>(TagFingerprint(Tag));
    if (t.SlotsUsed != 0)
        __builtin_prefetch(t.Slots + (static_cast<std::size_t>(key) & (t.SlotsUsed - 1)));
    return key;
}

std::uint32_t SeeTag(TagTable& t, TagKey Key, std::uint64_t Line, bool& Full)
{
    if (t.SlotsUsed == 0) {
        t.SlotsUsed = SlotsToStartWith(t);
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
