// Where a line of a list ends: at CR, at LF, at CR LF (one end, not two),
// and at the Ctrl-Z that ends the whole list. This rule holds for the
// source and for an old AREAS.BBS alike, and lives only here: every reader
// of lines goes through SplitLines, or FindLineBreak for one line of a
// list read before, and the conversion's fast scan, which finds the same
// ends through its bit masks, is held to it by a test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arealist/simd.h"
#include "system_limits.h"

constexpr char EndOfList = 26; // Ctrl-Z

// ListCount, a count of lines or areas, and ListOffset, where a byte of
// a list stands, counted from its start, are each system's (its limits).

// The first CR, LF or Ctrl-Z in [p, end), or end. Every byte of a list
// passes here, so it looks at sixteen at a time where it can.
inline const char* FindLineBreak(const char* p, const char* end)
{
#if defined(QN2AREAS_SSE2)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i sub = _mm_set1_epi8(EndOfList);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, sub));
        int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n' && *p != EndOfList)
        ++p;
    return p;
}

// A reading of lines from blocks of any size.
struct LineSplitter {
    bool AfterCr = false; // the last line ended in CR: an LF next is part of that end
    bool InLine = false;  // characters of a line whose end has not come yet
    bool Ended = false;   // a Ctrl-Z was read: nothing after it belongs to the list
    ListOffset Offset = 0;    // of the next byte, counted from the list's start
    ListOffset LineStart = 0; // of the line being read
};

// Skips the LF of a CR LF whose CR ended the last line; returns where the
// next line starts.
inline const char* SkipLfAfterCr(LineSplitter& s, const char* p, const char* end)
{
    bool lf = s.AfterCr && p < end && *p == '\n';
    s.AfterCr = s.AfterCr && p == end;
    s.Offset += lf ? 1 : 0;
    return lf ? p + 1 : p;
}

// What a reading of lines does with them: Piece takes each run of a
// line's characters (a line cut by a block's end comes in more than
// one), End each end of a line, and returns false to stop after it.
class LineTaker {
public:
    virtual void Piece(const char* Text, std::size_t Size) = 0;
    virtual bool End() = 0;

protected:
    ~LineTaker() = default;
};

// Reads the lines of [p, end) into Taker. A Ctrl-Z ends a line only where
// characters came before it on that line; a last line without an end is
// told by LastLine. Returns where the reading stopped.
const char* SplitLines(LineSplitter& s, const char* p, const char* end, LineTaker& Taker);

// At the list's end: whether a last line without a line end is left, which
// is then ended.
inline bool LastLine(LineSplitter& s)
{
    bool open = s.InLine && !s.Ended;
    s.InLine = false;
    return open;
}
