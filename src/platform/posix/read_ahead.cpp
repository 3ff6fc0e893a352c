#include "platform/posix/read_ahead.h"

#include <cerrno>
#include <functional>
#include <unistd.h>

namespace {

int ReadOnce(int Handle, char* Data, std::size_t Size, std::size_t& Got)
{
    for (;;) {
        ssize_t n = read(Handle, Data, Size);
        if (n >= 0) {
            Got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

// The reader thread: each block asked for, until told to stop.
void ReadAskedBlocks(int Handle, SourceReader& r)
{
    std::unique_lock<std::mutex> hold(r.Lock);
    for (;;) {
        r.Changed.wait(hold, [&] { return r.Into != nullptr || r.Stop; });
        if (r.Stop)
            return;
        char* into = r.Into;
        std::size_t got = 0;
        hold.unlock();
        int error = ReadOnce(Handle, into, r.Size, got);
        hold.lock();
        r.Into = nullptr;
        r.Read = into;
        r.Got = got;
        r.Error = error;
        r.Changed.notify_all();
    }
}

} // namespace

int ReadAhead(int Handle, SourceReader& r, char* Data, std::size_t Size, const char*& At, std::size_t& Got)
{
    Got = 0;
    At = Data;
    if (r.Ended)
        return 0;
    if (!r.Thread.joinable()) {
        if (int error = ReadOnce(Handle, Data, Size, Got))
            return error;
        // A list of one block, or a caller that reads no second one,
        // starts no thread.
        if (Got == Size && r.FirstDone) {
            r.Spare.reset(new char[Size]); // not cleared: every byte is read before it is used
            r.Given = Data;
            r.Size = Size;
            r.Into = r.Spare.get();
            r.Thread = std::thread(ReadAskedBlocks, Handle, std::ref(r));
        }
        r.Ended = Got == 0;
        r.FirstDone = true;
        return 0;
    }
    std::unique_lock<std::mutex> hold(r.Lock);
    r.Changed.wait(hold, [&] { return r.Read != nullptr; });
    char* read = r.Read;
    r.Read = nullptr;
    if (r.Error != 0)
        return r.Error;
    Got = r.Got;
    At = read;
    r.Ended = Got == 0;
    if (!r.Ended) {
        // The caller is done with the block it had: the next one goes there.
        r.Into = r.Given;
        r.Given = read;
        r.Changed.notify_all();
    }
    return 0;
}

void StopReadAhead(SourceReader& r)
{
    if (!r.Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(r.Lock);
        r.Stop = true;
        r.Changed.notify_all();
    }
    r.Thread.join();
}
