// The streaming conversion of a whole area list: the source arrives in
// blocks of any size, the AREAS.BBS text leaves through one buffer.
#pragma once

#include <cstddef>
#include <string_view>

#include "arealist/area_line.h"

// The three comment lines that open every AREAS.BBS.
constexpr std::string_view AreasHeader =
    ";\r\n"
    ";           Quenmarel to AREAS.BBS convertor\r\n"
    ";\r\n";

// The longest origin line every reader takes whole.
constexpr std::size_t MaxOriginLine = 60;

struct AreaListConversion {
    // Where the area lines go. Drain is called with the buffered text
    // whenever the buffer is full and at the end; it returns false when the
    // text could not be written, which ends the conversion.
    char* Out = nullptr;
    std::size_t OutSize = 0;
    bool (*Drain)(void* Context, const char* Data, std::size_t Size) = nullptr;
    // Called for each source line longer than LineCapacity characters,
    // with the line's number counted from 1; may be left null.
    void (*OnLongLine)(void* Context, unsigned long LineNumber) = nullptr;
    // Called once, for the first line that holds a NUL byte, which no text
    // list has; may be left null.
    void (*OnNulByte)(void* Context, unsigned long LineNumber) = nullptr;
    void* Context = nullptr;

    // An origin line to write before the header, without its line end;
    // empty for none.
    std::string_view Origin;

    std::size_t OutUsed = 0;
    bool DrainFailed = false;
    // How many area lines were written.
    unsigned long AreaCount = 0;
    bool SawNul = false;

    // The line being read: its first LineCapacity characters, and how many
    // characters it has so far, stored or not. Scanned tells that the line
    // was taken in by the fast scan and is normalised already.
    NormalLine Line;
    std::size_t LineLength = 0;
    bool Scanned = false;
    unsigned long LineNumber = 0;
    // The last block ended in CR: an LF that starts the next one is part
    // of the same line end.
    bool AfterCr = false;
    // A Ctrl-Z was read: nothing after it belongs to the list.
    bool SawEnd = false;
};

// Writes the origin line, if any, and the header. Out, OutSize (at least
// MaxAreaLine + the header + MaxOriginLine + 2) and Drain must be set.
void StartAreaList(AreaListConversion& c);

// Converts the next block of the source.
void FeedAreaList(AreaListConversion& c, const char* Data, std::size_t Size);

// True once the rest of the source no longer matters: a Ctrl-Z was read or
// the output could not be written.
bool AreaListDone(const AreaListConversion& c);

// Converts a last line that had no line end and drains what is buffered.
// Returns false when the output could not be written.
bool FinishAreaList(AreaListConversion& c);
