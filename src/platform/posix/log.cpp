// The run's log on POSIX systems: opened by the list's rule for links,
// appended to, closed with its last write checked.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system_files.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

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
