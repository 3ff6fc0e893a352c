// Whether the new list is, byte for byte, the list it replaces: compared
// as it is written, so that a run that changes nothing touches no file
// (no new list, no backup: AREAS.BAK keeps the last real change).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/line_break.h"
#include "platform/platform.h"

struct ListComparison {
    InFile Old;
    bool Open = false;
    bool Same = false; // so far
    ListOffset At = 0;
    // The bytes written while the new list was so far the old one, which
    // are not in its file yet where the system defers them (DefersNewList).
    ListOffset Deferred = 0;
    IoStatus Failure; // the list could not be opened or read: no answer
    // Where the two first differ, and the new list's bytes from there to
    // the end of their line, as far as the room goes: what a check names.
    bool Differed = false;
    ListOffset DiffersAt = 0;
    static constexpr std::size_t RestRoom = 160;
    std::size_t NewRestSize = 0;
    bool NewRestEnded = false; // its line end, or the list's, is in NewRest
    bool HoldsWritten = false; // a check's: what is written is held for FindDifferences
    char NewRest[RestRoom] = {}; // last: the fields above at small offsets
};

// Starts comparing with the list that List replaces; where it can't be
// opened or read, Failure says why, and the comparison has no answer.
void StartComparison(ListComparison& c, const NewList& List);
// The next bytes written.
void CompareWritten(ListComparison& c, const char* Data, std::size_t Size);
// Closes the list compared with; the comparison has no answer then.
void CloseComparison(ListComparison& c);

// The block the old list is read in as it is compared.
extern char CompareBlock[CompareBlockSize];

// Whether what was written is the whole old list; it stays open, for the
// bytes deferred (WriteDeferred).
inline bool IsWholeOldList(ListComparison& c)
{
    // The old list must end where the new one does.
    if (c.Same && c.Open) {
        IoRead read = ReadSourceAt(c.Old, c.At, CompareBlock, 1);
        c.Failure = read.Status.Failed() ? read.Status : c.Failure;
        c.Same = !read.Status.Failed() && read.Got == 0;
    }
    return c.Same;
}

// Writes to List the bytes deferred while the new list was the old one
// (DefersNewList): the old list's first Deferred bytes, read again, and so
// checked to be the list compared. (Inline, so that a system that does not
// defer has none of it.)
inline IoStatus WriteDeferred(ListComparison& c, NewList& List)
{
    for (ListOffset at = 0; at < c.Deferred;) {
        std::size_t want = c.Deferred - at < CompareBlockSize ? static_cast<std::size_t>(c.Deferred - at) : CompareBlockSize;
        if (!c.Open)
            return c.Failure;
        IoRead read = ReadSourceAt(c.Old, at, CompareBlock, want);
        if (read.Status.Failed())
            return read.Status;
        if (read.Got != want)
            return IoFailure("replace", ListChanged);
        if (IoStatus wrote = WriteNewList(List, CompareBlock, want, false); wrote.Failed())
            return wrote;
        at += want;
    }
    c.Deferred = 0;
    return {};
}

// A line in which the lists differ, as a check tells it: its number in
// the old list, and its text in each (without the line end, cut where it
// is long); a list that has no such line has Ended set: a line a run adds
// (after old line Line - 1), or one it drops.
struct ListDifference {
    ListCount Line = 0;
    std::string_view Old, New;
    bool OldEnded = false, NewEnded = false;
    std::string_view OldEnd, NewEnd; // "\r\n", "\n" or empty: the line ends
};

// Every line in which the lists differ: the first MostNamed, and how many.
struct ListDifferences {
    static constexpr std::size_t MostNamed = 20;
    ListDifference Each[MostNamed];
    std::size_t Named = 0;
    ListCount Count = 0;
};

// Finds it, before CloseComparison; false where the lists are the same, or
// the old list can't be read (list_difference.cpp). DOS has no room for
// it in its one segment of code: there a check tells its verdict alone
// (DifferencesNamed).
bool FindDifference(ListComparison& c, ListDifference& d);
// For a check: every line in which the lists differ, where both fit the
// rooms they are held in (lists of the size sysops have: 4 MiB, 65,536
// lines), read in step with a look of 256 lines ahead for where they meet
// again; else the first alone. What the new list is written as is held
// from StartHolding on, through the comparison (HoldsWritten).
void StartHolding();
void HoldWritten(const char* Data, std::size_t Size);
bool FindDifferences(ListComparison& c, ListDifferences& d);
