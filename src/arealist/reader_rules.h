// Which line each reader of AREAS.BBS takes for the system's origin line,
// seen on the lines as they are written, so that a list written without
// one can say which area a reader loses to it:
// - msged skips blank lines and lines that start with ";", "-" or "#", and
//   takes the first other line that holds a "!" anywhere;
// - Squish cuts each line at its first ";", skips what is left empty, and
//   takes the first other line (a line of blanks too) if it holds a "!";
// - GoldED+ skips blank lines and lines that start with ";", "-", "#",
//   "%", "@", "P " or "PASSTHRU", and takes the first other line if it
//   holds a "!" after its first character.
// A list that starts with its own origin line loses nothing to any of
// them: the watch is for a list written without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum Reader { Msged, Squish, Golded, Readers };

struct ReaderWatch {
    // Once a reader has decided: the number of the line it takes for the
    // origin line (0: none, every area read), and that line's tag.
    bool Decided[Readers] = {};
    std::uint64_t TakenLine[Readers] = {};
    char Tag[Readers][128] = {};
    std::size_t TagSize[Readers] = {};

    // The line being seen: its first characters, and what the rest holds.
    char Start[320] = {};
    std::size_t Kept = 0, Length = 0;
    bool Bang = false, BangAfterFirst = false; // a "!" anywhere, one after the first character
    bool Cut = false;                          // a ";" came: Squish reads no further
    bool SquishBang = false, SquishText = false; // before the ";": a "!", anything but a CR
    std::uint64_t Line = 0;
};

// The next bytes written: whole lines or pieces of them, each line ending
// in LF (a CR before it is part of the line, as Squish reads it).
void WatchReaders(ReaderWatch& w, const char* Data, std::size_t Size);
// A last line without a line end, if any, at the end of the list.
void EndReaderWatch(ReaderWatch& w);
// Whether every reader has decided, so that nothing more need be seen.
bool ReadersDecided(const ReaderWatch& w);
// The area (its tag, or its path) a reader lost to its origin line; empty
// where it lost none: no line was its origin line, or a comment was.
std::string_view TagLostTo(const ReaderWatch& w, Reader r);
