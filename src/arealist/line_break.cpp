/*
 * Turns blocks of a list into pieces and line ends for a LineTaker; the LineSplitter carries an
 * unfinished line from one call to the next.
 */
#include "arealist/line_break.h"

const char* SplitLines(LineSplitter& s, const char* p, const char* end, LineTaker& Taker)
{
    while (p < end && !s.Ended) {
        p = SkipLfAfterCr(s, p, end);
        if (p == end)
            break;
        if (!s.InLine)
            s.LineStart = s.Offset;
        const char* brk = FindLineBreak(p, end);
        auto n = static_cast<std::size_t>(brk - p);
        if (n != 0) {
            s.InLine = true;
            Taker.Piece(p, n);
            s.Offset += n;
        }
        // InLine stays set, so the next block continues this line and LineStart holds.
        if (brk == end)
            return end;
        p = brk + 1;
        ++s.Offset;
        bool wasInLine = s.InLine;
        s.InLine = false;
        if (*brk == EndOfList) {
            s.Ended = true;
            if (wasInLine)
                Taker.End();
            return p;
        }
        // Kept across calls: "a\r" and then "\nb" give one line end.
        s.AfterCr = *brk == '\r';
        if (!Taker.End())
            return p;
    }
    return p;
}
