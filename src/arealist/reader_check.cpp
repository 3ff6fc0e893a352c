#include "arealist/reader_check.h"

#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameTag(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    }
    return true;
}

std::string_view WordOf(std::string_view& Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    std::size_t end = 0;
    while (end < Text.size() && !IsBlank(Text[end]))
        ++end;
    std::string_view word = Text.substr(0, end);
    Text.remove_prefix(end);
    return word;
}

bool IsHudsonBoard(std::string_view Word)
{
    if (Word.empty() || Word.size() > 3)
        return false;
    int n = 0;
    for (char c : Word) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 200;
}

bool HasLink(std::string_view Words)
{
    for (std::string_view w = WordOf(Words); !w.empty(); w = WordOf(Words)) {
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

// The line gathered, ended: each reader's view of it beside its meaning.
bool CheckLine(ReaderCheck& c)
{
    ++c.Number;
    std::string_view line(c.Line, c.Kept);
    MeantLine meant = MeaningOf(line, c.OriginFirst && c.Number == 1);
    Misreading how[Readers];
    LineRead read[Readers];
    for (int r = 0; r < Readers; ++r) {
        if ((c.Who & ReaderBit(static_cast<Reader>(r))) == 0)
            continue;
        read[r] = ReadLine(static_cast<Reader>(r), c.States[r], line);
        how[r] = Compare(static_cast<Reader>(r), meant, read[r]);
    }
    ReaderNotes& n = c.Notes;
    if (meant.Is == MeantLine::AreaLine) {
        if ((c.Who & SquishEither) != 0 && meant.Area.Base == BaseKind::Jam && HasLink(meant.Area.Words)
            && n.JamLinked++ == 0)
            KeepTag(meant.Area.Tag, n.JamTag, n.JamTagSize);
        if ((c.Who & (SquishEither | ReaderBit(Msged))) != 0 && meant.PassthruWord && n.PassthruWords++ == 0)
            KeepTag(meant.Area.Tag, n.PassthruTag, n.PassthruTagSize);
    }
    // Only an area Squish tosses into, one with links, is worth the word.
    if ((c.Who & ReaderBit(Squish)) != 0 && read[Squish].CrWord && HasLink(read[Squish].Area.Words))
        ++n.Junk;
    ReaderSet told = 0;
    for (int r = 0; r < Readers; ++r) {
        ReaderSet bit = ReaderBit(static_cast<Reader>(r));
        if ((c.Who & bit) == 0 || (told & bit) != 0 || how[r].What == Misreading::None)
            continue;
        ReaderSet who = 0;
        for (int o = r; o < Readers; ++o) {
            if ((c.Who & ReaderBit(static_cast<Reader>(o))) != 0 && how[o] == how[r])
                who |= ReaderBit(static_cast<Reader>(o));
        }
        told |= who;
        std::size_t length = c.Length - (c.Kept != 0 && c.Line[c.Kept - 1] == '\r' && c.Kept == c.Length ? 1 : 0);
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
    a.Path = WordOf(p);
    a.Tag = WordOf(p);
    a.Base = mark == '!' ? BaseKind::Jam : mark == '$' ? BaseKind::Squish : BaseKind::Msg;
    if (mark == 0 && !a.Passthru && IsHudsonBoard(a.Path))
        a.Base = BaseKind::Hudson;
    if (mark == 0 && !a.Passthru && (SameTag(a.Path, "P") || SameTag(a.Path, "PASSTHRU")) && !a.Tag.empty()) {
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
    for (std::string_view w = WordOf(words); !w.empty(); w = WordOf(words))
        a.Passthru = a.Passthru || w == "#" || w == "-0";
    return m;
}

Misreading Compare(Reader r, const MeantLine& Meant, const LineRead& Read)
{
    Misreading how;
    bool squish = r == Squish || r == SquishDos;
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
    } else if (!SameTag(Read.Area.Tag, Meant.Area.Tag)) {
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
        && !(squish && (Meant.Area.Base == BaseKind::Jam || Meant.Area.Base == BaseKind::Hudson))) {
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

bool CheckWritten(ReaderCheck& c, const char* Data, std::size_t Size)
{
    while (Size > 0 && !c.Failed) {
        const auto* lf = static_cast<const char*>(std::memchr(Data, '\n', Size));
        std::size_t n = lf == nullptr ? Size : static_cast<std::size_t>(lf - Data);
        std::size_t keep = n < sizeof c.Line - c.Kept ? n : sizeof c.Line - c.Kept;
        std::memcpy(c.Line + c.Kept, Data, keep);
        c.Kept += keep;
        c.Length += n;
        if (lf == nullptr)
            return true;
        if (!CheckLine(c))
            return false;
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
    bool ok = CheckLine(c);
    c.Kept = c.Length = 0;
    return ok;
}
