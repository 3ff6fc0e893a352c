#include "arealist/old_list.h"

#include "arealist/area_list.h"
#include "arealist/line_break.h"

#include <bit>
#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void EndLine(OldLineSplitter& s)
{
    ++s.Number;
    s.Visitor->Line({ s.Room, s.Used }, s.Number, s.LineStart, s.TooLong);
    s.Used = 0;
    s.TooLong = false;
    s.Pending = false;
}

} // namespace

std::string_view NextWord(std::string_view& Words)
{
    while (!Words.empty() && IsBlank(Words.front()))
        Words.remove_prefix(1);
    std::size_t end = 0;
    while (end < Words.size() && !IsBlank(Words[end]))
        ++end;
    std::string_view word = Words.substr(0, end);
    Words.remove_prefix(end);
    return word;
}

bool IsPassthruWord(std::string_view Word)
{
    return Word == "#" || Word == "-0";
}

bool IsPassthru(const OldLine& Line)
{
    if (Line.Passthru)
        return true;
    // Only words that hold a "#" or a "-" are looked at.
    std::string_view words = Line.Words;
    while (!words.empty()) {
        std::size_t at = 0;
        while (at < words.size() && words[at] != '#' && words[at] != '-')
            ++at;
        if (at == words.size())
            return false;
        std::size_t start = at;
        while (start > 0 && !IsBlank(words[start - 1]))
            --start;
        words.remove_prefix(start);
        if (IsPassthruWord(NextWord(words)))
            return true;
    }
    return false;
}

namespace {

template <bool Blank>
inline __attribute__((always_inline)) const char* LookFor(const char* Begin, const char* p, const char* end)
{
#if defined(QN2AREAS_SSE2)
    while (p < end && end - Begin >= 16) {
        const char* at = end - p >= 16 ? p : end - 16;
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        auto hits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if constexpr (!Blank)
            hits = ~hits & 0xFFFFu;
        hits = hits >> (p - at) << (p - at);
        if (hits != 0)
            return at + std::countr_zero(hits);
        p = at + 16;
    }
#else
    (void)Begin;
#endif
    while (p < end && IsBlank(*p) != Blank)
        ++p;
    return p;
}

// The first ";" from p on, or end; Bang tells whether a "!" comes before
// it, after p's own character. Sixteen characters a step.
inline __attribute__((always_inline)) const char* CommentStart(const char* p, const char* end, bool& Bang)
{
    const char* q = p;
#if defined(QN2AREAS_SSE2)
    for (; end - q >= 16; q += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        auto semis = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';'))));
        auto bangs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('!'))));
        if (q == p)
            bangs &= ~1u;
        if (semis != 0) {
            Bang = Bang || (bangs & ((semis & (0u - semis)) - 1)) != 0;
            return q + std::countr_zero(semis);
        }
        Bang = Bang || bangs != 0;
    }
#endif
    for (; q < end && *q != ';'; ++q)
        Bang = Bang || (*q == '!' && q != p);
    return q;
}

} // namespace

OldLine ParseOldLine(std::string_view Line, bool OriginFound)
{
    OldLine l;
    const char* begin = Line.data();
    const char* p = begin;
    const char* end = p + Line.size();
    while (p < end && IsBlank(*p))
        ++p;
    if (p == end)
        return l;
    if (*p == ';') {
        l.Kind = OldLineKind::Comment;
        return l;
    }
    // A comment later on the line is no part of the area; a "!" after the
    // line's first character before it makes the first such line the
    // origin line.
    bool bang = false;
    end = CommentStart(p, end, bang);
    while (end > p && IsBlank(end[-1]))
        --end;
    if (!OriginFound && bang) {
        l.Kind = OldLineKind::Origin;
        return l;
    }
    l.Kind = OldLineKind::Area;
    // The marks before the path, in any order.
    for (; p < end && (*p == '#' || *p == '$' || *p == '!'); ++p) {
        if (*p == '#')
            l.Passthru = true;
        else
            l.Mark = *p;
    }
    const char* word = p;
    p = LookFor<true>(begin, p, end);
    l.Path = { word, static_cast<std::size_t>(p - word) };
    word = LookFor<false>(begin, p, end);
    p = LookFor<true>(begin, word, end);
    l.Tag = { word, static_cast<std::size_t>(p - word) };
    p = LookFor<false>(begin, p, end);
    l.Words = { p, static_cast<std::size_t>(end - p) };
    return l;
}

OldLine OldListReader::Read(std::string_view Line)
{
    OldLine l = ParseOldLine(Line, OriginFound);
    OriginFound = OriginFound || l.Kind == OldLineKind::Origin;
    AtTop = AtTop && l.Kind != OldLineKind::Area;
    return l;
}

bool OldListReader::IsOurHeader(const OldLine& Line, std::string_view Text)
{
    if (Line.Kind != OldLineKind::Comment || !AtTop || HeaderLeft == 0)
        return false;
    // Each line of the header as this program writes it, CR LF left off.
    const char* end = AreasHeader.data() + AreasHeader.size();
    for (const char* line = AreasHeader.data(); line < end;) {
        const char* cr = line;
        while (*cr != '\r')
            ++cr;
        if (Text == std::string_view(line, static_cast<std::size_t>(cr - line))) {
            --HeaderLeft;
            return true;
        }
        line = cr + 2;
    }
    return false;
}

void FeedOldList(OldLineSplitter& s, const char* Data, std::size_t Size)
{
    const char* p = Data;
    const char* end = Data + Size;
    while (p < end && !s.Ended) {
        if (s.AfterCr) {
            s.AfterCr = false;
            if (*p == '\n') {
                ++p;
                ++s.Offset;
                continue;
            }
        }
        if (!s.Pending) {
            s.Pending = true;
            s.LineStart = s.Offset;
        }
        // The characters up to the next line end, as many as there is room for.
        const char* brk = FindLineBreak(p, end);
        std::size_t n = static_cast<std::size_t>(brk - p);
        // A whole line inside the block is told where it stands.
        if (s.Used == 0 && !s.TooLong && brk != end && n <= s.RoomSize) {
            char c = *brk;
            // Nothing before a Ctrl-Z is no line.
            if (c != 26 || n != 0) {
                ++s.Number;
                s.Visitor->Line({ p, n }, s.Number, s.LineStart, false);
            }
            s.Pending = false;
            s.Offset += n + 1;
            p = brk + 1;
            if (c == 26) {
                s.Ended = true;
                return;
            }
            s.AfterCr = c == '\r';
            continue;
        }
        std::size_t room = s.RoomSize - s.Used;
        std::size_t kept = n < room ? n : room;
        std::memcpy(s.Room + s.Used, p, kept);
        s.Used += kept;
        s.TooLong = s.TooLong || kept < n;
        s.Offset += n;
        p = brk;
        if (p == end)
            return;
        char c = *p++;
        ++s.Offset;
        if (c == 26) {
            if (s.Used != 0 || s.TooLong)
                EndLine(s);
            s.Pending = false;
            s.Ended = true;
        } else {
            EndLine(s);
            s.AfterCr = c == '\r';
        }
    }
}

void FinishOldList(OldLineSplitter& s)
{
    if (s.Pending && !s.Ended)
        EndLine(s);
}

#if defined(QN2AREAS_SSE2)
namespace {

struct GlanceBits {
    std::uint64_t Cr = 0, Lf = 0, Blanks = 0, Semicolons = 0, Bangs = 0, CtrlZ = 0;
};

inline __attribute__((always_inline)) GlanceBits GlanceChunk(const char* p)
{
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t'), semicolon = _mm_set1_epi8(';'), bang = _mm_set1_epi8('!');
    const __m128i sub = _mm_set1_epi8(EndOfList);
    GlanceBits b;
    for (std::size_t k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits = [k](__m128i m) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << (16 * k);
        };
        b.Cr |= bits(_mm_cmpeq_epi8(v, cr));
        b.Lf |= bits(_mm_cmpeq_epi8(v, lf));
        b.Blanks |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)));
        b.Semicolons |= bits(_mm_cmpeq_epi8(v, semicolon));
        b.Bangs |= bits(_mm_cmpeq_epi8(v, bang));
        b.CtrlZ |= bits(_mm_cmpeq_epi8(v, sub));
    }
    return b;
}

// How many bits are set, up to three, with no call for a count of bits.
inline unsigned UpToThree(std::uint64_t x)
{
    unsigned n = static_cast<unsigned>(x != 0);
    x &= x - 1;
    n += static_cast<unsigned>(x != 0);
    x &= x - 1;
    return n + static_cast<unsigned>(x != 0);
}

// The usual chunk, with no ";" and no "!" but at a line's start, and no
// comment going on in it, at once: does a line in it have a third word?
// An addition carries from each word start through what follows, up to the
// line's end; a later start in the line that it reaches is no first one.
// Done twice, it finds the third. False when the chunk is not so plain.
bool GlanceAtPlainChunk(OldListGlance& g, std::uint64_t Ends, std::uint64_t LfAfterCr, std::uint64_t NonBlank,
    std::uint64_t Starts, const GlanceBits& b, std::uint64_t Valid)
{
    // Where lines start: after each end, past the LF of a CR LF.
    std::uint64_t lineStarts = (Ends << 1) | (g.AtStart ? 1 : 0);
    lineStarts = (lineStarts & ~LfAfterCr) | ((lineStarts & LfAfterCr) << 1);
    if (((b.Semicolons | (b.Bangs & ~lineStarts)) & Valid) != 0 || (g.Began && g.Comment))
        return false;
    std::uint64_t had1 = g.Starts >= 1 ? 1 : 0, had2 = g.Starts >= 2 ? 1 : 0;
    std::uint64_t later = Starts & (((~(Starts | Ends)) | Starts) + Starts + had1);
    std::uint64_t third = later & (((~(later | Ends)) | later) + later + had2);
    if (third != 0) {
        g.MayHoldMore = true;
        return true;
    }
    // The line that goes on past the chunk.
    std::uint64_t tail = Ends == 0 ? ~std::uint64_t { 0 } : ~std::uint64_t { 0 } << 1 << (63 - std::countl_zero(Ends));
    bool open = Ends == 0;
    // Its starts here, the second counted as later than one before.
    unsigned starts = static_cast<unsigned>((Starts & tail) != 0) + static_cast<unsigned>((later & tail) != 0);
    g.Starts = open && g.Starts > starts ? g.Starts : starts;
    g.Began = (NonBlank & tail) != 0 || (open && g.Began);
    g.Comment = false;
    g.AtStart = (Valid & tail & ~LfAfterCr) == 0 && (!open || g.AtStart);
    return true;
}

} // namespace

void GlanceAtOldList(OldListGlance& g, const char* Data, std::size_t Size)
{
    for (std::size_t at = 0; at < Size && !g.MayHoldMore && !g.Ended; at += 64) {
        std::size_t n = Size - at < 64 ? Size - at : 64;
        GlanceBits b;
        if (n == 64) {
            b = GlanceChunk(Data + at);
        } else {
            // The block's last characters, padded with blanks, which hold
            // no word.
            char tail[64];
            std::memcpy(tail, Data + at, n);
            std::memset(tail + n, ' ', 64 - n);
            b = GlanceChunk(tail);
        }
        std::uint64_t valid = n == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << n) - 1;
        if ((b.CtrlZ & valid) != 0) {
            // Nothing after a Ctrl-Z belongs to the list.
            valid &= (std::uint64_t { 1 } << std::countr_zero(b.CtrlZ & valid)) - 1;
            g.Ended = true;
        }
        // The LF of a CR LF ends no line of its own: the line after it
        // starts past it.
        std::uint64_t lfAfterCr = b.Lf & ((b.Cr << 1) | g.CrBefore);
        std::uint64_t ends = (b.Cr | b.Lf) & ~lfAfterCr & valid;
        std::uint64_t blankOrEnd = b.Blanks | b.Cr | b.Lf;
        g.CrBefore = (b.Cr >> (n - 1)) & 1;
        std::uint64_t nonBlank = ~blankOrEnd & valid;
        std::uint64_t starts = nonBlank & ((blankOrEnd << 1) | g.BlankBefore);
        std::uint64_t marks = (b.Semicolons | b.Bangs) & valid;
        g.BlankBefore = (blankOrEnd >> (n - 1)) & 1; // of the block's last character
        if (GlanceAtPlainChunk(g, ends, lfAfterCr, nonBlank, starts, b, valid))
            continue;
        // Each line in the chunk, or the part of one in it.
        for (unsigned pos = static_cast<unsigned>(lfAfterCr & 1);;) {
            unsigned end = ends != 0 ? static_cast<unsigned>(std::countr_zero(ends)) : 64;
            std::uint64_t line = (end == 64 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << end) - 1)
                & (~std::uint64_t { 0 } << pos) & valid;
            if (!g.Began && (nonBlank & line) != 0) {
                g.Began = true;
                g.Comment = ((b.Semicolons >> std::countr_zero(nonBlank & line)) & 1) != 0;
            }
            if (!g.Comment) {
                std::uint64_t seen = marks & line;
                if (g.AtStart)
                    seen &= ~(b.Bangs & (std::uint64_t { 1 } << pos)); // a "!" that starts a line marks a JAM base
                g.Starts += UpToThree(starts & line);
                if (g.Starts > 2 || seen != 0) {
                    g.MayHoldMore = true;
                    return;
                }
            }
            if (end == 64) {
                if (line != 0)
                    g.AtStart = false;
                break;
            }
            g.AtStart = true;
            g.Began = g.Comment = false;
            g.Starts = 0;
            ends &= ends - 1;
            pos = end + 1 + static_cast<unsigned>((lfAfterCr >> 1 >> end) & 1);
            if (pos >= 64)
                break;
        }
    }
}
#endif
