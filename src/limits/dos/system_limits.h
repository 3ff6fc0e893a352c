// The sizes and switches of MS-DOS. The program's data and stack share one
// 64 KiB segment, its code another: small rooms, small numbers, and no
// room for what the run does beside its list. Larger tables live in the
// conventional memory above the program (platform/dos).
#pragma once

#include <cstddef>
#include <cstdint>

// DOS's files end before 4 GiB, so 32 bits count any of them, and its
// 16-bit code does a 32-bit sum in a few bytes where a 64-bit one takes
// many.
using ListCount = std::uint32_t;
using ListOffset = std::uint32_t;

// Small numbers, and 32 bits of each fingerprint, enough for the 500 tags
// it checks, in 512 slots.
using TagSlot = std::uint16_t;
using TagLine = std::uint16_t;
using TagKey = std::uint32_t;
constexpr std::size_t TagCapacity = 500, TagSlots = 512;

// Two bytes of fingerprint in each record of the old list's index.
using Fingerprint = std::uint16_t;
using OrderKey = std::uint32_t;
constexpr unsigned NumberBits = 16;

constexpr std::size_t SourceBlockSize = 1024;
constexpr std::size_t GivenAreaBatch = 16;
constexpr std::size_t DecodedSize = 512;
constexpr std::size_t MergeOutSize = 256;
constexpr std::size_t MergedWordsLines = 1;
// No new list is held: the merge writes the areas in the source's order.
constexpr std::size_t HeldTextSize = 1, MostHeldAreas = 1;
constexpr std::size_t MostNewPaths = 0;
constexpr std::size_t CompareBlockSize = 512;
constexpr std::size_t OldListBlockSize = 4096;
constexpr std::size_t MostOldListHeld = 0;
// The held messages live in the first bytes of the memory above the
// program (platform/dos); one is at most a line of the old list
// (OldLineCapacity), whose room it is shown from.
constexpr std::size_t HeldMessagesSize = 24576, MostHeldMessage = 4093;
// Its command line holds 127 characters.
constexpr std::size_t MostNameLength = 128;

constexpr bool SplitsLongLines = false;
constexpr bool KeepsOldOrder = false;
constexpr bool DifferencesNamed = false;
constexpr bool ReadersChecked = false;
// Its console shows every byte as a letter of its code page.
constexpr bool ConsoleMayShowUtf8 = false;
constexpr bool ConsoleCr = true;
constexpr bool AnswersSlashQuestion = true;
constexpr bool SquishHereKeepsCr = false;
// COMMAND.COM can't quote: a word holds no spaces.
constexpr bool ShellQuotes = false;
// The held messages live in the memory above the program.
constexpr bool HeldInFarMemory = true;
// Its few tag slots are all used from the start.
constexpr bool TagSlotsGrow = false;
// A file may have more names than one (hard links).
constexpr bool HasHardLinks = false;
// One run at a time replaces a list of a folder, by a lock on the folder.
constexpr bool LocksListFolders = false;
// Which file a redirected standard stream is can be told.
constexpr bool KnowsStandardStreams = false;
// The new list is written as it comes (no room for the code that defers
// it while it is the old one).
constexpr bool DefersNewList = false;
// No quick ways beside the general ones: the code that only makes a run
// faster has no room.
constexpr bool QuickPaths = false;
