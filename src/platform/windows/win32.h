// Services of the Windows platform shared by its files, streams and
// start-up. The run holds every name as UTF-8; the system takes UTF-16.
#pragma once

#include <string>

#include "platform/platform.h"

// Keeps the command line as the system gave it and as UTF-8 words for the
// run (start.cpp). Args then points at the UTF-8 words.
void TakeCommandLine(int ArgCount, wchar_t** WideArgs, char**& Args);

// The UTF-16 form of a name the run holds: the very word of the command
// line where the name came from one, so that a name no UTF-8 can carry
// still opens; converted otherwise. A name whose full path is too long for
// the old MAX_PATH limit is made absolute in the \\?\ form, which has no
// such limit.
std::wstring SystemName(const FileName& Name);

// UTF-8 from UTF-16, and back.
std::string Utf8(const wchar_t* Wide, int Length = -1);
std::wstring Wide(const char* Utf8Text, int Length = -1);

// A failure of What for a Windows error code, in the C library's words
// where it has plain ones (files.cpp).
IoStatus FailWindows(const char* What, unsigned long Error);

// Puts both standard streams in binary mode (streams.cpp).
void PrepareStreams();

// Removes the temporary list when the console stops the run: Ctrl-C,
// Ctrl-Break, a closed console window, log-off or shut-down (files.cpp).
void CatchConsoleStops();
// Removes the temporary list, if there is one, before the run ends at
// once: a preview whose pipe was closed (files.cpp).
void RemoveTemporaryList();
// Whether the new list has taken the old one's place (files.cpp).
bool ListWasReplaced();
