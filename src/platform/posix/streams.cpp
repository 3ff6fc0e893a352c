#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "arealist/io_failed.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

void HoldClosedStreams()
{
    // A standard stream started closed must not have its number taken by
    // a file of the run: warnings would then be written into the new
    // list. /dev/null, opened for reading, holds the number, and writes
    // to the stream still fail as they did.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) != fd)
            NoteIoFailure("open", "/dev/null", std::strerror(errno != 0 ? errno : EBADF));
    }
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

const char* WriteStream(Stream s, const char* Data, std::size_t Size)
{
    int error = WriteAll(s == Stream::Output ? 1 : 2, Data, Size);
    return error != 0 ? std::strerror(error) : nullptr;
}

const char* CloseOutputStream()
{
    // Nothing is buffered here; a file system that reports a delayed
    // write failure does so at the close.
    if (close(1) != 0 && errno != EINTR)
        return std::strerror(errno);
    return nullptr;
}

const char* ListTextOf(const char* Word)
{
    return Word;
}
