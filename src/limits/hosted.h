// The sizes of a system with memory to spare (Linux and the other POSIX
// systems, Windows): rooms for lists of the size sysops have, 20,000 areas
// and more, whose pages are touched only as far as a list goes. Included
// by the system_limits.h of each such system.
#pragma once

#include <cstddef>
#include <cstdint>

// Counts of lines or areas, and where a byte of a list stands: 64 bits,
// so that no list is too long to be counted right.
using ListCount = std::uint64_t;
using ListOffset = std::uint64_t;

// The table of the source's tags, to find one listed again: a slot's
// number, the line a tag was first on, and its fingerprint.
using TagSlot = std::uint32_t;
using TagLine = std::uint32_t;
using TagKey = std::uint64_t;
// The first 65,536 tags are checked, in twice as many slots.
constexpr std::size_t TagCapacity = std::size_t { 1 } << 16, TagSlots = std::size_t { 1 } << 17;

// The old list's index: 32 bits of each tag's fingerprint, its key a
// fingerprint then a record number.
using Fingerprint = std::uint32_t;
using OrderKey = std::uint64_t;
constexpr unsigned NumberBits = 32;

// The source's blocks, and the new list's on its way out.
constexpr std::size_t SourceBlockSize = std::size_t { 256 } * 1024;
// The areas the keeper of links takes at a time.
constexpr std::size_t GivenAreaBatch = 256;
// The room a UTF-16 source is decoded into, a piece at a time.
constexpr std::size_t DecodedSize = std::size_t { 16 } * 1024;
// The merge's text on its way out, and the merged words of one area,
// which may fill a few lines.
constexpr std::size_t MergeOutSize = std::size_t { 64 } * 1024;
constexpr std::size_t MergedWordsLines = 8;
// The new list, held while the merge keeps the old list's order.
constexpr std::size_t HeldTextSize = std::size_t { 4 } << 20, MostHeldAreas = std::size_t { 1 } << 16;
// The first new areas, by tag and path, that tell a likely rename.
constexpr std::size_t MostNewPaths = 64;
// The block the old list is compared in, and the one it is read in.
constexpr std::size_t CompareBlockSize = std::size_t { 64 } * 1024;
constexpr std::size_t OldListBlockSize = std::size_t { 64 } * 1024;
// An old list up to this size is held whole while it is indexed.
constexpr std::size_t MostOldListHeld = std::size_t { 2 } << 20;
// The messages a run holds back until it is decided: the room, and the
// most one message takes.
constexpr std::size_t HeldMessagesSize = std::size_t { 4 } << 20, MostHeldMessage = 0xFFFF;
// The longest file name a refusal names.
constexpr std::size_t MostNameLength = 4096;

// What the run does beside its list, which a small system has no room for.
constexpr bool SplitsLongLines = true;  // an area too long for a line goes on several
constexpr bool KeepsOldOrder = true;    // the old list's order is kept
constexpr bool DifferencesNamed = true; // --check names each line that would change
constexpr bool ReadersChecked = true;   // the readers' models look at the new list
// A terminal may show UTF-8.
constexpr bool ConsoleMayShowUtf8 = true;
// The held messages live in the program's own memory.
constexpr bool HeldInFarMemory = false;
// The tag table starts at the size the source's length calls for, and
// grows.
constexpr bool TagSlotsGrow = true;
// A regeneration writes nothing of its new list while it is the old one
// byte for byte: an unchanged list costs two readings and no write.
constexpr bool DefersNewList = true;
// The quick ways through the commonest lines, beside the general ones that
// read every line: code that only makes a run faster.
constexpr bool QuickPaths = true;
