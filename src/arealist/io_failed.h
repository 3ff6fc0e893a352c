// IoFailed: the first file or console operation of the run that failed.
// Once set it stays set; the conversion stops at it, and the entry reports
// it and ends the run with a failure status.
#pragma once

#include <string>
#include <string_view>

struct IoFailure {
    bool Set = false;
    std::string What;   // what could not be done: "open", "read", "create", ...
    std::string Name;   // the file or stream it was done to
    std::string Reason; // the system's words for why
};

extern IoFailure IoFailed;

// Records a failure unless an earlier one is recorded already. Returns
// false, so that a failing operation can end with `return NoteIoFailure(...)`.
bool NoteIoFailure(std::string_view What, std::string_view Name, std::string_view Reason);

// "cannot open NOPE.BBS: No such file or directory"
std::string DescribeIoFailure(const IoFailure& f);
