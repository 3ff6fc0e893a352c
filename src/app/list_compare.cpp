/*
 * Checks the new list against the old one as it is written, reading the old at the offset matched
 * so far. StartComparison comes first, CompareWritten takes the pieces in order, and
 * CloseComparison ends it. After the first mismatch, later pieces are no longer compared.
 */
#include "app/list_compare.h"

#include <cstring>

char CompareBlock[CompareBlockSize];

namespace {

void Close(ListComparison& c)
{
    if (c.Open)
        CloseSource(c.Old);
    c.Open = false;
}

// The first difference is at At: the new list's bytes from there are kept
// until their line ends.
void DiffersAt(ListComparison& c, ListOffset At)
{
    c.Same = false;
    c.Differed = true;
    c.DiffersAt = At;
}

void KeepNewRest(ListComparison& c, const char* Data, std::size_t Size)
{
    for (std::size_t i = 0; i < Size && !c.NewRestEnded && c.NewRestSize < ListComparison::RestRoom; ++i) {
        c.NewRest[c.NewRestSize++] = Data[i];
        c.NewRestEnded = Data[i] == '\n';
    }
}

} // namespace

void StartComparison(ListComparison& c, const NewList& List)
{
    c.Failure = OpenReplacedList(List, c.Old);
    c.Open = !c.Failure.Failed();
    c.Same = c.Open;
    c.At = 0;
}

void CompareWritten(ListComparison& c, const char* Data, std::size_t Size)
{
    if constexpr (DifferencesNamed) {
        // Comes before the early return below, so that what follows the first difference is held
        // too.
        if (c.HoldsWritten)
            HoldWritten(Data, Size);
    }
    if (!c.Same) {
        if (c.Differed)
            KeepNewRest(c, Data, Size);
        return;
    }
    while (Size > 0) {
        std::size_t want = Size < CompareBlockSize ? Size : CompareBlockSize;
        IoRead read = ReadSourceAt(c.Old, c.At, CompareBlock, want);
        if (read.Status.Failed()) {
            // Differed stays false: a failed read is no answer, not a difference.
            c.Failure = read.Status;
            c.Same = false;
            Close(c);
            return;
        }
        std::size_t got = read.Got;
        // A read may give fewer bytes than asked; none means the old list ended first. With At
        // 100, old "ABC" and new "AXC" give i = 1 and DiffersAt 101.
        if (got == 0 || std::memcmp(CompareBlock, Data, got) != 0) {
            std::size_t i = 0;
            while (i < got && CompareBlock[i] == Data[i])
                ++i;
            DiffersAt(c, c.At + i);
            KeepNewRest(c, Data + i, Size - i);
            return;
        }
        c.At += got;
        Data += got;
        Size -= got;
    }
}

void CloseComparison(ListComparison& c)
{
    // Keeps a later CompareWritten from reading the closed file.
    c.Same = false;
    Close(c);
}
