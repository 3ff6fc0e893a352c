// The file objects of the DOS platform.
#pragma once

#include <cstdint>

namespace dos {

struct InFile {
    std::uint16_t Handle = 0;
    bool Open = false;
};

struct NewList {
    const char* FinalName = "";
    std::uint16_t Handle = 0;
    bool Open = false;
    char TempName[80] = {}; // set while the temporary file exists: 8.3, or a preview's in %TEMP%
};

// The run's log, appended to.
struct LogFile {
    std::uint16_t Handle = 0;
    bool Open = false;
};

} // namespace dos

using InFile = dos::InFile;
using NewList = dos::NewList;
using LogFile = dos::LogFile;
