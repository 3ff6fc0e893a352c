// The file objects of the Windows platform.
#pragma once

#include <string>

namespace windows {

struct InFile {
    int Handle = -1; // the C library's, so that standard input serves as well
    // The list being replaced, read while the run goes on: its file, size
    // and last write when it was opened, which each read checks, so that
    // an edit saved meanwhile stops the run rather than mix two lists.
    bool Watched = false;
    unsigned long long Identity[4] = {};
};

struct NewList {
    void* Handle = nullptr; // a HANDLE, null while none is open
    std::wstring FinalPath; // the list it replaces
    std::wstring TempPath;  // the new list's name until it is complete
    // What the list it replaces was when looked up: its file, its size and
    // when it was last written; Found false for none.
    bool Found = false;
    unsigned long long Identity[4] = {};
};

// The run's log, appended to.
struct LogFile {
    void* Handle = nullptr; // a HANDLE, null while none is open
};

} // namespace windows

using InFile = windows::InFile;
using NewList = windows::NewList;
using LogFile = windows::LogFile;
