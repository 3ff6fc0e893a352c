#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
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

IoStatus OpenLog(LogFile& Log, const FileName& Name)
{
    // The list's rule for links: another user's is followed only to what
    // that user owns, so that a run as root appends to no file of root's
    // through a link the BBS's user made; the end of the chain is opened
    // without following a link put there since.
    std::string path = Name.Text;
    int error = 0;
    bool unsafe = false;
    uid_t owner = static_cast<uid_t>(-1);
    constexpr const char* UnsafeLink = "it is a symbolic link made by another user to a file they don't own";
    if (!ResolveLinks(path, error, unsafe, &owner))
        return IoFailure("open", unsafe ? UnsafeLink : std::strerror(error));
    // O_NONBLOCK: a FIFO without a reader fails at once, rather than wait.
    constexpr int Flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int handle = OpenRetrying(path.c_str(), Flags);
    // A missing log is made, but never through a link that leads nowhere.
    if (handle < 0 && errno == ENOENT && path == Name.Text)
        handle = OpenRetrying(path.c_str(), Flags | O_CREAT | O_EXCL, 0644);
    // ENXIO: a FIFO that no one reads.
    if (handle < 0)
        return IoFailure("open", errno == ENXIO ? "not a regular file" : std::strerror(errno));
    struct stat st;
    if (fstat(handle, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))
        || fcntl(handle, F_SETFL, O_APPEND) != 0) {
        close(handle);
        return IoFailure("open", "not a regular file");
    }
    // A folder on the way swapped since the links were followed: what was
    // opened must still be the file of the user whose link led there.
    if (owner != static_cast<uid_t>(-1) && !S_ISCHR(st.st_mode) && st.st_uid != owner) {
        close(handle);
        return IoFailure("open", UnsafeLink);
    }
    Log.Handle = handle;
    return {};
}

namespace {

// The folder a name is in, and its last part.
bool FolderOf(const char* Name, struct stat& Folder, std::string& Last)
{
    std::string name = Name;
    Last = name.substr(name.find_last_of('/') + 1);
    return stat(DirectoryOf(name).c_str(), &Folder) == 0;
}

} // namespace

IoStatus IsSameFile(const FileName& Name, const FileName& Other, bool& Same)
{
    Same = false;
    struct stat a, b;
    bool hasA = stat(Name.Text, &a) == 0, hasB = stat(Other.Text, &b) == 0;
    if (hasA || hasB) {
        // A device such as /dev/null takes anything, from anyone.
        Same = hasA && hasB && !S_ISCHR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        return {};
    }
    std::string lastA, lastB;
    if (FolderOf(Name.Text, a, lastA) && FolderOf(Other.Text, b, lastB))
        Same = a.st_dev == b.st_dev && a.st_ino == b.st_ino && lastA == lastB;
    return {};
}

std::size_t FullNameOf(const FileName& Name, char* Room, std::size_t Size)
{
    std::string_view name = Name.Text;
    std::size_t used = 0;
    if (name.empty() || name[0] != '/') {
        if (getcwd(Room, Size) == nullptr)
            return 0;
        used = std::strlen(Room);
        while (name.substr(0, 2) == "./")
            name.remove_prefix(2);
        if (used < Size && Room[used - 1] != '/')
            Room[used++] = '/';
    }
    if (name.size() > Size - used)
        return 0;
    std::memcpy(Room + used, name.data(), name.size());
    return used + name.size();
}

IoStatus IsStandardStream(const FileName& Name, bool Input, bool& Same)
{
    struct stat a, b;
    Same = stat(Name.Text, &a) == 0 && !S_ISCHR(a.st_mode) && fstat(Input ? 0 : 1, &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
    return {};
}

IoStatus WriteLog(LogFile& Log, const char* Data, std::size_t Size)
{
    int error = WriteAll(Log.Handle, Data, Size);
    return error != 0 ? IoFailure("write", std::strerror(error)) : IoStatus {};
}

IoStatus CloseLog(LogFile& Log)
{
    int handle = Log.Handle;
    Log.Handle = -1;
    return handle >= 0 && close(handle) != 0 && errno != EINTR ? IoFailure("write", std::strerror(errno)) : IoStatus {};
}

LocalTime Now()
{
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return { t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec };
}
