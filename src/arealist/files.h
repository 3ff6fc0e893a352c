// The file services the conversion needs, with every failure recorded in
// IoFailed. This is the only platform-specific part of the converter.
#pragma once

#include <cstddef>
#include <string>

struct SourceFile {
    int Handle = -1;
    const char* Name = "";
};

// Opens an existing file for reading; a directory is refused.
bool OpenSourceFile(SourceFile& f, const char* Name);
// Reads up to Size bytes; returns how many, 0 at the end, -1 on failure.
long ReadSourceFile(SourceFile& f, char* Data, std::size_t Size);
void CloseSourceFile(SourceFile& f);

// A new AREAS.BBS is written to a temporary file beside the one it
// replaces and only takes its name once it is complete, so that a failed
// run leaves the old list exactly as it was.
struct TargetFile {
    int Handle = -1;
    const char* Name = "";  // the name the user knows it by
    std::string FinalPath;  // what the new list replaces: Name, or where a link named Name leads
    std::string TempPath;
    unsigned Mode = 0;      // permission bits the new list gets
};

// Creates the temporary file for the list to be called Name.
bool CreateTargetFile(TargetFile& f, const char* Name);
bool WriteTargetFile(TargetFile& f, const char* Data, std::size_t Size);
// Syncs and closes the temporary file and renames it over the final path.
bool CommitTargetFile(TargetFile& f);
// Closes and removes the temporary file; the old list stays as it was.
void DiscardTargetFile(TargetFile& f);
