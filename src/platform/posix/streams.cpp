// The standard streams on POSIX systems, and the command line's words as
// list text.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/system_files.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

namespace {

// Set once, at start-up: a fact about how the process was started.
bool InputStartedClosed = false;

} // namespace

bool StandardInputClosed()
{
    return InputStartedClosed;
}

bool HoldClosedStreams()
{
    // A standard stream started closed must not have its number taken by
    // a file of the run: warnings would then be written into the new
    // list. /dev/null, opened for reading, holds the number, and writes
    // to the stream still fail as they did.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            if (open("/dev/null", O_RDONLY) != fd)
                return false;
            if (fd == 0)
                InputStartedClosed = true;
        }
    }
    return true;
}

int WriteAll(int Handle, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        ssize_t n = write(Handle, Data, Size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        Data += n;
        Size -= static_cast<std::size_t>(n);
    }
    return 0;
}

IoStatus WriteStream(Stream s, const char* Data, std::size_t Size)
{
    if (int error = WriteAll(s == Stream::Output ? 1 : 2, Data, Size))
        return IoFailure("write", std::strerror(error));
    return {};
}

IoStatus CloseOutputStream()
{
    // Nothing is buffered here; a file system that reports a delayed
    // write failure does so at the close.
    if (close(1) != 0 && errno != EINTR)
        return IoFailure("write", std::strerror(errno));
    return {};
}

unsigned ListCodePage()
{
    return 0;
}

const char* ListTextOf(char** Args, int Word)
{
    return Args[Word];
}

bool ShowsUtf8(Stream s)
{
    return isatty(s == Stream::Output ? 1 : 2) == 1;
}
