// The first failure of a run: what could not be done, to which file or
// stream, and why; or a refusal of the run, in words. The run keeps it
// and reports it once, at the end.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

// A refusal names at most three files, each at most as long as a name the
// system takes (MostNameLength; DOS: its command line of 127 characters),
// in at most 512 characters of its own words: it always fits whole.
constexpr std::size_t RefusalRoom = 3 * MostNameLength + 512;

struct RunFailure {
    IoStatus Status;
    const char* Name = ""; // the file or stream; lives for the run
    char Refusal[RefusalRoom] = {}; // why the run would not go on, when it refused

    bool Set() const { return Status.Failed() || Refusal[0] != '\0'; }
};

// Keeps Status as the run's failure unless an earlier one is kept already.
// Returns true when Status is a failure, so that a step can end with
// `if (Failed(...)) return;`.
inline bool Failed(RunFailure& First, const char* Name, const IoStatus& Status)
{
    if (Status.Failed() && !First.Set()) {
        First.Status = Status;
        First.Name = Name;
    }
    return Status.Failed();
}

// Keeps a refusal, the pieces joined, unless a failure is kept already.
inline void Refuse(RunFailure& First, std::initializer_list<std::string_view> Pieces)
{
    if (First.Set())
        return;
    std::size_t at = 0;
    for (std::string_view piece : Pieces) {
        for (char c : piece) {
            if (at + 1 < sizeof First.Refusal)
                First.Refusal[at++] = c;
        }
    }
    First.Refusal[at] = '\0';
}
