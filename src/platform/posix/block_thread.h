// A thread that makes one block's system call while the conversion goes
// on with another: the source is read ahead and the new list written
// behind, so that the system's copying overlaps the conversion's work.
#pragma once

#include <condition_variable>
#include <functional>
#include <cstddef>
#include <mutex>
#include <thread>

struct BlockThread {
    // The call made for each block handed over: returns 0 or an errno, and
    // sets Done to how many bytes it read or wrote.
    int (*Work)(BlockThread& t, char* Data, std::size_t Size, std::size_t& Done) = nullptr;
    int Handle = -1;

    std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    char* Data = nullptr; // the block handed over, until its call is made
    std::size_t Size = 0;
    bool Busy = false;
    bool Stop = false;
    int Error = 0;         // of the last block's call
    std::size_t Done = 0;  // of the last block's call
    long long Total = 0;   // bytes done so far, for the work's own use
    long long Mark = 0;
};

// Starts the thread; Total and Mark stay as they are.
void StartBlockThread(BlockThread& t, int Handle);

// Hands over a block; the caller leaves it alone until WaitForBlock.
void HandOver(BlockThread& t, char* Data, std::size_t Size);

// Waits for the block handed over last, if any; returns its call's errno
// or 0, and sets Done to what it did.
int WaitForBlock(BlockThread& t, std::size_t& Done);

// Waits for the last block and ends the thread.
void StopBlockThread(BlockThread& t);
