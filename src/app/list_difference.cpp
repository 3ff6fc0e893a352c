#include "app/list_compare.h"

#include <cstring>

namespace {

// The old list's bytes before the difference are read through this, to
// count its lines; the two lines are kept whole as far as their room goes.
char LineBlock[std::size_t { 16 } * 1024];
char OldText[ListComparison::RestRoom], NewText[2 * ListComparison::RestRoom];

// Text without its line end, which End names.
std::string_view WithoutEnd(std::string_view Text, std::string_view& End)
{
    std::size_t n = Text.size();
    End = n != 0 && Text[n - 1] == '\n' ? (n > 1 && Text[n - 2] == '\r' ? "\r\n" : "\n") : "";
    return Text.substr(0, n - End.size());
}

// The length of Text up to and with its first line end, or all of it.
std::size_t LineIn(const char* Text, std::size_t From, std::size_t Size)
{
    for (std::size_t i = From; i < Size; ++i) {
        if (Text[i] == '\n')
            return i + 1;
    }
    return Size;
}

} // namespace

bool FindDifference(ListComparison& c, ListDifference& d)
{
    std::size_t got = 0;
    if (c.Open && c.Same) {
        // The new list is all written: the old one differs where it goes on.
        if (ReadSourceAt(c.Old, c.At, LineBlock, 1, got).Failed() || got == 0)
            return false;
        c.Differed = true;
        c.DiffersAt = c.At;
        c.NewRestEnded = true;
    }
    if (!c.Open || !c.Differed)
        return false;
    // The line's start: after the last line end before the difference,
    // within the room its text is kept in.
    ListOffset from = c.DiffersAt > sizeof OldText ? c.DiffersAt - sizeof OldText : 0;
    if (ReadSourceAt(c.Old, from, LineBlock, static_cast<std::size_t>(c.DiffersAt - from), got).Failed())
        return false;
    std::size_t start = got;
    while (start > 0 && LineBlock[start - 1] != '\n')
        --start;
    ListOffset lineStart = from + start;
    // Its number: the line ends before it, and one.
    d.Line = 1;
    for (ListOffset at = 0; at < lineStart; at += got) {
        ListOffset left = lineStart - at;
        std::size_t want = left < sizeof LineBlock ? static_cast<std::size_t>(left) : sizeof LineBlock;
        if (ReadSourceAt(c.Old, at, LineBlock, want, got).Failed() || got == 0)
            return false;
        for (std::size_t i = 0; i < got; ++i)
            d.Line += LineBlock[i] == '\n' ? 1 : 0;
    }
    // The same bytes up to the difference, then each list's own.
    std::size_t same = static_cast<std::size_t>(c.DiffersAt - lineStart), oldSize = 0;
    if (ReadSourceAt(c.Old, lineStart, OldText, sizeof OldText, oldSize).Failed())
        return false;
    std::memcpy(NewText, OldText, same);
    std::memcpy(NewText + same, c.NewRest, c.NewRestSize);
    oldSize = LineIn(OldText, 0, oldSize);
    std::size_t newSize = LineIn(NewText, same, same + c.NewRestSize);
    d.Old = WithoutEnd({ OldText, oldSize }, d.OldEnd);
    d.New = WithoutEnd({ NewText, newSize }, d.NewEnd);
    d.OldEnded = oldSize == 0;
    d.NewEnded = newSize == 0;
    return true;
}
