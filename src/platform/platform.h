// What the converter and the entry need from the system they run on: the
// two files of a conversion and the two standard streams. Each system has
// its own folder beside this file with these services and its start-up
// code, which calls RunQn2areas (app/run.h) with the command line as
// UTF-8 words.
#pragma once

#include <cstddef>

// The one source list of a run. Every failure is recorded in IoFailed.
// Opens an existing file for reading, or standard input when StandardInput
// is set; Name is what messages call it. A directory is refused.
bool OpenSourceFile(const char* Name, bool StandardInput);
// Reads up to Size bytes; returns how many, 0 at the end, -1 on failure.
long ReadSourceFile(char* Data, std::size_t Size);
void CloseSourceFile();

// The one new list of a run. It is written beside the list it replaces
// and only takes that list's name once it is complete, so that a failed or
// interrupted run leaves the old list exactly as it was.
// Refuses a read-only list before anything is created.
bool CreateTargetFile(const char* Name);
// Writes Size bytes; the system may go on writing them after it returns,
// so they must stay as they are until the next call of WriteTargetFile,
// CommitTargetFile or DiscardTargetFile.
bool WriteTargetFile(const char* Data, std::size_t Size);
// Makes the new list durable and puts it in place of the old one, with the
// old one's permissions and owner where the system has them.
bool CommitTargetFile();
// Removes what was written; the old list stays as it was.
void DiscardTargetFile();

// A command-line word as AREAS.BBS, a DOS text file, takes it: on Windows
// in the OEM code page that DOS text is written in, elsewhere as it stands.
// Null when the word holds characters that code page lacks.
const char* ListTextOf(const char* Word);

enum class Stream { Output, Error };

// Writes all of Data to the stream. Returns null, or the system's words
// for why it could not. Nothing is recorded: the caller decides.
const char* WriteStream(Stream s, const char* Data, std::size_t Size);
// The last step of standard output: anything the system still holds for
// it is pushed out. Returns null, or why it failed.
const char* CloseOutputStream();
