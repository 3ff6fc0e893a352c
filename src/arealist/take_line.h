// Taking a line of the source apart and writing its area line: what the
// fast scan of a block shares with the plain way, which gathers a line
// piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arealist/area_line.h"
#include "arealist/area_list.h"

// Adds n characters to the line being gathered: the first LineCapacity
// are kept; past them, notes whether anything that would have been
// converted was cut off.
void GatherLine(AreaListConversion& c, const char* p, std::size_t n);

// Takes the gathered line apart and writes its area line.
void FinishGatheredLine(AreaListConversion& c);

// The first NUL byte stands in the line after those finished; false once
// the sink refused it.
bool TellNul(AreaListConversion& c);

// Gives the sink what is gathered in Out, or the areas whose lines it
// holds; false once the sink refused.
bool DrainOut(AreaListConversion& c);

// The warnings a written area may give: no tag, a tag listed again, a
// path that makes a comment of the line, a path upper-cased. Written is
// where its area line stands in Out.
void CheckArea(AreaListConversion& c, const AreaFields& f, const char* Written, const char* Line, TagKey Print);

// Gives the area line at Written, which ends Out, the path that a map
// makes of its path.
void MapPath(AreaListConversion& c, char* Written, const AreaFields& f, const char* Line);

// Adds the area line at Written, which ends Out, to the areas to give the
// sink as values; they are given once there is room for no more.
void GiveArea(AreaListConversion& c, const char* Written, const AreaFields& f, TagKey Print);

// Takes one line of Length characters (at most LineCapacity) apart and
// writes its area line; CutLost tells that the source line was longer and
// the cut lost something that would have been converted.
inline __attribute__((always_inline)) void TakeLine(AreaListConversion& c, const char* Line, const LineMasks& m, std::size_t Length, bool CutLost)
{
    ++c.LineNumber;
    if (c.OutSize - c.OutUsed < MaxAreaLine + MostMappedPath && !DrainOut(c))
        return;
    // A NUL byte never reaches the list: after the first, which the sink
    // let through, each line that holds one is left out.
    if (c.SawNul && std::memchr(Line, 0, Length) != nullptr) {
        c.SinkFailed = c.SinkFailed || !c.Sink->NulLine(c.LineNumber);
        return;
    }
    AreaFields f = FindAreaFields(Line, m, Length);
    // The tag's fingerprint is taken at once, so that its slot is on its
    // way while the line is written.
    TagKey print = c.Tags != nullptr && !c.TagsFull && f.TagEnd != f.TagStart
        ? ExpectTag(*c.Tags, { Line + f.TagStart, f.TagEnd - f.TagStart })
        : 0;
    char* written = c.Out + c.OutUsed;
    std::size_t size = WriteAreaLine(Line, f, written, c.KeepCase, !c.Lf);
    // Only a cut that loses what would have been converted is worth a
    // word: not blanks, nor text that a "%" or "@" ignores anyway.
    if (CutLost && f.End == LineCapacity && !c.Sink->LongLine(c.LineNumber)) {
        c.SinkFailed = true;
        return;
    }
    if (size == 0)
        return;
    if (c.Filtering && f.TagEnd != f.TagStart
        && c.Sink->LeftOut({ written + (f.Prefix != ' ' ? 1 : 0) + (f.PathEnd - f.PathStart) + 1, f.TagEnd - f.TagStart }))
        return;
    c.OutUsed += size;
    ++c.AreaCount;
    // Most areas give no warning and need no look at the tags: only these
    // go on to the checks.
    if (f.TagEnd == f.TagStart || (c.Tags != nullptr && !c.TagsFull) || Line[f.PathStart] == ';' || f.JamAfterType
        || Line[f.PathStart] == '!' || Line[f.PathStart] == '$' || Line[f.PathStart] == '#' || f.HasRest
        || (!c.KeepCase && !c.ToldUpperCased && Line[f.PathStart] == '/'))
        CheckArea(c, f, written, Line, print);
    // Last, once the warnings have named the path as the source gives it.
    if (c.MapCount != 0)
        MapPath(c, written, f, Line);
    if (c.Given != nullptr)
        GiveArea(c, written, f, print);
}

// The fast scan classifies the source a span at a time, from a line's
// start: small enough for its masks to stay in the fastest cache, large
// enough that a line cut at its end and taken again costs little.
constexpr std::size_t ScanSpanSize = 8192;
constexpr std::size_t ScanSpanChunks = ScanSpanSize / 64;

// The masks of a span, one 64-bit word for each 64 bytes, the first byte's
// bit lowest; three words of 0 follow the span's last, so that any line in
// it can be read whole. Ends holds the line ends: CR, LF (not the LF of a
// CR LF) and Ctrl-Z.
struct ScanSpan {
    std::uint64_t Ends[ScanSpanChunks];
    std::uint64_t Edges[ScanSpanChunks + 3];
    std::uint64_t Ignored[ScanSpanChunks + 3];
    std::uint64_t Marks[ScanSpanChunks + 3];
    std::size_t FirstNul; // where the first NUL stands, or the span's size
};

// At least 57 bits of a span's mask, from bit at on: one load of the bytes
// where they stand, as laid out on a little-endian processor, which every
// processor with the fast scan is. Bits past the 57th may be 0 where the
// mask has 1.
inline std::uint64_t FirstBitsFrom(const std::uint64_t* Mask, std::size_t at)
{
    std::uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(Mask) + at / 8, 8);
    return bits >> (at % 8);
}

// All 64 bits from bit at on.
inline std::uint64_t BitsFrom(const std::uint64_t* Mask, std::size_t at)
{
    unsigned char next = reinterpret_cast<const unsigned char*>(Mask)[at / 8 + 8];
    // Two shifts, so that a shift of 0 is no shift by 64.
    return FirstBitsFrom(Mask, at) | (std::uint64_t { next } << (63 - at % 8) << 1);
}

// Takes apart the line of Length characters at position at of a span.
inline void TakeSpanLine(AreaListConversion& c, const ScanSpan& s, const char* Line, std::size_t at, std::size_t Length)
{
    if (Length > LineCapacity) {
        // Cut, and perhaps warned of: the plain way.
        GatherLine(c, Line, Length);
        FinishGatheredLine(c);
        return;
    }
    // Most lines are done within their first 57 characters, before a "%"
    // or an "@" or their end: one load of each mask then holds them.
    std::uint64_t ignored = FirstBitsFrom(s.Ignored, at);
    std::size_t end = AtMost(ignored != 0 ? static_cast<std::size_t>(std::countr_zero(ignored)) : 64, Length);
    if (end <= 57) {
        TakeLine(c, Line, { { FirstBitsFrom(s.Edges, at), 0 }, { ignored, 0 }, { FirstBitsFrom(s.Marks, at), 0 } },
            Length, false);
    } else {
        TakeLine(c, Line,
            { { BitsFrom(s.Edges, at), BitsFrom(s.Edges, at + 64) }, { BitsFrom(s.Ignored, at), BitsFrom(s.Ignored, at + 64) },
                { BitsFrom(s.Marks, at), BitsFrom(s.Marks, at + 64) } },
            Length, false);
    }
}
