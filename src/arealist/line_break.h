// Finding where a source line stops: at CR, at LF, or at the Ctrl-Z that
// ends the list. This is the one scan that touches every byte of the
// source, so it looks at sixteen bytes at a time where it can.
#pragma once

// SSE2 is there on every x86-64. Elsewhere, or built with
// QN2AREAS_NO_SIMD, plain loops do the same work.
#if defined(__SSE2__) && !defined(QN2AREAS_NO_SIMD)
#define QN2AREAS_SSE2 1
#include <emmintrin.h>
#endif

constexpr char EndOfList = 26; // Ctrl-Z

inline bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n' || c == EndOfList;
}

// Whether a line starts just after Before, when After follows it: after an
// LF, or after a CR that no LF follows (the LF of a CR LF ends no line of
// its own). Where the text is cut into parts, each part starts so.
inline bool StartsLineAfter(char Before, char After)
{
    return Before == '\n' || (Before == '\r' && After != '\n');
}

// The first CR, LF or Ctrl-Z in [p, end), or end.
inline const char* FindLineBreak(const char* p, const char* end)
{
#if defined(QN2AREAS_SSE2)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i sub = _mm_set1_epi8(EndOfList);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
            _mm_cmpeq_epi8(v, sub));
        int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !IsLineBreak(*p))
        ++p;
    return p;
}
