/*
 * Reads the source through a file descriptor and builds the new list in a temporary file that is
 * renamed into place. CreateTargetFile settles the final path and the mode before the temporary
 * file exists; CommitTargetFile applies the mode, syncs and renames. Handle and TempPath tell what
 * is still left to undo, so each step resets them as soon as they no longer apply, and
 * DiscardTargetFile can follow a failed step.
 */
#include "arealist/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arealist/io_failed.h"

namespace {

bool Fail(const char* What, const char* Name, int Error)
{
    return NoteIoFailure(What, Name, std::strerror(Error));
}

std::string DirectoryOf(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows symbolic links from path to the file they lead to, which need not
// exist yet. Replacing that file, not the link, keeps the link working.
bool ResolveLinks(std::string& path, int& error)
{
    // The limit ends a cycle of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            error = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n < 0) {
            error = errno;
            return false;
        }
        // readlink cuts a long target without an error, so a full buffer may hold only part of it.
        if (static_cast<std::size_t>(n) == sizeof target) {
            error = ENAMETOOLONG;
            return false;
        }
        std::string next(target, static_cast<std::size_t>(n));
        // A relative target counts from the link's own directory: "lists/a" leading to "b" becomes
        // "lists/b".
        if (next[0] != '/' && path.find('/') != std::string::npos)
            next.insert(0, DirectoryOf(path) + '/');
        path = next;
    }
    error = ELOOP;
    return false;
}

mode_t NewFileMode()
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool OpenSourceFile(SourceFile& f, const char* Name)
{
    f.Name = Name;
    f.Handle = open(Name, O_RDONLY | O_CLOEXEC);
    if (f.Handle < 0)
        return Fail("open", Name, errno);
    struct stat st;
    if (fstat(f.Handle, &st) != 0) {
        Fail("open", Name, errno);
        CloseSourceFile(f);
        return false;
    }
    // Opening a directory for reading succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) {
        Fail("open", Name, EISDIR);
        CloseSourceFile(f);
        return false;
    }
    return true;
}

long ReadSourceFile(SourceFile& f, char* Data, std::size_t Size)
{
    for (;;) {
        ssize_t n = read(f.Handle, Data, Size);
        if (n >= 0)
            return static_cast<long>(n);
        // A read interrupted by a signal before it got any data is simply tried again.
        if (errno != EINTR) {
            Fail("read", f.Name, errno);
            return -1;
        }
    }
}

void CloseSourceFile(SourceFile& f)
{
    // Nothing was written to it, so a failed close loses nothing.
    if (f.Handle >= 0)
        close(f.Handle);
    f.Handle = -1;
}

bool CreateTargetFile(TargetFile& f, const char* Name)
{
    f.Name = Name;
    f.FinalPath = Name;
    int error = 0;
    if (!ResolveLinks(f.FinalPath, error))
        return Fail("create", Name, error);

    struct stat st;
    if (stat(f.FinalPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail("create", Name, EISDIR);
        // A list that is replaced passes its permission bits on to the new one.
        f.Mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        f.Mode = NewFileMode();
    } else {
        return Fail("create", Name, errno);
    }

    // mkstemp makes a new name that no existing file or link can take.
    std::string::size_type slash = f.FinalPath.rfind('/');
    // The same directory means the same file system, which rename needs: "lists/AREAS.BBS" gives
    // "lists/.AREAS.BBS.XXXXXX".
    f.TempPath = f.FinalPath.substr(0, slash == std::string::npos ? 0 : slash + 1);
    f.TempPath += '.';
    f.TempPath += f.FinalPath.substr(slash == std::string::npos ? 0 : slash + 1);
    f.TempPath += ".XXXXXX";
    f.Handle = mkstemp(f.TempPath.data());
    if (f.Handle < 0) {
        // No file was made, so DiscardTargetFile must find no name to remove.
        f.TempPath.clear();
        return Fail("create", Name, errno);
    }
    return true;
}

bool WriteTargetFile(TargetFile& f, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        ssize_t n = write(f.Handle, Data, Size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("write", f.Name, errno);
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        Data += n;
        Size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CommitTargetFile(TargetFile& f)
{
    // mkstemp gives access to the owner alone, so the intended mode is set here.
    if (fchmod(f.Handle, f.Mode) != 0)
        return Fail("write", f.Name, errno);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete list.
    if (fsync(f.Handle) != 0)
        return Fail("write", f.Name, errno);
    int handle = f.Handle;
    // Cleared before the close, so that after a failed one DiscardTargetFile does not close the
    // same descriptor again.
    f.Handle = -1;
    if (close(handle) != 0)
        return Fail("write", f.Name, errno);
    if (rename(f.TempPath.c_str(), f.FinalPath.c_str()) != 0)
        return Fail("replace", f.Name, errno);
    // The temporary name is gone after the rename; a later discard then has nothing to unlink.
    f.TempPath.clear();

    // Make the new name itself durable. The list is complete and in place
    // by now, so a directory that can't be synced is no failure of the run.
    int dir = open(DirectoryOf(f.FinalPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void DiscardTargetFile(TargetFile& f)
{
    if (f.Handle >= 0)
        close(f.Handle);
    f.Handle = -1;
    if (!f.TempPath.empty())
        unlink(f.TempPath.c_str());
    f.TempPath.clear();
}
