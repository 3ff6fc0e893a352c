// The sizes and switches of Windows.
#pragma once

#include "limits/hosted.h"

// The console's lines end in CR LF.
constexpr bool ConsoleCr = true;
// Tools answer "/?" with their help.
constexpr bool AnswersSlashQuestion = true;
// Squish here reads its list in text mode: a CR LF is a line end.
constexpr bool SquishHereKeepsCr = false;
// The command prompt quotes: a command line's word may hold spaces.
constexpr bool ShellQuotes = true;
// A file may have more names than one (hard links).
constexpr bool HasHardLinks = true;
// One run at a time replaces a list of a folder, by a lock on the folder.
constexpr bool LocksListFolders = false;
// Which file a redirected standard stream is can be told.
constexpr bool KnowsStandardStreams = true;
