// The scan of a block, written once for every vector width. A file that
// builds one width includes this where the instructions of that width may
// be used, and instantiates it with a Vec of its own that has:
//   Width           bytes a load: 16 or 32, so that 64 / Width loads make a chunk
//   Load(p)         Width bytes from p
//   Eq(v, c)        each byte of v that is c
//   Or(a, b)
//   Fold(v)         v with the bit 0x20 set in every byte: A to Z become a to z
//   Bits(v)         one bit for each byte of a compare, the first byte lowest
// Everything here is a template of Vec, so that each width's code stays
// its own.
#pragma once

#include <cstring>

#include "arealist/take_line.h"
#include "arealist/line_scan.h"

template <class Vec>
inline __attribute__((always_inline)) ChunkBits ClassifyChunk(const char* p)
{
    ChunkBits b;
    for (std::size_t at = 0; at < 64; at += Vec::Width) {
        auto v = Vec::Load(p + at);
        auto folded = Vec::Fold(v);
        b.Cr |= Vec::Bits(Vec::Eq(v, '\r')) << at;
        b.Lf |= Vec::Bits(Vec::Eq(v, '\n')) << at;
        b.Blanks |= Vec::Bits(Vec::Or(Vec::Eq(v, ' '), Vec::Eq(v, '\t'))) << at;
        b.Ignored |= Vec::Bits(Vec::Or(Vec::Eq(v, '%'), Vec::Eq(v, '@'))) << at;
        b.Marks |= Vec::Bits(Vec::Or(Vec::Eq(folded, 'j'), Vec::Eq(folded, 's'))) << at;
        b.Rare |= Vec::Bits(Vec::Or(Vec::Eq(v, '\0'), Vec::Eq(v, EndOfList))) << at;
    }
    return b;
}

// The last bytes of a span, fewer than 64, where a whole chunk can be
// loaded. Kept apart from the loop over whole chunks, whose constants
// then stay in registers.
template <class Vec>
__attribute__((noinline)) ChunkBits ClassifyTail(const char* p, std::size_t Size)
{
    char tail[64];
    std::memcpy(tail, p, Size);
    std::memset(tail + Size, 'x', 64 - Size);
    ChunkBits b = ClassifyChunk<Vec>(tail);
    std::uint64_t inSpan = (std::uint64_t { 1 } << Size) - 1;
    b.Cr &= inSpan;
    b.Lf &= inSpan;
    b.Rare &= inSpan;
    return b;
}

// Classifies [p, p + Size) into the masks of Span, from the start of a
// line, and notes where its first NUL stands.
template <class Vec>
void ClassifySpan(const char* p, std::size_t Size, ScanSpan& Span)
{
    std::uint64_t blankBefore = 1; // p starts a line
    std::uint64_t crBefore = 0;
    Span.FirstNul = Size;
    std::size_t whole = Size / 64;
    std::size_t chunks = (Size + 63) / 64;
    for (std::size_t i = 0; i < chunks; ++i) {
        const char* at = p + i * 64;
        ChunkBits b;
        if (i < whole) {
            b = ClassifyChunk<Vec>(at);
        } else {
            b = ClassifyTail<Vec>(at, Size - i * 64);
        }
        std::uint64_t ends = b.Cr | b.Lf;
        // A Ctrl-Z ends a line, and the list; of the NULs only the first
        // counts.
        for (std::uint64_t rare = b.Rare; rare != 0; rare &= rare - 1) {
            auto bit = static_cast<std::size_t>(std::countr_zero(rare));
            if (at[bit] == EndOfList)
                ends |= std::uint64_t { 1 } << bit;
            else if (Span.FirstNul == Size)
                Span.FirstNul = i * 64 + bit;
        }
        // A word ends at the end of its line too.
        std::uint64_t blank = b.Blanks | ends;
        Span.Edges[i] = blank ^ ((blank << 1) | blankBefore);
        blankBefore = blank >> 63;
        Span.Ignored[i] = b.Ignored;
        Span.Marks[i] = b.Marks;
        // The LF of a CR LF ends no line of its own.
        Span.Ends[i] = ends & ~(b.Lf & ((b.Cr << 1) | crBefore));
        crBefore = b.Cr >> 63;
    }
    for (std::size_t i = chunks; i < chunks + 3; ++i)
        Span.Edges[i] = Span.Ignored[i] = Span.Marks[i] = 0;
}

// Converts the lines that end in [p, p + Size), a span that starts with a
// line; returns the start of the line after the last one converted, or
// null once the conversion ended (a Ctrl-Z, or the sink failed).
template <class Vec>
const char* ConvertSpan(AreaListConversion& c, const char* p, std::size_t Size, const char* BlockEnd)
{
    ScanSpan span;
    ClassifySpan<Vec>(p, Size, span);
    const char* lineStart = p;
    std::size_t chunks = (Size + 63) / 64;
    for (std::size_t i = 0; i < chunks; ++i) {
        for (std::uint64_t ends = span.Ends[i]; ends != 0; ends &= ends - 1) {
            std::size_t at = i * 64 + static_cast<std::size_t>(std::countr_zero(ends));
            if (span.FirstNul < at && !c.SawNul && !TellNul(c))
                return nullptr;
            const char* e = p + at;
            auto length = static_cast<std::size_t>(e - lineStart);
            bool last = *e == EndOfList;
            // Text before the Ctrl-Z on its line is still a line.
            if (!last || length != 0)
                TakeSpanLine(c, span, lineStart, static_cast<std::size_t>(lineStart - p), length);
            if (last) {
                c.Lines.Ended = true;
                return nullptr;
            }
            if (c.SinkFailed)
                return nullptr;
            lineStart = e + 1;
            if (*e == '\r') {
                if (lineStart == BlockEnd)
                    c.Lines.AfterCr = true; // the next block may start with its LF
                else if (*lineStart == '\n')
                    ++lineStart;
            }
        }
    }
    if (span.FirstNul < Size && !c.SawNul && !TellNul(c))
        return nullptr;
    return lineStart;
}

template <class Vec>
const char* ScanLines(AreaListConversion& c, const char* p, const char* end)
{
    while (p < end) {
        std::size_t size = AtMost(static_cast<std::size_t>(end - p), ScanSpanSize);
        const char* next = ConvertSpan<Vec>(c, p, size, end);
        if (next == nullptr)
            return end;
        if (p + size == end || next == p) {
            // The rest of the block, or a span without a line end: the start
            // of a line that goes on.
            GatherLine(c, next, static_cast<std::size_t>(p + size - next));
            return p + size;
        }
        p = next; // the next span starts with the line this one did not end
    }
    return end;
}
