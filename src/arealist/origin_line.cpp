#include "arealist/origin_line.h"

#include "arealist/area_list.h"
#include "text/text_helpers.h"

const char* OriginLineFault(std::string_view Text)
{
    if (HoldsControl(Text))
        return "the origin line must not hold control characters";
    // Squish cuts the origin at 62 characters, and one reader copies it
    // into an 80-byte buffer unchecked.
    static_assert(MaxOriginLine == 60, "the message names the longest origin line");
    if (Text.size() > MaxOriginLine)
        return "the origin line must not be longer than 60 characters";
    std::size_t bangs = 0;
    for (char c : Text) {
        if (c == '!')
            ++bangs;
    }
    // The "!" parts the system's name from the sysop's; a reader that
    // looks for the first line with a "!" must find it here, once.
    if (bangs != 1)
        return "the origin line must hold exactly one \"!\", as in \"My BBS ! Sysop\"";
    if (Text.front() == '!')
        return "the origin line must not start with \"!\"";
    // Squish cuts a line from its first ";", as a comment.
    if (Text.find(';') != std::string_view::npos)
        return "the origin line must not hold \";\"";
    // Readers skip lines that start so, as comments or as their own
    // keywords (a "P " line names a pass-through area).
    for (std::string_view start : { "%", "@", "-", "#", "P " }) {
        if (Text.substr(0, start.size()) == start)
            return "the origin line must not start with \"%\", \"@\", \"-\", \"#\" or \"P \"";
    }
    return nullptr;
}
