// The file objects of the POSIX platform.
#pragma once

#define QN2AREAS_SYSTEM_FILES 1

#include <string>
#include <sys/stat.h>

#include "platform/posix/read_ahead.h"
#include "platform/posix/write_behind.h"

namespace posix {

struct SourceFile {
    int Handle = -1;
    // A regular file of several blocks, which never keeps a read waiting:
    // it is read ahead. A list of a block or two starts no thread.
    bool ReadsAhead = false;
    SourceReader Reader;
};

struct NewList {
    int Handle = -1;
    std::string FinalPath;  // what the new list replaces: the name, or where a link of that name leads
    std::string TempPath;   // the new list's own name while it has one
    bool Unnamed = false;   // made with O_TMPFILE: no name until it is complete
    bool Replaces = false;  // an old list is there
    struct stat Old {};     // its owner and permissions
    mode_t Mode = 0;        // permission bits the new list gets
    ListWriter Writer;      // writes one block while the next is converted
};

} // namespace posix

using SourceFile = posix::SourceFile;
using NewList = posix::NewList;
