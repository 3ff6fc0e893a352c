// Putting a complete new list in place of the old one on DOS, which can't
// rename over an existing file: the old list steps aside under a backup
// name, the new one takes its name, and the backup goes. A failure in the
// middle puts the old list back. The file services come in as functions,
// so that every failure path can be tried on any system.
#pragma once

#include <cstddef>

// DOS's error code for a file of the name asked for that exists already.
constexpr int ErrorFileExists = 0x50;

struct ListFileServices {
    // Each returns 0, or the DOS error code.
    int (*Rename)(const char* From, const char* To);
    int (*Delete)(const char* Name);
    // True when a file or directory of that name exists.
    bool (*Exists)(const char* Name);
    // Writes a fresh 8.3 name for attempt number Attempt into Room (13 bytes).
    void (*FreshName)(unsigned Attempt, const char* Extension, char* Room);
};

// The length of Name's folder part ("F:\\BBS\\" of "F:\\BBS\\AREAS.BBS"), the
// place of a temporary name that is to take Name's: DOS renames a file
// only within its drive.
std::size_t FolderPartOf(const char* Name);

// What ReplaceList did, for the caller to report.
struct ListReplacement {
    int Error = 0;                // 0 when the new list is in place
    bool OldListRestored = false; // a failure after the old list stepped aside
    char BackupName[80] = {};     // set while the backup exists: in Final's folder
};

// Renames the closed file Temporary to Final, keeping Final as it was on
// any failure. The backup is deleted when the new list is in place; a
// backup that can't be deleted is left, and named in BackupName. With
// KeepAs, the old list steps aside under that name instead, replacing a
// file of that name, and stays there.
ListReplacement ReplaceList(const ListFileServices& Files, const char* Temporary, const char* Final,
    const char* KeepAs = nullptr);
