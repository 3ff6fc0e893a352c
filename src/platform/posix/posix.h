// Start-up services of the POSIX platform, called by its main().
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Holds the numbers of standard streams that started closed; false when
// that could not be done (streams.cpp).
bool HoldClosedStreams();
// True when standard input started closed (streams.cpp).
bool StandardInputClosed();

// Writes all of Data to the open file Handle; returns 0 or the errno
// (streams.cpp).
int WriteAll(int Handle, const char* Data, std::size_t Size);

// Whether the new list has taken the old one's place (files.cpp).
bool ListWasReplaced();

// Makes every catchable signal that would end the run remove a named
// temporary list first (files.cpp).
void CatchInterrupts();

// open(2), again where a signal interrupted it; close(2) is not retried,
// since Linux has closed the file then, and its EINTR is no failure
// (files.cpp).
int OpenRetrying(const char* Path, int Flags, unsigned Mode = 0);
// openat(2) so, of Path in the folder of handle Folder (files.cpp).
int OpenInRetrying(int Folder, const char* Path, int Flags, unsigned Mode = 0);

// The folder a path names a file in: "." for a bare name (files.cpp).
std::string DirectoryOf(const std::string& Path);

// Follows symbolic links from path to the file they lead to, which need
// not exist yet; Unsafe is set for another user's link that may not be
// followed (to what that user does not own), and false returned; false
// with error for a failure. EndOwner, where given, is set to the owner of
// the last link of another user's that was followed, whose own the file
// at the end must be when it is opened, else to -1 (files.cpp).
bool ResolveLinks(std::string& path, int& error, bool& Unsafe, uid_t* EndOwner = nullptr);
