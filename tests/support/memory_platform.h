// The system interface over memory, for trying the run on this machine
// with failures where the real systems seldom give them: the source is a
// string, the new list and the streams are strings, and any write can be
// made to fail.
#pragma once

#include <string>
#include <vector>

struct MemoryPlatform {
    std::string Source;       // what the source (and standard input) holds
    std::string OldList;      // AREAS.BBS before the run
    std::size_t OldListBytesRead = 0; // of it, in every reading
    std::string List;         // AREAS.BBS after the run
    std::string NewList;      // what was written to the new list so far
    std::string Stdout, Stderr;
    std::vector<std::string> StderrWrites; // each write to standard error, as it came
    int ListWrites = 0;       // writes to the new list so far
    std::size_t BytesThatMayBeDropped = 0; // of them, written while they were the old list's
    int FailListWrite = 0;    // the n-th write to the new list fails (1 for the first), 0 for none
    int StderrCount = 0;
    int FailStderrWrite = 0;  // likewise for standard error
    bool FailCommit = false;
    bool FailDiscard = false; // the new list's temporary name can't be removed
    bool StderrIsTerminal = false;
    bool FailRead = false;    // the second read of the source fails
    int FailOldOpen = 0;      // the n-th opening of the old list fails (1 for the first), 0 for none
    int OldOpens = 0;
    bool FailOldReadAt = false; // every read of the old list by offset fails
    bool Committed = false;
    bool Discarded = false;
    bool NewListOpen = false; // created and neither committed nor discarded
};

// The one the platform functions work on while a test runs.
extern MemoryPlatform Memory;
