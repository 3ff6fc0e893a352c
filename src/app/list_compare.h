// Whether the new list is, byte for byte, the list it replaces: compared
// as it is written, so that a run that changes nothing touches no file
// (no new list, no backup: AREAS.BAK keeps the last real change).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

struct ListComparison {
    InFile Old;
    bool Open = false;
    bool Same = false; // so far
    std::uint64_t At = 0;
};

// Starts comparing with the list that List replaces; where it can't be
// read, the new list is taken as a change.
void StartComparison(ListComparison& c, const NewList& List);
// The next bytes written.
void CompareWritten(ListComparison& c, const char* Data, std::size_t Size);
// Whether what was written is the whole old list; closes it.
bool EndComparison(ListComparison& c);
