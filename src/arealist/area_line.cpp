#include "arealist/area_line.h"

#include <bit>
#include <string_view>

#include "arealist/line_break.h"
#include "arealist/short_copy.h"
#include "text/text_helpers.h"

namespace {

static_assert(LineCapacity == 128, "a LineMask has one bit per character");

LineMask operator~(LineMask a) { return { ~a.Lo, ~a.Hi }; }

// The first set bit at or after from, or LineCapacity when there is none.
std::size_t FirstFrom(LineMask m, std::size_t from)
{
    if (from < 64) {
        std::uint64_t lo = m.Lo & (~std::uint64_t { 0 } << from);
        if (lo != 0)
            return static_cast<std::size_t>(std::countr_zero(lo));
        from = 64;
    }
    if (from < 128) {
        std::uint64_t hi = m.Hi & (~std::uint64_t { 0 } << (from - 64));
        if (hi != 0)
            return 64 + static_cast<std::size_t>(std::countr_zero(hi));
    }
    return LineCapacity;
}

void SetMaskBits(std::uint64_t& lo, std::uint64_t& hi, std::size_t at, std::uint64_t bits)
{
    if (at < 64)
        lo |= bits << at;
    else
        hi |= bits << (at - 64);
}

std::size_t AtMost(std::size_t a, std::size_t b) { return a < b ? a : b; }

#if defined(QN2AREAS_SSE2)
std::uint64_t Bits(__m128i v, char c)
{
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    return static_cast<std::uint64_t>(static_cast<unsigned>(mask));
}

// The characters that matter among sixteen normalised ones, for both ways
// of taking a line in.
struct ChunkBits {
    std::uint64_t Space, Ignored, Marks;
};

ChunkBits BitsOf(__m128i v)
{
    return { Bits(v, ' '), Bits(v, '%') | Bits(v, '@'), Bits(v, 'J') | Bits(v, 'S') };
}

// Adds sixteen normalised characters at position at to the masks.
void AddChunk(NormalLine& n, __m128i v, std::size_t at)
{
    ChunkBits b = BitsOf(v);
    SetMaskBits(n.Space.Lo, n.Space.Hi, at, b.Space);
    SetMaskBits(n.Ignored.Lo, n.Ignored.Hi, at, b.Ignored);
    SetMaskBits(n.Marks.Lo, n.Marks.Hi, at, b.Marks);
}
#endif

#if defined(QN2AREAS_SSE2) && defined(__x86_64__)
#define QN2AREAS_AVX2 1
#include <immintrin.h>

// AVX2 takes a typical line in with two loads instead of four. Chosen
// once, at start-up, where the processor has it.
bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool HasAvx2 = ProcessorHasAvx2();

__attribute__((target("avx2"))) std::uint64_t Bits32(__m256i v, char c)
{
    int mask = _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)));
    return static_cast<std::uint64_t>(static_cast<unsigned>(mask));
}

// The steps of ScanLine's SSE2 loop, thirty-two characters at a time.
__attribute__((target("avx2"))) std::size_t ScanLineAvx2(const char* p, NormalLine& n)
{
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'), sub = _mm256_set1_epi8(EndOfList);
    const __m256i tab = _mm256_set1_epi8('\t'), space = _mm256_set1_epi8(' ');
    const __m256i toBottom = _mm256_set1_epi8(static_cast<char>(-128 - 'a'));
    const __m256i belowZ = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i caseBit = _mm256_set1_epi8(' ');

    std::size_t length = LineCapacity;
    n.Space.Hi = n.Ignored.Hi = n.Marks.Hi = 0;
    for (std::size_t half = 0; half < 2 && length == LineCapacity; ++half) {
        std::uint64_t sp = 0, ig = 0, mk = 0;
        for (std::size_t k = 0; k < 2; ++k) {
            std::size_t at = half * 64 + k * 32;
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
            __m256i ends = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                _mm256_cmpeq_epi8(v, sub));
            __m256i lower = _mm256_cmpgt_epi8(belowZ, _mm256_add_epi8(v, toBottom));
            v = _mm256_sub_epi8(v, _mm256_and_si256(lower, caseBit));
            v = _mm256_blendv_epi8(v, space, _mm256_cmpeq_epi8(v, tab));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(n.Line.Chars + at), v);
            sp |= Bits32(v, ' ') << (32 * k);
            ig |= (Bits32(v, '%') | Bits32(v, '@')) << (32 * k);
            __m256i marks = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('J')),
                _mm256_cmpeq_epi8(v, _mm256_set1_epi8('S')));
            mk |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(marks))) << (32 * k);
            if (int endBits = _mm256_movemask_epi8(ends)) {
                length = at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(endBits)));
                break;
            }
        }
        (half == 0 ? n.Space.Lo : n.Space.Hi) = sp;
        (half == 0 ? n.Ignored.Lo : n.Ignored.Hi) = ig;
        (half == 0 ? n.Marks.Lo : n.Marks.Hi) = mk;
    }
    n.Line.Length = static_cast<std::uint8_t>(length);
    return length;
}
#endif

void ClearMasks(NormalLine& n)
{
    n.Space = n.Ignored = n.Marks = LineMask {};
}

// True when the rest, from the J or S at position at on, spells Word.
bool Spells(const NormalLine& n, std::size_t at, std::size_t end, std::string_view Word)
{
    if (at + Word.size() > end)
        return false;
    for (std::size_t i = 1; i < Word.size(); ++i) {
        if (n.Line.Chars[at + i] != Word[i])
            return false;
    }
    return true;
}

} // namespace

void NormaliseLine(NormalLine& n)
{
    ClearMasks(n);
    UpperInPlace(n.Line);
    ReplaceInPlace(n.Line, '\t', ' ');
#if defined(QN2AREAS_SSE2)
    for (std::size_t at = 0; at < n.Line.Length; at += 16)
        AddChunk(n, _mm_load_si128(reinterpret_cast<const __m128i*>(n.Line.Chars + at)), at);
#else
    for (std::size_t at = 0; at < n.Line.Length; ++at) {
        char c = n.Line.Chars[at];
        SetMaskBits(n.Space.Lo, n.Space.Hi, at, c == ' ');
        SetMaskBits(n.Ignored.Lo, n.Ignored.Hi, at, c == '%' || c == '@');
        SetMaskBits(n.Marks.Lo, n.Marks.Hi, at, c == 'J' || c == 'S');
    }
#endif
}

std::size_t ScanLine(const char* p, NormalLine& n)
{
#if defined(QN2AREAS_AVX2)
    if (HasAvx2)
        return ScanLineAvx2(p, n);
#endif
    return ScanLineSse2(p, n);
}

std::size_t ScanLineSse2(const char* p, NormalLine& n)
{
#if defined(QN2AREAS_SSE2)
    // The same steps as NormaliseLine and FindLineBreak, sixteen
    // characters at a time, so that each byte of the source is loaded once.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), sub = _mm_set1_epi8(EndOfList);
    const __m128i tab = _mm_set1_epi8('\t'), space = _mm_set1_epi8(' ');
    // a to z moved to the bottom of the signed range, where one compare
    // finds them.
    const __m128i toBottom = _mm_set1_epi8(static_cast<char>(-128 - 'a'));
    const __m128i belowZ = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(' ');

    // Sixty-four characters a round, with the masks kept in registers.
    std::size_t length = LineCapacity;
    n.Space.Hi = n.Ignored.Hi = n.Marks.Hi = 0;
    for (std::size_t half = 0; half < 2 && length == LineCapacity; ++half) {
        std::uint64_t sp = 0, ig = 0, mk = 0;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
            std::size_t at = half * 64 + k * 16;
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                _mm_cmpeq_epi8(v, sub));
            __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, toBottom), belowZ);
            v = _mm_sub_epi8(v, _mm_and_si128(lower, caseBit));
            __m128i tabs = _mm_cmpeq_epi8(v, tab);
            v = _mm_or_si128(_mm_andnot_si128(tabs, v), _mm_and_si128(tabs, space));
            _mm_store_si128(reinterpret_cast<__m128i*>(n.Line.Chars + at), v);
            ChunkBits b = BitsOf(v);
            sp |= b.Space << (16 * k);
            ig |= b.Ignored << (16 * k);
            mk |= b.Marks << (16 * k);
            if (int endBits = _mm_movemask_epi8(ends)) {
                length = at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(endBits)));
                break;
            }
        }
        // Plain 64-bit stores, each read back the same way.
        (half == 0 ? n.Space.Lo : n.Space.Hi) = sp;
        (half == 0 ? n.Ignored.Lo : n.Ignored.Hi) = ig;
        (half == 0 ? n.Marks.Lo : n.Marks.Hi) = mk;
    }
    n.Line.Length = static_cast<std::uint8_t>(length);
    return length;
#else
    std::size_t length = static_cast<std::size_t>(FindLineBreak(p, p + LineCapacity) - p);
    CopyShort(n.Line.Chars, p, length);
    n.Line.Length = static_cast<std::uint8_t>(length);
    NormaliseLine(n);
    return length;
#endif
}

namespace {

inline __attribute__((always_inline)) void FindFields(const NormalLine& n, AreaFields& f)
{
    // The first "%" and the first "@" each start text that is ignored; the
    // text ends at whichever comes first.
    f.End = AtMost(FirstFrom(n.Ignored, 0), n.Line.Length);
    LineMask word = ~n.Space;

    f.PathStart = AtMost(FirstFrom(word, 0), f.End);
    if (f.PathStart == f.End)
        return; // nothing but blanks: no area
    f.IsArea = true;
    f.PathEnd = AtMost(FirstFrom(n.Space, f.PathStart), f.End);
    f.TagStart = AtMost(FirstFrom(word, f.PathEnd), f.End);
    f.TagEnd = AtMost(FirstFrom(n.Space, f.TagStart), f.End);
    std::size_t restStart = AtMost(FirstFrom(word, f.TagEnd), f.End);

    // The base type follows the tag; any "JAM" in the rest, even inside a
    // longer word, marks a JAM base, and otherwise any "SQUISH" a Squish
    // base. The line is upper case already.
    for (std::size_t at = FirstFrom(n.Marks, restStart); at < f.End; at = FirstFrom(n.Marks, at + 1)) {
        if (n.Line.Chars[at] == 'J') {
            if (Spells(n, at, f.End, "JAM")) {
                f.Prefix = '!';
                return;
            }
        } else if (f.Prefix == ' ' && Spells(n, at, f.End, "SQUISH")) {
            f.Prefix = '$'; // unless a "JAM" follows
        }
    }
}

} // namespace

AreaFields FindAreaFields(const NormalLine& n)
{
    AreaFields f;
    FindFields(n, f);
    return f;
}

namespace {

inline __attribute__((always_inline)) std::size_t WriteLine(const NormalLine& n, const AreaFields& f, char* out,
    const char* KeepCase)
{
    if (!f.IsArea)
        return 0;
    const char* s = n.Line.Chars;
    char* p = out;
    if (f.Prefix != ' ')
        *p++ = f.Prefix;
    // A path holds no blanks, so the source's own bytes are the path as it
    // gave it.
    CopyShort(p, (KeepCase != nullptr ? KeepCase : s) + f.PathStart, f.PathEnd - f.PathStart);
    p += f.PathEnd - f.PathStart;
    *p++ = ' ';
    if (f.TagEnd != f.TagStart) {
        CopyShort(p, s + f.TagStart, f.TagEnd - f.TagStart);
        p += f.TagEnd - f.TagStart;
        *p++ = ' ';
    }
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

} // namespace

std::size_t WriteAreaLine(const NormalLine& n, const AreaFields& f, char* out, const char* KeepCase)
{
    return WriteLine(n, f, out, KeepCase);
}

std::size_t FindAndWriteAreaLine(const NormalLine& n, AreaFields& Fields, char* out, const char* KeepCase)
{
    FindFields(n, Fields);
    return WriteLine(n, Fields, out, KeepCase);
}

std::size_t WriteAreaLine(const NormalLine& n, char* out)
{
    return WriteAreaLine(n, FindAreaFields(n), out, nullptr);
}

std::size_t ConvertSourceLine(const SourceLine& Line, char* out)
{
    NormalLine n;
    n.Line = Line;
    NormaliseLine(n);
    return WriteAreaLine(n, out);
}
