#include "arealist/reader_model.h"

#include "arealist/old_list.h"
#include "text/text_helpers.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view Text, bool AndCr)
{
    auto blank = [AndCr](char c) { return IsBlank(c) || (AndCr && c == '\r'); };
    while (!Text.empty() && blank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && blank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

std::string_view CutAtSemicolon(std::string_view Text)
{
    return Text.substr(0, Text.find(';'));
}

// A word of 1 to 3 digits from 1 to 200: a board of a Hudson base.
bool IsHudsonBoard(std::string_view Word)
{
    if (Word.empty() || Word.size() > 3)
        return false;
    int n = 0;
    for (char c : Word) {
        if (!IsDigit(c))
            return false;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 200;
}

// The base a mark before the path names, for the mail readers.
ReadArea MarkedArea(std::string_view Path, std::string_view Tag, bool Hudson)
{
    ReadArea a;
    a.Tag = Tag;
    a.Path = Path;
    if (!Path.empty() && (Path[0] == '!' || Path[0] == '$')) {
        a.Base = Path[0] == '!' ? BaseKind::Jam : BaseKind::Squish;
        a.Path.remove_prefix(1);
    } else if (Hudson && IsHudsonBoard(Path)) {
        a.Base = BaseKind::Hudson;
    }
    return a;
}

// Reads a line as a reader that splits a long one into pieces: the first
// piece's reading, with the areas the later pieces make counted.
template <typename PieceReader>
LineRead ReadPieces(std::string_view Line, std::size_t Piece, PieceReader&& Read)
{
    LineRead line;
    std::size_t at = 0;
    do {
        LineRead p = Read(Line.substr(at, Piece));
        if (at == 0) {
            line = p;
        } else if (p.Takes == LineRead::AreaLine && line.MoreAreas++ == 0) {
            line.MoreTag = p.Area.Tag;
        }
        at += Piece;
    } while (at < Line.size());
    return line;
}

// GoldED+ cuts each piece at its first ";", skips what is left blank or
// starts with a mark of its own, and looks for its origin line (a "!"
// after the first character) until it has read an area.
LineRead GoldedPiece_(ReaderState& s, std::string_view Piece)
{
    LineRead r;
    std::string_view p = Trimmed(CutAtSemicolon(Piece), true);
    if (p.empty() || p[0] == '-' || p[0] == '#' || p[0] == '%' || p[0] == '@')
        return r;
    if ((p.size() > 1 && UpperChar(p[0]) == 'P' && IsBlank(p[1])) || (p.size() >= 8 && [&] {
            constexpr std::string_view Passthru = "PASSTHRU";
            for (std::size_t i = 0; i < Passthru.size(); ++i) {
                if (UpperChar(p[i]) != Passthru[i])
                    return false;
            }
            return true;
        }()))
        return r;
    if (s.LooksForOrigin && p.substr(1).find('!') != std::string_view::npos) {
        r.Takes = LineRead::OriginLine;
        return r;
    }
    std::string_view words = p;
    std::string_view path = NextWord(words), tag = NextWord(words);
    if (tag.empty())
        return r;
    s.LooksForOrigin = false;
    r.Takes = LineRead::AreaLine;
    r.Area = MarkedArea(path, tag, true);
    return r;
}

// msged strips the blanks at the start of a piece, skips it blank or
// commented, and takes the first piece it keeps that holds a "!" anywhere
// for its origin line. A path alone is an area with an empty tag.
LineRead MsgedPiece_(ReaderState& s, std::string_view Piece)
{
    LineRead r;
    std::string_view p = Trimmed(Piece, true);
    if (p.empty() || p[0] == ';' || p[0] == '-' || p[0] == '#')
        return r;
    if (s.LooksForOrigin && p.find('!') != std::string_view::npos) {
        s.LooksForOrigin = false;
        r.Takes = LineRead::OriginLine;
        return r;
    }
    std::string_view words = p;
    std::string_view path = NextWord(words), tag = NextWord(words);
    r.Takes = LineRead::AreaLine;
    r.Area = MarkedArea(path, tag, false);
    return r;
}

// Squish cuts what it read at its first ";" and keeps every other byte,
// a CR too: only blanks part words. Its first line that is not empty
// decides the origin line.
LineRead SquishChunk(ReaderState& s, std::string_view Chunk)
{
    LineRead r;
    std::string_view p = CutAtSemicolon(Chunk);
    if (p.empty())
        return r;
    if (s.LooksForOrigin) {
        s.LooksForOrigin = false;
        if (p.find('!') != std::string_view::npos) {
            r.Takes = LineRead::OriginLine;
            return r;
        }
    }
    ReadArea a;
    // "#" and "$" before the path, in either order; alone as a word, they
    // mark the path that follows.
    for (;;) {
        while (!p.empty() && IsBlank(p.front()))
            p.remove_prefix(1);
        std::size_t marks = 0;
        while (marks < p.size() && (p[marks] == '#' || p[marks] == '$')) {
            a.Passthru = a.Passthru || p[marks] == '#';
            a.Base = p[marks] == '$' ? BaseKind::Squish : a.Base;
            ++marks;
        }
        p.remove_prefix(marks);
        if (marks != 1 || (!p.empty() && !IsBlank(p.front())))
            break;
    }
    a.Path = NextWord(p);
    a.Tag = NextWord(p);
    if (a.Path.empty() || a.Tag.empty())
        return r;
    while (!p.empty() && IsBlank(p.front()))
        p.remove_prefix(1);
    a.Words = p;
    for (std::string_view w = NextWord(p); !w.empty(); w = NextWord(p)) {
        if (w[0] == '-' || w[0] == '/') {
            if (w.size() == 2 && w[1] == '0')
                a.Passthru = true;
            else if (w.size() == 2 && w[1] == '$')
                a.Base = BaseKind::Squish;
            else if (w.size() == 2 && (w[1] == 'f' || w[1] == 'F'))
                a.Base = BaseKind::Msg;
        } else if (w == "#") {
            a.Passthru = true;
        } else if (!IsLinkWord(w)) {
            r.Junk = true;
            r.CrWord = r.CrWord || w == "\r";
        }
    }
    r.Takes = LineRead::AreaLine;
    r.Area = a;
    return r;
}

LineRead SquishLine(ReaderState& s, std::string_view Line)
{
    // Each read takes up to SquishRead characters, the LF among them; only
    // the LF is taken off.
    LineRead line;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        std::size_t left = Line.size() - at;
        bool whole = left + 1 <= SquishRead;
        LineRead p = SquishChunk(s, Line.substr(at, whole ? left : SquishRead));
        if (first)
            line = p;
        else if (p.Takes == LineRead::AreaLine && line.MoreAreas++ == 0)
            line.MoreTag = p.Area.Tag;
        line.Junk = line.Junk || p.Junk;
        line.CrWord = line.CrWord || p.CrWord;
        if (whole)
            return line;
        at += SquishRead;
    }
}

} // namespace

LineRead ReadLine(AreaReader r, ReaderState& State, std::string_view Line)
{
    switch (r) {
    case AreaReader::Golded:
    case AreaReader::Msged: {
        // Both read in text mode, or take the CR off with the blanks.
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        if (r == AreaReader::Golded)
            return ReadPieces(Line, GoldedPiece, [&State](std::string_view p) { return GoldedPiece_(State, p); });
        return ReadPieces(Line, MsgedPiece, [&State](std::string_view p) { return MsgedPiece_(State, p); });
    }
    case AreaReader::SquishDos:
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        return SquishLine(State, Line);
    case AreaReader::Squish:
        break;
    }
    return SquishLine(State, Line);
}
