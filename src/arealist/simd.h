// Whether the loops over a list's bytes look at sixteen at a time: SSE2
// is there on every x86-64 (QN2AREAS_SSE2 is then defined). Elsewhere, or
// built with QN2AREAS_NO_SIMD, plain loops do the same work.
#pragma once

#if defined(__SSE2__) && !defined(QN2AREAS_NO_SIMD)
#define QN2AREAS_SSE2 1
#include <emmintrin.h>
#endif

// The first character from p on, before End, that is A or B; End where
// there is none. Sixteen at a time where the loops may look at so many.
// The words of a line are mostly shorter than that: the last sixteen or
// eight bytes are looked at in one load, which may see again bytes looked
// at before it, none of them A or B, and never a byte outside [p, End).
inline const char* FirstOfEither(const char* p, const char* End, char A, char B)
{
#if defined(QN2AREAS_SSE2)
    const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B);
    auto found = [a, b](__m128i v) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
    };
    const char* start = p;
    for (; End - p >= 16; p += 16) {
        if (unsigned mask = found(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); mask != 0)
            return p + __builtin_ctz(mask);
    }
    if (p != start && p != End) {
        unsigned mask = found(_mm_loadu_si128(reinterpret_cast<const __m128i*>(End - 16)));
        return mask != 0 ? End - 16 + __builtin_ctz(mask) : End;
    }
    if (End - p >= 8) {
        // Only the low eight bits tell of the eight bytes loaded.
        if (unsigned mask = found(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))) & 0xFFu; mask != 0)
            return p + __builtin_ctz(mask);
        unsigned mask = found(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(End - 8))) & 0xFFu;
        return mask != 0 ? End - 8 + __builtin_ctz(mask) : End;
    }
#endif
    while (p < End && *p != A && *p != B)
        ++p;
    return p;
}
