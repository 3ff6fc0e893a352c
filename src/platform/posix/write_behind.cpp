/*
 * Passes blocks in order through a single slot: the caller's thread fills it, the writer thread
 * empties it, and a null Data marks it free. Lock guards the slot, Stop and Error; Written needs
 * no lock, as the caller reads it only before the thread starts. FinishWriteBehind must follow,
 * since destroying a joinable std::thread ends the program.
 */
#include "platform/posix/write_behind.h"

#include <fcntl.h>
#include <functional>

#include "platform/posix/posix.h"

namespace {

constexpr long long WritebackChunk = 2ll << 20;

int WriteBlock(ListWriter& w, const char* Data, std::size_t Size)
{
    if (int error = WriteAll(w.Handle, Data, Size))
        return error;
    w.Written += static_cast<long long>(Size);
#if defined(__linux__)
    // Only a hint: a system or file system without it loses nothing.
    if (w.Written - w.WritebackFrom >= WritebackChunk) {
        sync_file_range(w.Handle, w.WritebackFrom, w.Written - w.WritebackFrom, SYNC_FILE_RANGE_WRITE);
        w.WritebackFrom = w.Written;
    }
#endif
    return 0;
}

// The writer thread: each block handed over, until told to stop.
void WriteHandedBlocks(ListWriter& w)
{
    std::unique_lock<std::mutex> hold(w.Lock);
    for (;;) {
        w.Changed.wait(hold, [&] { return w.Data != nullptr || w.Stop; });
        // Data is tested before Stop, so a block in the slot is written first.
        if (w.Data == nullptr)
            return;
        const char* data = w.Data;
        std::size_t size = w.Size;
        hold.unlock();
        int error = WriteBlock(w, data, size);
        hold.lock();
        w.Error = error;
        // Cleared only after the write, as the caller may then reuse the buffer.
        w.Data = nullptr;
        w.Changed.notify_all();
    }
}

} // namespace

int WriteBehind(ListWriter& w, const char* Data, std::size_t Size)
{
    if (!w.Thread.joinable()) {
        // Most lists fit in one block: that one starts no thread.
        if (w.Written == 0)
            return WriteBlock(w, Data, Size);
        w.Thread = std::thread(WriteHandedBlocks, std::ref(w));
    }
    std::unique_lock<std::mutex> hold(w.Lock);
    w.Changed.wait(hold, [&] { return w.Data == nullptr; });
    // After a failure nothing more is handed over, so Error stays and later calls return it too.
    if (w.Error != 0)
        return w.Error;
    w.Data = Data;
    w.Size = Size;
    w.Changed.notify_all();
    return 0;
}

int FinishWriteBehind(ListWriter& w)
{
    if (!w.Thread.joinable())
        return 0;
    {
        std::unique_lock<std::mutex> hold(w.Lock);
        w.Changed.wait(hold, [&] { return w.Data == nullptr; });
        w.Stop = true;
        w.Changed.notify_all();
    }
    w.Thread.join();
    // Read without Lock: the join has ended the only other user.
    return w.Error;
}
