// A regular file's source is read a block ahead on a thread of its own,
// so that the system's copy of the next block overlaps the conversion of
// this one. The two blocks take turns: the caller's own and a spare one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

struct SourceReader {
    std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    std::unique_ptr<char[]> Spare;
    char* Given = nullptr;   // the block the caller has now
    char* Into = nullptr;    // where the thread is to read next; null when it has nothing to do
    std::size_t Size = 0;
    char* Read = nullptr;    // the block the thread read last, until it is taken
    std::size_t Got = 0;     // and what it got
    int Error = 0;
    bool Ended = false;      // the end was given to the caller
    bool FirstDone = false;  // a first block was read
    bool Stop = false;
};

// Reads the next block of at most Size bytes from Handle: the first two
// into Data; once a second whole block came, every later one is read
// ahead. At is set
// to where the block stands, valid until the next call. Returns 0 or the
// errno of the read.
int ReadAhead(int Handle, SourceReader& r, char* Data, std::size_t Size, const char*& At, std::size_t& Got);

// Ends the thread, if one was started, once its read in progress is done.
void StopReadAhead(SourceReader& r);
