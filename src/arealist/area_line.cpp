#include "arealist/area_line.h"

#include <cstring>
#include <string_view>

#include "text/text_helpers.h"

namespace {

std::string_view SkipSpaces(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

// Splits off the word at the start of s (up to its first space).
std::string_view TakeWord(std::string_view& s)
{
    std::size_t end = s.find(' ');
    if (end == std::string_view::npos)
        end = s.size();
    std::string_view word = s.substr(0, end);
    s = s.substr(end);
    return word;
}

char* Put(char* out, std::string_view s)
{
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

} // namespace

std::size_t ConvertSourceLine(SourceLine Line, char* out)
{
    Line = UpperStr(Line);
    Line = ReplaceChar(Line, '\t', ' ');

    // The first "%" and then the first "@" start text that is ignored.
    std::string_view text = Line.View();
    text = text.substr(0, text.find('%'));
    text = text.substr(0, text.find('@'));

    text = SkipSpaces(text);
    if (text.empty())
        return 0;

    std::string_view Path = TakeWord(text);
    text = SkipSpaces(text);
    std::string_view Tag = TakeWord(text);
    std::string_view rest = SkipSpaces(text);

    // The base type follows the tag; any "JAM" in it, even inside a longer
    // word, marks a JAM message base. The line is upper case already.
    char Prefix = rest.find("JAM") != std::string_view::npos ? '!' : ' ';

    char* p = out;
    if (Prefix == '!')
        *p++ = '!';
    p = Put(p, Path);
    *p++ = ' ';
    if (!Tag.empty()) {
        p = Put(p, Tag);
        *p++ = ' ';
    }
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}
