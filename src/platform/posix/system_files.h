// The file objects of the POSIX platform.
#pragma once

#include <string>
#include <sys/stat.h>


namespace posix {

struct InFile {
    int Handle = -1;
    // The list being replaced, read while the run goes on: what it was
    // when it was opened, which each read checks, so that an edit saved
    // meanwhile stops the run rather than mix two lists.
    bool Watched = false;
    struct stat Seen {};
};

struct NewList {
    int Handle = -1;
    std::string FinalPath;  // what the new list replaces: the name, or where a link of that name leads
    // The folder of FinalPath, opened once as it was looked up: every name
    // of the run's in it (the list, its backup, the temporary names) is
    // looked up there, so that a folder or link swapped during the run
    // can't lead it elsewhere.
    int Folder = -1;
    std::string Name;       // the list's name in Folder
    uid_t LinkOwner = static_cast<uid_t>(-1); // whose link led there, where another user's did: the owner it must have
    std::string TempPath;   // the new list's own name while it has one, in TempFolder
    int TempFolder = -1;    // Folder, or a preview's temporary folder while its name lasts
    bool Unnamed = false;   // made with O_TMPFILE: no name until it is complete
    bool Replaces = false;  // an old list is there
    struct stat Old {};     // its owner and permissions
    mode_t Mode = 0;        // permission bits the new list gets
    off_t Written = 0;      // bytes written so far
    off_t WritebackFrom = 0; // where the disk was last asked to start
    bool InTemporaryFolder = false; // a preview's, in TMPDIR: it moves beside the list where that fills

    NewList() = default;
    NewList(const NewList&) = delete;
    NewList& operator=(const NewList&) = delete;
    ~NewList(); // closes the folder, and with it the run's lock on it
};

// The run's log, appended to.
struct LogFile {
    int Handle = -1;
};

} // namespace posix

using InFile = posix::InFile;
using NewList = posix::NewList;
using LogFile = posix::LogFile;
