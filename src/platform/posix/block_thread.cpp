/*
 * Runs one block's call at a time on a second thread, both sides sharing one lock and one
 * condition variable. HandOver sets Data and Busy; MakeCalls runs Work on the block, stores the
 * result and clears both, which lets WaitForBlock return.
 */
#include "platform/posix/block_thread.h"

namespace {

void MakeCalls(BlockThread& t)
{
    std::unique_lock<std::mutex> hold(t.Lock);
    for (;;) {
        t.Changed.wait(hold, [&] { return t.Data != nullptr || t.Stop; });
        if (t.Data == nullptr)
            return;
        char* data = t.Data;
        std::size_t size = t.Size;
        hold.unlock();
        std::size_t done = 0;
        int error = t.Work(t, data, size, done);
        hold.lock();
        t.Error = error;
        t.Done = done;
        t.Total += static_cast<long long>(done);
        // A block handed over during the call would be lost here, so WaitForBlock must come
        // between two HandOvers.
        t.Data = nullptr;
        t.Busy = false;
        t.Changed.notify_all();
    }
}

} // namespace

void StartBlockThread(BlockThread& t, int Handle)
{
    t.Handle = Handle;
    t.Data = nullptr;
    t.Busy = t.Stop = false;
    t.Error = 0;
    t.Done = 0;
    t.Thread = std::thread(MakeCalls, std::ref(t));
}

// Data must not be null: the thread would sleep on with Busy set, and WaitForBlock would never
// return.
void HandOver(BlockThread& t, char* Data, std::size_t Size)
{
    std::lock_guard<std::mutex> hold(t.Lock);
    t.Data = Data;
    t.Size = Size;
    t.Busy = true;
    t.Changed.notify_all();
}

int WaitForBlock(BlockThread& t, std::size_t& Done)
{
    std::unique_lock<std::mutex> hold(t.Lock);
    t.Changed.wait(hold, [&] { return !t.Busy; });
    Done = t.Done;
    return t.Error;
}

void StopBlockThread(BlockThread& t)
{
    // Never started, or already joined: a second call does nothing.
    if (!t.Thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> hold(t.Lock);
        t.Changed.wait(hold, [&] { return !t.Busy; });
        t.Stop = true;
        t.Changed.notify_all();
    }
    t.Thread.join();
}
