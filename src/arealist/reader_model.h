// How each program that reads AREAS.BBS takes its lines, one line at a
// time: GoldED+ and msged (mail readers) and Squish (a tosser, on Linux,
// where the CR of CR LF stays on the line, and on DOS, where text mode
// takes it off). Each model is written from what the program itself does,
// not from the rules this program writes by, so that the list can be held
// to what its readers will really make of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/link_node.h"

// The readers of AREAS.BBS, each with a model of its own.
enum class AreaReader : unsigned char { Golded, Msged, Squish, SquishDos };
constexpr int ReaderCount = 4;
// A reader by its number, from 0 to ReaderCount - 1, and back.
constexpr AreaReader ReaderNumber(int r)
{
    return static_cast<AreaReader>(r);
}
constexpr int NumberOf(AreaReader r)
{
    return static_cast<int>(r);
}

// A set of readers, one bit each.
using ReaderSet = unsigned;
constexpr ReaderSet AllReaders = (1U << ReaderCount) - 1;
constexpr ReaderSet ReaderBit(AreaReader r)
{
    return 1U << NumberOf(r);
}
constexpr ReaderSet SquishEither = ReaderBit(AreaReader::Squish) | ReaderBit(AreaReader::SquishDos);

// The names a user gives (--reader) and the names the messages use.
constexpr std::string_view ReaderOptionNames[ReaderCount] = { "golded", "msged", "squish", "squish-dos" };
constexpr std::string_view ReaderNames[ReaderCount] = { "GoldED+", "msged", "Squish", "Squish on DOS" };

// The longest line each reads whole, without its line end; a longer one
// is read as pieces, each later piece as a line of its own.
constexpr std::size_t GoldedPiece = 254;
constexpr std::size_t MsgedPiece = 1023;
// Squish reads with fgets into 4,095 bytes: 4,094 characters, its CR and
// LF among them.
constexpr std::size_t SquishRead = 4094;

enum class BaseKind : unsigned char { Msg, Squish, Jam, Hudson };

struct ReadArea {
    std::string_view Path; // without its marks, as the line holds it
    std::string_view Tag;  // as the line holds it; readers compare it in any case
    BaseKind Base = BaseKind::Msg;
    bool Passthru = false;
    std::string_view Words; // Squish: the words after the tag, up to its ";"
};

// What one reader takes from one line of the list.
struct LineRead {
    enum What : unsigned char { Skipped, OriginLine, AreaLine } Takes = Skipped;
    ReadArea Area;           // where Takes is Area
    std::size_t MoreAreas = 0; // areas it makes of the line's later pieces
    std::string_view MoreTag;  // the first of them
    bool Junk = false;         // Squish logs a word of it as junk
    bool CrWord = false;       // one of them a lone CR, left of a CR LF
};

// What a reader remembers from one line to the next: whether it still
// looks for the system's origin line.
struct ReaderState {
    bool LooksForOrigin = true;
};

// The line, without its LF; a CR before it is part of the line, as it is
// in the file.
LineRead ReadLine(AreaReader r, ReaderState& State, std::string_view Line);
