// One source line of the area list turned into one AREAS.BBS area line.
// A line is taken apart through bit masks of where its words start and
// end, where its "%" and "@" and its letters J and S stand: finding a
// field then costs a few bit operations instead of a branch per character. The masks come from
// the scan of a whole block (line_scan.h), or, for a line gathered piece
// by piece, from MaskLine.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arealist/line_break.h"
#include "text/text_helpers.h"

// Only the first 128 characters of a source line are converted.
constexpr std::size_t LineCapacity = 128;

// The longest area line: the "!" or "$" mark, a path and a tag cut from
// one source line, their two trailing spaces, and CR LF.
constexpr std::size_t MaxAreaLine = 1 + LineCapacity + 2 + 2;

// One bit for each of the 128 characters of a line: bit i is set when
// character i is of the kind the mask is for. Bits at or past the line's
// length mean nothing.
struct LineMask {
    std::uint64_t Lo = 0, Hi = 0;
};

struct LineMasks {
    // Where a word starts or ends: a character that is blank (a space or a
    // tab) after one that is not, or the other way round; the character
    // before the line counts as blank. The first bit is where the path
    // starts, the second where it ends, the third where the tag starts.
    LineMask Edges;
    LineMask Ignored; // "%" and "@", each of which starts text that is ignored
    LineMask Marks;   // J and S in either case, which may start "JAM" or "SQUISH"
};

// Where the fields of a line stand, as positions in it.
struct AreaFields {
    std::size_t PathStart = 0, PathEnd = 0;
    std::size_t TagStart = 0, TagEnd = 0; // equal when the line has no tag
    std::size_t RestStart = 0; // where the word after the tag starts, or End
    std::size_t End = 0;  // where ignored text starts, or the line's end
    char Prefix = ' ';    // '!' for a JAM base, '$' for a Squish base
    bool IsArea = false;  // false: nothing but blanks, and nothing is written
    bool HasRest = false; // a word after the tag (a base type), before ignored text
    bool JamAfterType = false; // the "JAM" that makes it a JAM base is past the type word
};

// The masks of a line of Length characters (at most LineCapacity), one
// character at a time: the plain way, for a line gathered piece by piece
// and on systems without vector instructions.
LineMasks MaskLine(const char* Line, std::size_t Length);

// The first set bit at or after from, or LineCapacity when there is none.
inline std::size_t FirstFrom(LineMask m, std::size_t from)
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

// The first set bit, which is then cleared; LineCapacity when there is none.
inline std::size_t TakeFirst(LineMask& m)
{
    if (m.Lo != 0) {
        auto at = static_cast<std::size_t>(std::countr_zero(m.Lo));
        m.Lo &= m.Lo - 1;
        return at;
    }
    if (m.Hi != 0) {
        auto at = static_cast<std::size_t>(std::countr_zero(m.Hi));
        m.Hi &= m.Hi - 1;
        return 64 + at;
    }
    return LineCapacity;
}

inline std::size_t AtMost(std::size_t a, std::size_t b) { return a < b ? a : b; }

// Two or four characters from p, with the bit 0x20 set in each: A to Z
// become a to z, and a to z stay; no other character becomes a letter.
// Compared with a word read the same way, they tell a match in any letter
// case in one compare, whatever the processor's byte order.
inline std::uint16_t Folded2(const char* p)
{
    std::uint16_t w;
    std::memcpy(&w, p, 2);
    return static_cast<std::uint16_t>(w | 0x2020u);
}

inline std::uint32_t Folded4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w | 0x20202020u;
}

// Whether "JAM" or "SQUISH", in any letter case, starts at p; each reads
// only the characters of its word.
inline bool SpellsJam(const char* p)
{
    return Folded2(p) == Folded2("ja") && Folded2(p + 1) == Folded2("am");
}

inline bool SpellsSquish(const char* p)
{
    return Folded4(p) == Folded4("squi") && Folded4(p + 2) == Folded4("uish");
}

// Finds the fields of a line of Length characters (at most LineCapacity),
// and the base type the rest gives: "JAM" anywhere in it, in any letter
// case, marks a JAM base, and otherwise "SQUISH" a Squish base.
inline __attribute__((always_inline)) AreaFields FindAreaFields(const char* Line, const LineMasks& m, std::size_t Length)
{
    AreaFields f;
    // The first "%" and the first "@" each start text that is ignored; the
    // text ends at whichever comes first.
    f.End = AtMost(FirstFrom(m.Ignored, 0), Length);
    LineMask edges = m.Edges;
    f.PathStart = AtMost(TakeFirst(edges), f.End);
    if (f.PathStart == f.End)
        return f; // nothing but blanks: no area
    f.IsArea = true;
    f.PathEnd = AtMost(TakeFirst(edges), f.End);
    f.TagStart = AtMost(TakeFirst(edges), f.End);
    f.TagEnd = AtMost(TakeFirst(edges), f.End);
    std::size_t restStart = AtMost(TakeFirst(edges), f.End);
    f.RestStart = restStart;
    f.HasRest = restStart < f.End;
    std::size_t typeEnd = AtMost(TakeFirst(edges), f.End);

    // The base type follows the tag; any "JAM" in the rest, even inside a
    // longer word, marks a JAM base, and otherwise any "SQUISH" a Squish
    // base.
    for (std::size_t at = FirstFrom(m.Marks, restStart); at < f.End; at = FirstFrom(m.Marks, at + 1)) {
        if ((static_cast<unsigned char>(Line[at]) | 0x20) == 'j') {
            if (at + 3 <= f.End && SpellsJam(Line + at)) {
                f.Prefix = '!';
                f.JamAfterType = at >= typeEnd;
                return f;
            }
        } else if (f.Prefix == ' ' && at + 6 <= f.End && SpellsSquish(Line + at)) {
            f.Prefix = '$'; // unless a "JAM" follows
        }
    }
    return f;
}

#if defined(QN2AREAS_SSE2)
// Sixteen characters with a to z upper-cased, and nothing else.
inline __m128i Upper16(__m128i v)
{
    // a to z moved to the bottom of the signed range, where one compare
    // finds them.
    __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - 'a'))),
        _mm_set1_epi8(static_cast<char>(-128 + 26)));
    return _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(' ')));
}
#endif

// Copies n bytes (at most LineCapacity), a to z upper-cased when Upper is
// set; touches nothing outside [From, From + n) and [To, To + n). A plain
// memcpy of a length the compiler can't see is a library call; texts this
// short go faster as a few overlapping moves, which upper-case on the way.
inline void CopyShort(char* To, const char* From, std::size_t n, bool Upper = false)
{
#if defined(QN2AREAS_SSE2)
    auto move = [Upper](__m128i v) { return Upper ? Upper16(v) : v; };
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(To + i), move(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From + i))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(To + n - 16),
            move(_mm_loadu_si128(reinterpret_cast<const __m128i*>(From + n - 16))));
        return;
    }
    if (n >= 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(To), move(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(From))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(To + n - 8),
            move(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(From + n - 8))));
        return;
    }
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, From, 4);
        std::memcpy(&last, From + n - 4, 4);
        first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(move(_mm_cvtsi32_si128(static_cast<int>(first)))));
        last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(move(_mm_cvtsi32_si128(static_cast<int>(last)))));
        std::memcpy(To, &first, 4);
        std::memcpy(To + n - 4, &last, 4);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i)
        To[i] = Upper ? UpperChar(From[i]) : From[i];
}

// Writes the area line for a line taken apart, CR LF included, to out
// (room for MaxAreaLine bytes) and returns its length; 0 when the line
// holds no area. Only the path and the tag are copied, and upper-cased
// there; with KeepCase the path keeps its letters.
inline __attribute__((always_inline)) std::size_t WriteAreaLine(const char* Line, const AreaFields& f, char* out, bool KeepCase, bool Cr = true)
{
    if (!f.IsArea)
        return 0;
    char* p = out;
    if (f.Prefix != ' ')
        *p++ = f.Prefix;
    std::size_t path = f.PathEnd - f.PathStart;
    CopyShort(p, Line + f.PathStart, path, !KeepCase);
    p += path;
    *p++ = ' ';
    if (f.TagEnd != f.TagStart) {
        std::size_t tag = f.TagEnd - f.TagStart;
        CopyShort(p, Line + f.TagStart, tag, true);
        p += tag;
        *p++ = ' ';
    }
    if (Cr)
        *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}
