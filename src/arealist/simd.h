// Whether the loops over a list's bytes look at sixteen at a time: SSE2
// is there on every x86-64 (QN2AREAS_SSE2 is then defined). Elsewhere, or
// built with QN2AREAS_NO_SIMD, plain loops do the same work.
#pragma once

#if defined(__SSE2__) && !defined(QN2AREAS_NO_SIMD)
#define QN2AREAS_SSE2 1
#include <emmintrin.h>
#endif
