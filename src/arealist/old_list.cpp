#include "arealist/old_list.h"

#include "arealist/area_list.h"
#include "arealist/line_break.h"
#include "arealist/simd.h"
#include "text/text_helpers.h"

#include <cstring>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string_view NextWord(std::string_view& Words)
{
    while (!Words.empty() && IsBlank(Words.front()))
        Words.remove_prefix(1);
    auto end = static_cast<std::size_t>(FirstOfEither(Words.data(), Words.data() + Words.size(), ' ', '\t') - Words.data());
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
    // "P TAG ..." and "PASSTHRU TAG ...", as husky's tools write them.
    if (Line.Passthru || SameButCase(Line.Path, "P") || SameButCase(Line.Path, "PASSTHRU"))
        return true;
    // Only words that hold a "#" or a "-" are looked at.
    std::string_view words = Line.Words;
    while (!words.empty()) {
        auto at = static_cast<std::size_t>(FirstOfEither(words.data(), words.data() + words.size(), '#', '-') - words.data());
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

OldLine ParseOldLine(std::string_view Line, bool OriginFound)
{
    OldLine l;
    const char* p = Line.data();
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
    const char* semicolon = FirstOfEither(p, end, ';', ';');
    if (semicolon != end)
        l.Note = { semicolon, static_cast<std::size_t>(end - semicolon) };
    end = semicolon;
    bool bang = !OriginFound && end - p > 1 && std::memchr(p + 1, '!', static_cast<std::size_t>(end - p - 1)) != nullptr;
    while (end > p && IsBlank(end[-1]))
        --end;
    if (bang) {
        l.Kind = OldLineKind::Origin;
        return l;
    }
    l.Kind = OldLineKind::Area;
    // The marks before the path, in any order; a lone "#" or "$" word
    // before the path marks it too, as Squish reads it.
    for (;;) {
        const char* marks = p;
        for (; p < end && (*p == '#' || *p == '$' || *p == '!'); ++p) {
            if (*p == '#')
                l.Passthru = true;
            else
                l.Mark = *p;
        }
        bool lone = p - marks == 1 && (*marks == '#' || *marks == '$') && p < end && IsBlank(*p);
        if (!lone)
            break;
        while (p < end && IsBlank(*p))
            ++p;
    }
    auto word = [&p, end] {
        const char* start = p;
        p = FirstOfEither(p, end, ' ', '\t');
        std::string_view w(start, static_cast<std::size_t>(p - start));
        while (p < end && IsBlank(*p))
            ++p;
        return w;
    };
    l.Path = word();
    l.Tag = word();
    l.Words = { p, static_cast<std::size_t>(end - p) };
    return l;
}

OldLine OldLineParser::Read(std::string_view Line)
{
    // Only the first line that is not blank or a comment may be the origin
    // line: an area further down whose path holds a "!" is an area.
    OldLine l = ParseOldLine(Line, OriginFound || !AtTop);
    OriginFound = OriginFound || l.Kind == OldLineKind::Origin;
    AtTop = AtTop && l.Kind != OldLineKind::Area;
    return l;
}

namespace {

// The header's lines as a sysop may have edited them: a lone ";" with
// blanks after it, and the title after any blanks, in any case, with
// anything after it.
bool IsLoneSemicolon(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text == AreasHeader[0];
}

bool IsTitle(std::string_view Text)
{
    constexpr std::string_view Title = AreasHeader[1].substr(AreasHeader[1].find('Q'));
    if (Text.empty() || Text[0] != ';')
        return false;
    Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    return SameButCase(Text.substr(0, Title.size()), Title);
}

} // namespace

OldLineParser::Header OldLineParser::IsOurHeader(const OldLine& Line, std::string_view Text)
{
    bool maybe = HeaderAt == 1;
    TitleFollowed = false;
    if (Line.Kind != OldLineKind::Comment || !AtTop || HeaderAt == 3) {
        HeaderAt = HeaderAt == 3 ? 3 : 0;
        return Header::No;
    }
    if (HeaderAt == 2) {
        HeaderAt = 3;
        return IsLoneSemicolon(Text) ? Header::Yes : Header::No;
    }
    if (IsTitle(Text)) {
        TitleFollowed = maybe;
        HeaderAt = 2;
        return Header::Yes;
    }
    HeaderAt = IsLoneSemicolon(Text) ? 1 : 0;
    return HeaderAt == 1 ? Header::Maybe : Header::No;
}

bool IsCommentedAreaLine(std::string_view Line)
{
    // ";PATH TAG " or ";PATH ": one or two words, each followed by one
    // space; after the base mark of a JAM or Squish area, "$;PATH TAG ".
    if (Line.size() > 1 && (Line[0] == '$' || Line[0] == '!') && Line[1] == ';')
        Line.remove_prefix(1);
    if (Line.size() < 3 || Line[0] != ';' || IsBlank(Line[1]) || Line.back() != ' '
        || Line.find('\t') != std::string_view::npos)
        return false;
    std::size_t first = Line.find(' ');
    if (first == Line.size() - 1)
        return true;
    std::size_t second = Line.find(' ', first + 1);
    return second == Line.size() - 1 && second > first + 1;
}
