// The file objects of the POSIX platform.
#pragma once

#include <string>
#include <sys/stat.h>


namespace posix {

struct InFile {
    int Handle = -1;
};

struct NewList {
    int Handle = -1;
    std::string FinalPath;  // what the new list replaces: the name, or where a link of that name leads
    std::string TempPath;   // the new list's own name while it has one
    bool Unnamed = false;   // made with O_TMPFILE: no name until it is complete
    bool Replaces = false;  // an old list is there
    struct stat Old {};     // its owner and permissions
    mode_t Mode = 0;        // permission bits the new list gets
    off_t Written = 0;      // bytes written so far
    off_t WritebackFrom = 0; // where the disk was last asked to start
    bool InTemporaryFolder = false; // a preview's, in TMPDIR: it moves beside the list where that fills
};

// The run's log, appended to.
struct LogFile {
    int Handle = -1;
};

} // namespace posix

using InFile = posix::InFile;
using NewList = posix::NewList;
using LogFile = posix::LogFile;
