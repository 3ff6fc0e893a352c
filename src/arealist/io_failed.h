// IoFailed: the first file or console operation of the run that failed.
// Once set it stays set; the conversion stops at it, and the entry reports
// it and ends the run with a failure status. It holds no heap memory, so
// that every platform, DOS included, keeps it the same way.
#pragma once

#include <cstddef>

struct IoFailure {
    bool Set = false;
    const char* What = "";  // what could not be done: "open", "read", "create", ...
    const char* Name = "";  // the file or stream it was done to; lives for the run
    char Reason[128] = {};  // the system's words for why, copied: the system may reuse its own
};

extern IoFailure IoFailed;

// Records a failure unless an earlier one is recorded already. Returns
// false, so that a failing operation can end with `return NoteIoFailure(...)`.
// A reason longer than the room for it is cut.
bool NoteIoFailure(const char* What, const char* Name, const char* Reason);
