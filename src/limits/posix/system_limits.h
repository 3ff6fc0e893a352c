// The sizes and switches of Linux and the other POSIX systems.
#pragma once

#include "limits/hosted.h"

// The console's lines end in LF alone.
constexpr bool ConsoleCr = false;
// Tools answer --help, not "/?".
constexpr bool AnswersSlashQuestion = false;
// Squish here runs in binary mode, and reads the CR of CR LF as a word.
constexpr bool SquishHereKeepsCr = true;
// The shell quotes: a command line's word may hold spaces.
constexpr bool ShellQuotes = true;
// A file may have more names than one (hard links).
constexpr bool HasHardLinks = true;
// One run at a time replaces a list of a folder, by a lock on the folder.
constexpr bool LocksListFolders = true;
// Which file a redirected standard stream is can be told.
constexpr bool KnowsStandardStreams = true;
