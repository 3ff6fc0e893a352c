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
inline const char* FirstOfEither(const char* p, const char* End, char A, char B)
{
#if defined(QN2AREAS_SSE2)
    const __m128i a = _mm_set1_epi8(A), b = _mm_set1_epi8(B);
    for (; End - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < End && *p != A && *p != B)
        ++p;
    return p;
}
