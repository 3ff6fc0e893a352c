// The new list is written on a thread of its own, so that the system's
// work of writing one block overlaps the conversion of the next; and the
// disk is asked to start on every few MiB at once, so that the sync at the
// end finds little left to do.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

struct ListWriter {
    int Handle = -1;
    long long Written = 0;       // bytes written so far
    long long WritebackFrom = 0; // where the disk was last asked to start

    std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    const char* Data = nullptr; // the block handed over, until it is written
    std::size_t Size = 0;
    bool Stop = false;
    int Error = 0; // of the last block handed over
};

// Writes the first block at once; hands every later one to the writer
// thread, started then, once the block before it is written: the caller
// leaves Data as it is until its next call. Returns 0, or the errno of
// this block or of the one before it.
int WriteBehind(ListWriter& w, const char* Data, std::size_t Size);

// Waits until all that was handed over is written, and ends the thread.
// Returns 0, or the errno of the last block that could not be written.
int FinishWriteBehind(ListWriter& w);
