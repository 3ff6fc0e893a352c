#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arealist/io_failed.h"
#include "platform/posix/posix.h"
#include "platform/posix/write_behind.h"

namespace {

struct Source {
    int Handle = -1;
    const char* Name = "";
} source;

struct Target {
    int Handle = -1;
    const char* Name = "";  // the name the user knows it by
    std::string FinalPath;  // what the new list replaces: Name, or where a link named Name leads
    std::string TempPath;   // the new list's own name while it has one
    bool Unnamed = false;   // made with O_TMPFILE: no name until it is complete
    bool Replaces = false;  // an old list is there
    struct stat Old {};     // its owner and permissions
    mode_t Mode = 0;        // permission bits the new list gets
    ListWriter Writer;      // writes one block while the next is converted
} target;

// The name the signal handler removes: set only while the temporary file
// has that name and the string behind it stays as it is.
const char* volatile NameToRemove = nullptr;

constexpr int InterruptSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE };

extern "C" void RemoveTemporaryAndDie(int Signal)
{
    // Only async-signal-safe calls here. The action is back to the default
    // (SA_RESETHAND), so the signal raised again ends the run once this
    // handler returns, and whoever started it sees the signal.
    if (const char* name = NameToRemove)
        unlink(name);
    raise(Signal);
}

// The signals are held while a name is made, given or taken away, so that
// the handler always finds NameToRemove as the file system has it.
sigset_t HoldInterrupts()
{
    sigset_t hold, was;
    sigemptyset(&hold);
    for (int s : InterruptSignals)
        sigaddset(&hold, s);
    sigprocmask(SIG_BLOCK, &hold, &was);
    return was;
}

void ReleaseInterrupts(const sigset_t& was)
{
    sigprocmask(SIG_SETMASK, &was, nullptr);
}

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
        char link[PATH_MAX];
        ssize_t n = readlink(path.c_str(), link, sizeof link);
        if (n < 0) {
            error = errno;
            return false;
        }
        if (static_cast<std::size_t>(n) == sizeof link) {
            error = ENAMETOOLONG;
            return false;
        }
        std::string next(link, static_cast<std::size_t>(n));
        if (next[0] != '/' && path.find('/') != std::string::npos)
            next.insert(0, DirectoryOf(path) + '/');
        path = next;
    }
    error = ELOOP;
    return false;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// ".AREAS.BBS." beside the final path: the start of every temporary name.
std::string TemporaryPrefix(const std::string& final)
{
    std::string::size_type slash = final.rfind('/');
    std::string::size_type base = slash == std::string::npos ? 0 : slash + 1;
    return final.substr(0, base) + '.' + final.substr(base) + '.';
}

// A new list with no name at all, in the directory it will live in: a run
// killed by any means, even SIGKILL or a power cut, leaves nothing behind.
// Returns false, with errno set, where the system or the file system can't
// make one, or could not give it a name later.
bool CreateUnnamed(Target& f)
{
#if defined(O_TMPFILE) && !defined(QN2AREAS_NAMED_TEMPORARY)
    f.Handle = open(DirectoryOf(f.FinalPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (f.Handle < 0)
        return false;
    // Without privileges the file is named through /proc; without /proc
    // it could never be named, so a named temporary file serves instead.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", f.Handle);
    struct stat st;
    if (geteuid() != 0 && stat(self, &st) != 0) {
        close(f.Handle);
        f.Handle = -1;
        errno = EOPNOTSUPP;
        return false;
    }
    f.Unnamed = true;
    return true;
#else
    (void)f;
    errno = EOPNOTSUPP;
    return false;
#endif
}

// A file system that can't make an unnamed file says so in one of these.
bool UnnamedNotSupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives the unnamed new list a fresh temporary name beside the final path.
bool NameUnnamed(Target& f, int& error)
{
    std::string prefix = TemporaryPrefix(f.FinalPath);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", f.Handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != sizeof random) {
            error = errno;
            return false;
        }
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", random[0], random[1], random[2],
            random[3], random[4], random[5]);
        f.TempPath = prefix + suffix;
        // A link never replaces an existing name, so nothing can be there
        // before us.
        if (linkat(f.Handle, "", AT_FDCWD, f.TempPath.c_str(), AT_EMPTY_PATH) == 0
            || linkat(AT_FDCWD, self, AT_FDCWD, f.TempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            NameToRemove = f.TempPath.c_str();
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = errno;
    f.TempPath.clear();
    return false;
}

bool CreateNamed(Target& f)
{
    // mkstemp makes a new name that no existing file or link can take.
    f.TempPath = TemporaryPrefix(f.FinalPath) + "XXXXXX";
    sigset_t was = HoldInterrupts();
    f.Handle = mkstemp(f.TempPath.data());
    int error = errno;
    if (f.Handle >= 0)
        NameToRemove = f.TempPath.c_str();
    ReleaseInterrupts(was);
    if (f.Handle < 0) {
        f.TempPath.clear();
        return Fail("create", f.Name, error);
    }
    return true;
}

// Takes the temporary name away again, if it has one. Call with the
// interrupts held.
void RemoveTemporaryName(Target& f)
{
    if (!f.TempPath.empty())
        unlink(f.TempPath.c_str());
    NameToRemove = nullptr;
    f.TempPath.clear();
}

} // namespace

void CatchInterrupts()
{
    for (int s : InterruptSignals) {
        struct sigaction was {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = RemoveTemporaryAndDie;
        sigfillset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND;
        sigaction(s, &act, nullptr);
    }
}

bool OpenSourceFile(const char* Name, bool StandardInput)
{
    source.Name = Name;
    source.Handle = StandardInput ? dup(0) : open(Name, O_RDONLY | O_CLOEXEC);
    if (source.Handle < 0)
        return Fail("open", Name, errno);
    struct stat st;
    if (fstat(source.Handle, &st) != 0) {
        Fail("open", Name, errno);
        CloseSourceFile();
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        Fail("open", Name, EISDIR);
        CloseSourceFile();
        return false;
    }
    posix_fadvise(source.Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

long ReadSourceFile(char* Data, std::size_t Size)
{
    for (;;) {
        ssize_t n = read(source.Handle, Data, Size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            Fail("read", source.Name, errno);
            return -1;
        }
    }
}

void CloseSourceFile()
{
    // Nothing was written to it, so a failed close loses nothing.
    if (source.Handle >= 0)
        close(source.Handle);
    source.Handle = -1;
}

bool CreateTargetFile(const char* Name)
{
    Target& f = target;
    f.Name = Name;
    f.FinalPath = Name;
    int error = 0;
    if (!ResolveLinks(f.FinalPath, error))
        return Fail("create", Name, error);

    if (stat(f.FinalPath.c_str(), &f.Old) == 0) {
        if (S_ISDIR(f.Old.st_mode))
            return Fail("create", Name, EISDIR);
        // A list nobody may write, or this user may not, is one to leave
        // alone, as DOS and Windows do.
        if ((f.Old.st_mode & 0222) == 0)
            return Fail("replace", Name, EACCES);
        if (access(f.FinalPath.c_str(), W_OK) != 0)
            return Fail("replace", Name, errno);
        f.Replaces = true;
        f.Mode = f.Old.st_mode & 07777;
    } else if (errno == ENOENT) {
        f.Mode = NewFileMode();
    } else {
        return Fail("create", Name, errno);
    }

    if (!CreateUnnamed(f)) {
        if (!UnnamedNotSupported(errno))
            return Fail("create", Name, errno);
        if (!CreateNamed(f))
            return false;
    }
    f.Writer.Handle = f.Handle;
    return true;
}

bool WriteTargetFile(const char* Data, std::size_t Size)
{
    if (int error = WriteBehind(target.Writer, Data, Size))
        return Fail("write", target.Name, error);
    return true;
}

bool CommitTargetFile()
{
    Target& f = target;
    if (int error = FinishWriteBehind(f.Writer))
        return Fail("write", f.Name, error);
    // The old list's owner and group first: a change of owner clears the
    // set-user and set-group bits, which fchmod then puts back. A user who
    // may not give the file away keeps at least the group where allowed.
    if (f.Replaces && fchown(f.Handle, f.Old.st_uid, f.Old.st_gid) != 0)
        if (fchown(f.Handle, static_cast<uid_t>(-1), f.Old.st_gid) != 0) {
            // The list is then this user's; that is no failure of the run.
        }
    if (fchmod(f.Handle, f.Mode) != 0)
        return Fail("write", f.Name, errno);
    if (fsync(f.Handle) != 0)
        return Fail("write", f.Name, errno);

    sigset_t was = HoldInterrupts();
    int error = 0;
    const char* what = "write";
    if (f.Unnamed && !NameUnnamed(f, error)) {
        what = "create";
    } else {
        int handle = f.Handle;
        f.Handle = -1;
        if (close(handle) != 0) {
            error = errno;
        } else if (rename(f.TempPath.c_str(), f.FinalPath.c_str()) != 0) {
            error = errno;
            what = "replace";
        } else {
            NameToRemove = nullptr;
            f.TempPath.clear();
        }
    }
    if (error != 0)
        RemoveTemporaryName(f);
    ReleaseInterrupts(was);
    if (error != 0)
        return Fail(what, f.Name, error);

    // Make the new name itself durable. The list is complete and in place
    // by now, so a directory that can't be synced is no failure of the run.
    int dir = open(DirectoryOf(f.FinalPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void DiscardTargetFile()
{
    Target& f = target;
    FinishWriteBehind(f.Writer);
    if (f.Handle >= 0)
        close(f.Handle);
    f.Handle = -1;
    sigset_t was = HoldInterrupts();
    RemoveTemporaryName(f);
    ReleaseInterrupts(was);
}
