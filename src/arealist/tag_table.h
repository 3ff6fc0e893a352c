// A table of area tags seen, of bounded size: each tag is kept as a 64-bit
// fingerprint with the number of the line it was first listed on, so that
// memory does not grow with the list. The tags are kept in the order they
// come, and found through a hash table of their numbers that starts at
// the size the source's length calls for (small where it is not known)
// and doubles if more come, so that a short list touches little memory
// and a long one is not placed again and again as it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "system_limits.h"

// TagSlot, TagLine and TagKey, the table's numbers, are each system's (its
// limits): small ones where its data has one 64 KiB segment.

// A 64-bit fingerprint of a tag, never 0, drawn with the seed given last
// to SeedTagFingerprints (0 until then). A run gives its seed, drawn at
// random, before it sees any tag, so that no list can be made whose tags
// share their fingerprints in every run: the source's tags and the old
// list's, matched by them, have them of the same seed. Tags that differ
// only in the case of a to z have the same one, as tags match so.
std::uint64_t TagFingerprint(std::string_view Tag);
void SeedTagFingerprints(std::uint64_t Given);

struct TagTable {
    // The caller owns all three: Capacity keys and lines, MaxSlots slots
    // (a power of two, more than Capacity).
    TagKey* Keys = nullptr; // the fingerprints, in the order they came
    TagLine* Lines = nullptr;      // the line each was first listed on
    TagSlot* Slots = nullptr;      // a tag's number + 1, or 0 for a free slot
    std::size_t Capacity = 0;
    std::size_t MaxSlots = 0;
    std::uint64_t SourceBytes = 0; // the source's length where it is known, else 0

    std::size_t Used = 0;
    std::size_t SlotsUsed = 0; // the slots in use now: a power of two, at most MaxSlots
};

// The line on which a tag of the key Key (its fingerprint, cut to a key)
// was first kept, or 0 after keeping it on Line now. When the table is
// full, or Line is past what it holds, a new tag is not kept and Full is
// set.
std::uint32_t SeeTag(TagTable& t, TagKey Key, std::uint64_t Line, bool& Full);

// The fingerprint of a tag about to be seen, the slot it will be looked for
// in asked of the memory meanwhile.
TagKey ExpectTag(const TagTable& t, std::string_view Tag);
