// The first failure of a run: what could not be done, to which file or
// stream, and why. The run keeps it and reports it once, at the end.
#pragma once

#include "platform/platform.h"

struct RunFailure {
    IoStatus Status;
    const char* Name = ""; // the file or stream; lives for the run

    bool Set() const { return Status.Failed(); }
};

// Keeps Status as the run's failure unless an earlier one is kept already.
// Returns true when Status is a failure, so that a step can end with
// `if (Keep(...)) return;`.
inline bool Keep(RunFailure& First, const char* Name, const IoStatus& Status)
{
    if (Status.Failed() && !First.Set()) {
        First.Status = Status;
        First.Name = Name;
    }
    return Status.Failed();
}
