#include "arealist/tag_table.h"

namespace {

// Without a length to go by, the slots start at this many.
constexpr std::size_t FirstSlots = 1024;
// An area's line in a source takes about 50 bytes (path, tag, base type,
// number, description); a list of shorter lines grows its table once.
constexpr std::uint64_t BytesPerArea = 48;

// The slots to start with: twice the areas the source's length holds, so
// that the table starts at most half full; a system of few slots
// (TagSlotsGrow false: DOS) uses them all from the start.
std::size_t SlotsToStartWith(const TagTable& t)
{
    if constexpr (!TagSlotsGrow)
        return t.MaxSlots;
    std::size_t slots = FirstSlots;
    while (slots < t.MaxSlots && slots / 2 * BytesPerArea < t.SourceBytes)
        slots *= 2;
    return slots < t.MaxSlots ? slots : t.MaxSlots;
}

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
    std::size_t at = static_cast<std::size_t>(Key) & mask;
    for (; t.Slots[at] != 0; at = (at + 1) & mask) {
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
    // Half full at most, while there is room to grow; else the new tag
    // takes the free slot its search ended on.
    if (t.Used * 2 > t.SlotsUsed && t.SlotsUsed < t.MaxSlots)
        Grow(t);
    else
        t.Slots[at] = static_cast<TagSlot>(t.Used);
    return 0;
}
