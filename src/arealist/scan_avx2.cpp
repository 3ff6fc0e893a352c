// The scan of a block with AVX2: thirty-two bytes a load. It runs only
// where the processor has AVX2, which each conversion asks as it starts.
#include "arealist/line_scan.h"

#if defined(QN2AREAS_AVX2)
#include <cpuid.h>
#include <cstring>
#include <immintrin.h>

// Included before AVX2 is allowed: the steps shared with the other widths
// stay code for every x86-64, and are inlined into the AVX2 scan.
#include "arealist/take_line.h"

// Three questions of the processor, not the compiler's full survey of it:
// in a virtual machine each question is a trip to the host, and the survey
// asks a dozen, a noticeable part of a short run. AVX2 needs the system to
// keep the 256-bit registers too (OSXSAVE, and XCR0's SSE and AVX state).
bool ProcessorHasAvx2()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d); // the highest leaf: the processor's features are in 7
    if (a < 7)
        return false;
    __cpuid(1, a, b, c, d);
    constexpr unsigned OsXsave = 1u << 27, Avx = 1u << 28;
    if ((c & (OsXsave | Avx)) != (OsXsave | Avx))
        return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6u) != 6u)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    constexpr unsigned Avx2 = 1u << 5;
    return (b & Avx2) != 0;
}

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "arealist/line_scan_body.h"

namespace {

struct Avx2 {
    using Vector = __m256i;
    static constexpr std::size_t Width = 32;
    static __attribute__((always_inline)) Vector Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static __attribute__((always_inline)) Vector Eq(Vector v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
    static __attribute__((always_inline)) Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static __attribute__((always_inline)) Vector Fold(Vector v) { return _mm256_or_si256(v, _mm256_set1_epi8(0x20)); }
    static __attribute__((always_inline)) std::uint64_t Bits(Vector v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

} // namespace

const char* ScanLinesAvx2(AreaListConversion& c, const char* p, const char* end)
{
    return ScanLines<Avx2>(c, p, end);
}

ChunkBits ClassifyAvx2(const char* p)
{
    return ClassifyChunk<Avx2>(p);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
