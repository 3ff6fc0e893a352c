// The scan of a block with SSE2, which every x86-64 has: sixteen bytes a
// load.
#include "arealist/line_scan.h"

#if defined(QN2AREAS_SSE2)
#include "arealist/line_scan_body.h"

namespace {

// The steps that ScanLines and ClassifyChunk are built from, for vectors of Width bytes.
struct Sse2 {
    using Vector = __m128i;
    static constexpr std::size_t Width = 16;
    static __attribute__((always_inline)) Vector Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static __attribute__((always_inline)) Vector Eq(Vector v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
    static __attribute__((always_inline)) Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    // Setting bit 0x20 turns "A" (0x41) into "a" (0x61), but changes other characters too: "@"
    // (0x40) becomes 0x60.
    static __attribute__((always_inline)) Vector Fold(Vector v) { return _mm_or_si128(v, _mm_set1_epi8(0x20)); }
    // Bit i is the top bit of byte i, so a match from Eq, a byte of 0xFF, gives a 1; only the low
    // sixteen bits can be set.
    static __attribute__((always_inline)) std::uint64_t Bits(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

} // namespace

const char* ScanLinesSse2(AreaListConversion& c, const char* p, const char* end)
{
    return ScanLines<Sse2>(c, p, end);
}

ChunkBits ClassifySse2(const char* p)
{
    return ClassifyChunk<Sse2>(p);
}
#endif
