#include "app/list_compare.h"

#include <cstring>

#include "arealist/line_break.h"

namespace {

// The old list's bytes before the difference are read through this, to
// count its lines; the two lines are kept whole as far as their room goes.
char LineBlock[std::size_t { 16 } * 1024];
char OldText[ListComparison::RestRoom], NewText[2 * ListComparison::RestRoom];

// Where the line of Text that starts at From ends, its line end with it,
// by the one rule for a list's lines (line_break.h): CR, LF, CR LF, or the
// Ctrl-Z that ends the list; Size where it has none.
std::size_t LineIn(const char* Text, std::size_t From, std::size_t Size)
{
    auto at = static_cast<std::size_t>(FindLineBreak(Text + From, Text + Size) - Text);
    if (at == Size)
        return Size;
    return at + (Text[at] == '\r' && at + 1 < Size && Text[at + 1] == '\n' ? 2 : 1);
}

// Text without its line end, which End holds: a line as LineIn gives it.
std::string_view WithoutEnd(std::string_view Text, std::string_view& End)
{
    std::size_t at = static_cast<std::size_t>(FindLineBreak(Text.data(), Text.data() + Text.size()) - Text.data());
    End = Text.substr(at);
    return Text.substr(0, at);
}

// The two lists, held whole for a check, and where their lines start.
constexpr std::size_t HeldRoom = std::size_t { 4 } << 20, MostLines = std::size_t { 1 } << 16;
char NewHeld[HeldRoom], OldHeld[HeldRoom];
std::size_t NewHeldSize = 0;
bool NewHeldWhole = true;
std::uint32_t NewStarts[MostLines + 1], OldStarts[MostLines + 1];

// The starts of Text's lines, each with its line end, and the end after
// the last; false where there are more than the room holds.
bool LineStartsOf(const char* Text, std::size_t Size, std::uint32_t* Starts, std::size_t& Count)
{
    Count = 0;
    for (std::size_t at = 0; at < Size; at = LineIn(Text, at, Size)) {
        if (Count == MostLines)
            return false;
        Starts[Count++] = static_cast<std::uint32_t>(at);
    }
    Starts[Count] = static_cast<std::uint32_t>(Size);
    return true;
}

std::string_view LineOf(const char* Text, const std::uint32_t* Starts, std::size_t i)
{
    return { Text + Starts[i], Starts[i + 1] - Starts[i] };
}

// Reads the held lists in step; where they part, the nearest line where
// they meet again, at most 256 lines ahead, tells old lines that go or new
// ones that come; else a line changes.
void ReadInStep(ListDifferences& d, std::size_t oldCount, std::size_t newCount)
{
    auto old = [&](std::size_t i) { return LineOf(OldHeld, OldStarts, i); };
    auto fresh = [&](std::size_t j) { return LineOf(NewHeld, NewStarts, j); };
    auto tell = [&](std::size_t i, std::size_t j, bool Gone, bool Comes) {
        if (d.Named < ListDifferences::MostNamed) {
            ListDifference& e = d.Each[d.Named++];
            e.Line = static_cast<ListCount>(i + 1);
            e.OldEnded = Comes;
            e.NewEnded = Gone;
            if (!Comes)
                e.Old = WithoutEnd(old(i), e.OldEnd);
            if (!Gone)
                e.New = WithoutEnd(fresh(j), e.NewEnd);
        }
        ++d.Count;
    };
    constexpr std::size_t Ahead = 256;
    std::size_t i = 0, j = 0;
    while (i < oldCount || j < newCount) {
        if (i < oldCount && j < newCount && old(i) == fresh(j)) {
            ++i;
            ++j;
            continue;
        }
        std::size_t gone = 0, comes = 0;
        for (std::size_t k = 1; k <= Ahead && gone == 0 && comes == 0; ++k) {
            if (i + k < oldCount && j < newCount && old(i + k) == fresh(j))
                gone = k;
            else if (j + k < newCount && i < oldCount && fresh(j + k) == old(i))
                comes = k;
        }
        if (gone == 0 && comes == 0 && i < oldCount && j < newCount) {
            tell(i++, j++, false, false);
            continue;
        }
        if (gone == 0 && comes == 0)
            (i < oldCount ? gone : comes) = 1;
        for (; gone > 0; --gone)
            tell(i++, j, true, false);
        for (; comes > 0; --comes)
            tell(i, j++, false, true);
    }
}

} // namespace

void StartHolding()
{
    NewHeldSize = 0;
    NewHeldWhole = true;
}

void HoldWritten(const char* Data, std::size_t Size)
{
    if (!NewHeldWhole || Size > HeldRoom - NewHeldSize) {
        NewHeldWhole = false;
        return;
    }
    std::memcpy(NewHeld + NewHeldSize, Data, Size);
    NewHeldSize += Size;
}

bool FindDifferences(ListComparison& c, ListDifferences& d)
{
    d = {};
    // The old list, whole, where it fits.
    std::size_t oldSize = 0;
    bool whole = c.Open && NewHeldWhole;
    while (whole && oldSize < HeldRoom) {
        IoRead read = ReadSourceAt(c.Old, oldSize, OldHeld + oldSize, HeldRoom - oldSize);
        if (read.Status.Failed())
            return false;
        if (read.Got == 0)
            break;
        oldSize += read.Got;
    }
    std::size_t oldCount = 0, newCount = 0;
    whole = whole && oldSize < HeldRoom && LineStartsOf(OldHeld, oldSize, OldStarts, oldCount)
        && LineStartsOf(NewHeld, NewHeldSize, NewStarts, newCount);
    if (!whole) {
        bool found = FindDifference(c, d.Each[0]);
        d.Named = d.Count = found ? 1 : 0;
        return found;
    }
    ReadInStep(d, oldCount, newCount);
    return d.Count != 0;
}

bool FindDifference(ListComparison& c, ListDifference& d)
{
    if (c.Open && c.Same) {
        // The new list is all written: the old one differs where it goes on.
        IoRead next = ReadSourceAt(c.Old, c.At, LineBlock, 1);
        if (next.Status.Failed() || next.Got == 0)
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
    IoRead before = ReadSourceAt(c.Old, from, LineBlock, static_cast<std::size_t>(c.DiffersAt - from));
    if (before.Status.Failed())
        return false;
    std::size_t start = before.Got;
    while (start > 0 && LineBlock[start - 1] != '\n' && LineBlock[start - 1] != '\r')
        --start;
    ListOffset lineStart = from + start;
    // Its number: the line ends before it (a CR LF one end), and one.
    d.Line = 1;
    bool afterCr = false;
    for (ListOffset at = 0; at < lineStart;) {
        ListOffset left = lineStart - at;
        std::size_t want = left < sizeof LineBlock ? static_cast<std::size_t>(left) : sizeof LineBlock;
        IoRead read = ReadSourceAt(c.Old, at, LineBlock, want);
        if (read.Status.Failed() || read.Got == 0)
            return false;
        for (std::size_t i = 0; i < read.Got; ++i) {
            d.Line += LineBlock[i] == '\r' || (LineBlock[i] == '\n' && !afterCr) ? 1 : 0;
            afterCr = LineBlock[i] == '\r';
        }
        at += read.Got;
    }
    // The same bytes up to the difference, then each list's own.
    std::size_t same = static_cast<std::size_t>(c.DiffersAt - lineStart);
    IoRead line = ReadSourceAt(c.Old, lineStart, OldText, sizeof OldText);
    if (line.Status.Failed())
        return false;
    std::size_t oldSize = line.Got;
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
