// A table of area tags seen, of fixed size: each tag is kept as a 64-bit
// fingerprint with the number of the line it was first listed on, so that
// memory does not grow with the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A 64-bit fingerprint of a tag, never 0. Letter case is the caller's.
std::uint64_t TagFingerprint(std::string_view Tag);

struct TagTable {
    // Slots: a power of two, more than Capacity; the caller owns both.
    std::uint64_t* Keys = nullptr;    // 0 for a free slot
    std::uint32_t* Lines = nullptr;   // the first line of each kept tag
    std::size_t Slots = 0;
    std::size_t Capacity = 0;         // tags it keeps at most
    std::size_t Used = 0;
};

// The line on which Key was first kept, or 0 after keeping it on Line now.
// When the table is full, or Line is past what a slot holds, a new tag is
// not kept and Full is set.
std::uint32_t SeeTag(TagTable& t, std::uint64_t Key, std::uint64_t Line, bool& Full);
