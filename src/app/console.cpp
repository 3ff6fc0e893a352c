#include "app/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "arealist/io_failed.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr const char* StdoutName = "standard output";
constexpr const char* StderrName = "standard error";

void FailStream(const char* Name)
{
    // Some C libraries leave errno unset for a failed stream write.
    NoteIoFailure("write", Name, std::strerror(errno != 0 ? errno : EIO));
}

bool WriteError(std::string_view Message)
{
    std::string line = "qn2areas: ";
    line += Message;
    line += "\r\n";
    errno = 0;
    return std::fwrite(line.data(), 1, line.size(), stderr) == line.size() && std::fflush(stderr) == 0;
}

} // namespace

void PrepareConsole()
{
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#else
    // A standard stream started closed must not have its number taken by
    // a file of the run: warnings would then be written into the new
    // list. /dev/null, opened for reading, holds the number, and writes
    // to the stream still fail as they did.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) != fd)
            NoteIoFailure("open", "/dev/null", std::strerror(errno != 0 ? errno : EBADF));
    }
#endif
}

void WriteConsole(std::string_view Text)
{
    if (IoFailed.Set)
        return;
    errno = 0;
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size())
        FailStream(StdoutName);
}

void FlushConsole()
{
    if (IoFailed.Set)
        return;
    errno = 0;
    if (std::fflush(stdout) != 0)
        FailStream(StdoutName);
}

void CloseConsole()
{
    FlushConsole();
    errno = 0;
    if (std::fclose(stdout) != 0 && !IoFailed.Set)
        FailStream(StdoutName);
}

void WriteWarning(std::string_view Message)
{
    if (IoFailed.Set)
        return;
    if (!WriteError(Message))
        FailStream(StderrName);
}

void ReportFailure()
{
    // Where standard error itself failed, there is nowhere left to say so;
    // the exit status still tells.
    WriteError(DescribeIoFailure(IoFailed));
}
