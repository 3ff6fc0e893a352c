#include "arealist/reader_check.h"

#include <cstring>

#include "arealist/old_list.h"
#include "arealist/simd.h"
#include "text/text_helpers.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool HasLink(std::string_view Words)
{
    for (std::string_view w = NextWord(Words); !w.empty(); w = NextWord(Words)) {
        if (IsLinkWord(w))
            return true;
    }
    return false;
}

void KeepTag(std::string_view Tag, char (&Room)[64], std::size_t& Size)
{
    Size = Tag.size() < sizeof Room ? Tag.size() : sizeof Room;
    std::memcpy(Room, Tag.data(), Size);
}

bool Holds(std::string_view Text, char c)
{
    return !Text.empty() && std::memchr(Text.data(), c, Text.size()) != nullptr;
}

// Whether a line that starts with First may be a plain area line: not
// what a reader takes for a comment, a flag, a Hudson board (a number, for
// GoldED+) or passthru; a "!" before the path is a JAM base, but one a
// reader may take for the origin line while it looks for one.
inline bool StartsPlain(const ReaderCheck& c, char First)
{
    if (First == ' ' || First == '-' || First == '%' || First == '@' || First == 'P' || First == 'p' || First == ';'
        || First == '#' || (First >= '0' && First <= '9'))
        return false;
    return First != '!'
        || !(c.States[NumberOf(AreaReader::Msged)].LooksForOrigin || c.States[NumberOf(AreaReader::Squish)].LooksForOrigin
            || c.States[NumberOf(AreaReader::SquishDos)].LooksForOrigin
            || c.States[NumberOf(AreaReader::Golded)].LooksForOrigin);
}

// A plain area line read: each reader has read an area, and none looks
// for the origin line now, but msged, which looks for a line with a "!".
void SawPlainArea(ReaderCheck& c, std::string_view Line, std::string_view Tag, bool Links)
{
    c.States[NumberOf(AreaReader::Golded)].LooksForOrigin = c.States[NumberOf(AreaReader::Squish)].LooksForOrigin
        = c.States[NumberOf(AreaReader::SquishDos)].LooksForOrigin = false;
    c.Notes.Junk += (c.Who & ReaderBit(AreaReader::Squish)) != 0 && Links && Line.back() == '\r' ? 1 : 0;
    // A JAM area with links, which Squish takes for a *.MSG folder.
    if (Line[0] == '!' && Links && (c.Who & SquishEither) != 0 && c.Notes.JamLinked++ == 0)
        KeepTag(Tag, c.Notes.JamTag, c.Notes.JamTagSize);
}

// Whether every reader takes a line for the area it means, as most lines
// are: "PATH TAG", with a base mark, links and a line end that leaves no
// CR on a word, shorter than GoldED+ reads whole, and nothing on it that
// a reader takes for a comment, a flag, the origin line or passthru. Such
// a line is seen in a few scans; any other is read by each model.
bool IsPlainArea(const ReaderCheck& c, std::string_view Line, bool Clean, std::string_view& Tag, bool& Links)
{
    bool cr = !Line.empty() && Line.back() == '\r';
    std::string_view l = Line.substr(0, Line.size() - (cr ? 1 : 0));
    if (l.size() < 3 || l.size() > GoldedPiece || (cr && l.back() != ' ') || !StartsPlain(c, l[0]))
        return false;
    // A "!" after the first character a reader may take for the origin
    // line.
    if (!Clean && (Holds(l.substr(1), '!') || Holds(l, ';') || Holds(l, '#') || Holds(l, '\t')))
        return false;
    const char* p = l.data();
    const char* end = p + l.size();
    const auto* pathEnd = static_cast<const char*>(std::memchr(p, ' ', l.size()));
    if (pathEnd == nullptr || pathEnd + 1 == end || pathEnd[1] == ' ')
        return false;
    const auto* tagEnd = static_cast<const char*>(std::memchr(pathEnd + 1, ' ', static_cast<std::size_t>(end - pathEnd - 1)));
    const char* rest = tagEnd == nullptr ? end : tagEnd;
    Tag = { pathEnd + 1, static_cast<std::size_t>(rest - pathEnd - 1) };
    while (rest < end && *rest == ' ')
        ++rest;
    // The words after the tag: links only, no flag.
    Links = rest < end;
    if (!Links)
        return true;
    std::string_view words(rest, static_cast<std::size_t>(end - rest));
    // A flag starts with "-" or "/"; a link holds neither after a blank.
    return IsLinkWord(words) && (Clean || (!Holds(words, '-') && words.find(" /") == std::string_view::npos));
}

// The line gathered, ended: each reader's view of it beside its meaning.
bool CheckLine(ReaderCheck& c, std::string_view line, bool Clean)
{
    ++c.Number;
    bool links = false;
    std::string_view tag;
    if (!(c.OriginFirst && c.Number == 1) && IsPlainArea(c, line, Clean, tag, links)) {
        SawPlainArea(c, line, tag, links);
        return true;
    }
    MeantLine meant = MeaningOf(line, c.OriginFirst && c.Number == 1);
    Misreading how[ReaderCount];
    LineRead read[ReaderCount];
    for (int r = 0; r < ReaderCount; ++r) {
        if ((c.Who & ReaderBit(ReaderNumber(r))) == 0)
            continue;
        read[r] = ReadLine(ReaderNumber(r), c.States[r], line);
        how[r] = Compare(ReaderNumber(r), meant, read[r]);
    }
    ReaderNotes& n = c.Notes;
    if (meant.Is == MeantLine::AreaLine) {
        if ((c.Who & SquishEither) != 0 && meant.Area.Base == BaseKind::Jam && HasLink(meant.Area.Words)
            && n.JamLinked++ == 0)
            KeepTag(meant.Area.Tag, n.JamTag, n.JamTagSize);
        if ((c.Who & (SquishEither | ReaderBit(AreaReader::Msged))) != 0 && meant.PassthruWord && n.PassthruWords++ == 0)
            KeepTag(meant.Area.Tag, n.PassthruTag, n.PassthruTagSize);
    }
    // Only an area Squish tosses into, one with links, is worth the word.
    if ((c.Who & ReaderBit(AreaReader::Squish)) != 0 && read[NumberOf(AreaReader::Squish)].CrWord && HasLink(read[NumberOf(AreaReader::Squish)].Area.Words))
        ++n.Junk;
    ReaderSet told = 0;
    for (int r = 0; r < ReaderCount; ++r) {
        ReaderSet bit = ReaderBit(ReaderNumber(r));
        if ((c.Who & bit) == 0 || (told & bit) != 0 || how[r].What == Misreading::None)
            continue;
        ReaderSet who = 0;
        for (int o = r; o < ReaderCount; ++o) {
            if ((c.Who & ReaderBit(ReaderNumber(o))) != 0 && how[o] == how[r])
                who |= ReaderBit(ReaderNumber(o));
        }
        told |= who;
        std::size_t length = c.Length - (!line.empty() && line.back() == '\r' && line.size() == c.Length ? 1 : 0);
        if (!c.Tell->Misread(c.Number, who, meant, how[r], length)) {
            c.Failed = true;
            return false;
        }
    }
    return true;
}

} // namespace

MeantLine MeaningOf(std::string_view Line, bool IsOrigin)
{
    MeantLine m;
    if (!Line.empty() && Line.back() == '\r')
        Line.remove_suffix(1);
    std::string_view p = Line;
    while (!p.empty() && IsBlank(p.front()))
        p.remove_prefix(1);
    if (IsOrigin) {
        m.Is = MeantLine::OriginLine;
        return m;
    }
    if (p.empty() || p[0] == ';') {
        m.Is = p.empty() ? MeantLine::Blank : MeantLine::Comment;
        return m;
    }
    m.Is = MeantLine::AreaLine;
    ReadArea& a = m.Area;
    // The marks before the path, in any order; a lone "#" or "$" word
    // before the path marks it too.
    char mark = 0;
    for (;;) {
        std::size_t marks = 0;
        while (marks < p.size() && (p[marks] == '#' || p[marks] == '$' || p[marks] == '!')) {
            a.Passthru = a.Passthru || p[marks] == '#';
            mark = p[marks] == '#' ? mark : p[marks];
            ++marks;
        }
        p.remove_prefix(marks);
        if (marks != 1 || p.empty() || !IsBlank(p.front()) || mark == '!')
            break;
        while (!p.empty() && IsBlank(p.front()))
            p.remove_prefix(1);
    }
    a.Path = NextWord(p);
    a.Tag = NextWord(p);
    a.Base = mark == '!' ? BaseKind::Jam : mark == '$' ? BaseKind::Squish : BaseKind::Msg;
    if (mark == 0 && !a.Passthru && (SameButCase(a.Path, "P") || SameButCase(a.Path, "PASSTHRU")) && !a.Tag.empty()) {
        m.PassthruWord = true;
        a.Passthru = true;
        a.Path = {};
    }
    // The words after the tag, up to a note.
    while (!p.empty() && IsBlank(p.front()))
        p.remove_prefix(1);
    a.Words = p.substr(0, p.find(';'));
    while (!a.Words.empty() && IsBlank(a.Words.back()))
        a.Words.remove_suffix(1);
    std::string_view words = a.Words;
    for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words))
        a.Passthru = a.Passthru || w == "#" || w == "-0";
    return m;
}

Misreading Compare(AreaReader r, const MeantLine& Meant, const LineRead& Read)
{
    Misreading how;
    bool squish = r == AreaReader::Squish || r == AreaReader::SquishDos;
    if (Meant.Is != MeantLine::AreaLine) {
        // A comment, a blank line or the origin line holds no area.
        if (Read.Takes == LineRead::AreaLine) {
            how.What = Misreading::PieceRead;
            how.Read = Read.Area.Tag;
        }
    } else if (Meant.Area.Tag.empty()) {
        // An area without a tag: a reader that lists it lists a nameless
        // area, or one named by what is left of the line end.
        if (Read.Takes == LineRead::AreaLine)
            how.What = Misreading::TaglessRead;
    } else if (Read.Takes == LineRead::Skipped) {
        // The mail readers do not show passthru areas: they have no base.
        if (!(Meant.Area.Passthru && !squish))
            how.What = Misreading::Lost;
    } else if (Read.Takes == LineRead::OriginLine) {
        how.What = Misreading::TakenForOrigin;
    } else if (Meant.PassthruWord) {
        // Told once for the whole list: the readers that do not know the
        // form read an ordinary area at the path "P".
    } else if (!SameButCase(Read.Area.Tag, Meant.Area.Tag)) {
        how.What = Misreading::TagRead;
        how.Read = Read.Area.Tag;
    } else if (Read.Area.Path != Meant.Area.Path
        && !(squish && Meant.Area.Base == BaseKind::Jam && Read.Area.Path.size() == Meant.Area.Path.size() + 1
            && Read.Area.Path[0] == '!' && Read.Area.Path.substr(1) == Meant.Area.Path)) {
        // Squish keeps the "!" of a JAM base in its path (told once).
        how.What = Misreading::PathRead;
        how.Read = Read.Area.Path;
    } else if (Read.Area.Passthru != Meant.Area.Passthru && squish) {
        how.What = Misreading::PassthruRead;
    } else if (Read.Area.Base != Meant.Area.Base && !Meant.Area.Passthru
        && !(squish && Meant.Area.Base == BaseKind::Jam)) {
        // Squish has no JAM (told once for the list, where it matters).
        how.What = Misreading::BaseRead;
        how.Base = Read.Area.Base;
    }
    if (how.What == Misreading::None && Read.MoreAreas != 0) {
        how.What = Misreading::PieceRead;
        how.Read = Read.MoreTag;
    }
    return how;
}

void StartCheck(ReaderCheck& c, ReaderSet Who, bool OriginFirst, ReaderTeller& Tell)
{
    c.Who = Who;
    c.OriginFirst = OriginFirst;
    c.Tell = &Tell;
    c.Notes = {};
    c.Failed = false;
    c.Kept = c.Length = 0;
    c.Number = 0;
    for (ReaderState& s : c.States)
        s = {};
}

namespace {

// Whether Flag stands after a blank in the block. Searched for up to its
// first; from there on, where it may stand in every word (a "/" in each
// link), each byte is looked at beside the one before it, sixteen at a time
// where the loops may, instead of a search from each to the next.
bool HoldsAfterBlank(std::string_view Block, char Flag)
{
    std::size_t at = Block.find(Flag);
    if (at == std::string_view::npos)
        return false;
    at = at == 0 ? 1 : at;
#if defined(QN2AREAS_SSE2)
    const __m128i blank = _mm_set1_epi8(' '), flag = _mm_set1_epi8(Flag);
    for (; at + 16 <= Block.size(); at += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block.data() + at));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block.data() + at - 1));
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(before, blank), _mm_cmpeq_epi8(v, flag))) != 0)
            return true;
    }
#endif
    for (; at < Block.size(); ++at) {
        if (Block[at] == Flag && Block[at - 1] == ' ')
            return true;
    }
    return false;
}

} // namespace

// Whether the bytes from a line's start on hold none of what makes a line
// other than plain, but for a "!" at the start of a line (a JAM base): no
// ";", "#" or tab, and no "-" or "/" after a blank. Their lines then need
// no scan of their own for them: a few scans of the block cost less than
// a few of each line.
bool IsCleanBlock(const char* Data, std::size_t Size)
{
    std::string_view block(Data, Size);
    if (Holds(block, ';') || Holds(block, '#') || Holds(block, '\t'))
        return false;
    for (std::size_t at = block.find('!'); at != std::string_view::npos; at = block.find('!', at + 1)) {
        if (at != 0 && block[at - 1] != '\n')
            return false;
    }
    return !HoldsAfterBlank(block, '-') && !HoldsAfterBlank(block, '/');
}

namespace {

// Where the first byte stands from a line's start at Data on that makes a
// block other than clean (IsCleanBlock), or Size: the lines wholly before
// it are clean. One pass, each byte beside the one before it, sixteen at a
// time where the loops may, that stops at that byte. (DOS, whose code has
// no room for it, never calls it.)
inline std::size_t FirstUnclean(const char* Data, std::size_t Size)
{
    std::size_t at = 0;
#if defined(QN2AREAS_SSE2)
    // The first byte has no blank before it, and a "!" there starts a line.
    if (Size > 16 && Data[0] != ';' && Data[0] != '#' && Data[0] != '\t') {
        auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        for (at = 1; at + 16 <= Size; at += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + at));
            __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + at - 1));
            __m128i never = _mm_or_si128(_mm_or_si128(is(v, ';'), is(v, '#')), is(v, '\t'));
            __m128i bang = _mm_andnot_si128(is(before, '\n'), is(v, '!'));
            __m128i flag = _mm_and_si128(is(before, ' '), _mm_or_si128(is(v, '-'), is(v, '/')));
            if (int mask = _mm_movemask_epi8(_mm_or_si128(never, _mm_or_si128(bang, flag))); mask != 0)
                return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; at < Size; ++at) {
        char ch = Data[at], before = at == 0 ? '\n' : Data[at - 1];
        if (ch == ';' || ch == '#' || ch == '\t' || (ch == '!' && before != '\n')
            || ((ch == '-' || ch == '/') && before == ' '))
            return at;
    }
    return Size;
}

// The line at Data, whole within End, in a clean block, where it is
// "PATH TAG " and its line end, or links after the tag: what a run writes
// for most areas, which every reader takes for the area it is, found in
// two looks for a blank, and read as IsPlainArea reads it. Its bytes with
// its line end, or 0 for any other line, which CheckLine reads.
std::size_t PlainAreaLineAt(ReaderCheck& c, const char* Data, const char* End)
{
    const char* pathEnd = FirstOfEither(Data, End, ' ', '\n');
    if (pathEnd == Data || pathEnd == End || *pathEnd != ' ')
        return 0;
    const char* tagEnd = FirstOfEither(pathEnd + 1, End, ' ', '\n');
    if (tagEnd == pathEnd + 1 || End - tagEnd < 2 || *tagEnd != ' ')
        return 0;
    // Where the line ends: right after the tag's blank, or past links.
    const char* lf = tagEnd[1] == '\n' ? tagEnd + 1
        : tagEnd[1] == '\r' && End - tagEnd > 2 && tagEnd[2] == '\n'
        ? tagEnd + 2
        : static_cast<const char*>(std::memchr(tagEnd, '\n', static_cast<std::size_t>(End - tagEnd)));
    if (lf == nullptr)
        return 0;
    bool cr = lf[-1] == '\r';
    const char* lineEnd = lf - (cr ? 1 : 0);
    auto length = static_cast<std::size_t>(lineEnd - Data);
    if ((cr && lineEnd[-1] != ' ') || length > GoldedPiece || (c.OriginFirst && c.Number == 0) || !StartsPlain(c, Data[0]))
        return 0;
    // The words after the tag: links only, no flag (none in a clean block).
    const char* rest = tagEnd;
    while (rest < lineEnd && *rest == ' ')
        ++rest;
    bool links = rest < lineEnd;
    if (links && !IsLinkWord({ rest, static_cast<std::size_t>(lineEnd - rest) }))
        return 0;
    ++c.Number;
    SawPlainArea(c, { Data, static_cast<std::size_t>(lf - Data) }, { pathEnd + 1, static_cast<std::size_t>(tagEnd - pathEnd - 1) },
        links);
    return static_cast<std::size_t>(lf - Data) + 1;
}

} // namespace

bool CheckWritten(ReaderCheck& c, const char* Data, std::size_t Size)
{
    // The lines that end before clean are clean. At first that is all of
    // the bytes from the first line that starts in them on, where a few
    // scans find nothing in them that makes a line other than plain. Where
    // they find something, as in the list's header at its top, it is the
    // lines before the first such byte, and from the line after it on the
    // bytes are looked at again (where the code has room for it).
    bool looked = false;
    const char* clean = Data;
    while (Size > 0 && !c.Failed) {
        if (c.Length == 0) {
            if (!looked)
                clean = IsCleanBlock(Data, Size) ? Data + Size : QuickPaths ? Data + FirstUnclean(Data, Size) : Data;
            else if (QuickPaths && clean < Data)
                clean = Data + FirstUnclean(Data, Size);
            looked = true;
            if (std::size_t n = PlainAreaLineAt(c, Data, clean); n != 0) {
                Data += n;
                Size -= n;
                continue;
            }
        }
        const auto* lf = static_cast<const char*>(std::memchr(Data, '\n', Size));
        std::size_t n = lf == nullptr ? Size : static_cast<std::size_t>(lf - Data);
        // A whole line in the bytes given is read where it is; one that
        // comes in pieces is gathered first.
        if (lf != nullptr && c.Length == 0 && n <= sizeof c.Line) {
            c.Length = n;
            if (!CheckLine(c, { Data, n }, lf < clean))
                return false;
        } else {
            std::size_t keep = n < sizeof c.Line - c.Kept ? n : sizeof c.Line - c.Kept;
            std::memcpy(c.Line + c.Kept, Data, keep);
            c.Kept += keep;
            c.Length += n;
            if (lf == nullptr)
                return true;
            if (!CheckLine(c, { c.Line, c.Kept }, false))
                return false;
        }
        c.Kept = c.Length = 0;
        Data += n + 1;
        Size -= n + 1;
    }
    return !c.Failed;
}

bool EndCheck(ReaderCheck& c)
{
    if (c.Failed)
        return false;
    if (c.Length == 0)
        return true;
    bool ok = CheckLine(c, { c.Line, c.Kept }, false);
    c.Kept = c.Length = 0;
    return ok;
}
