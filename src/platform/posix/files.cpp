#include "platform/posix/system_files.h"
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backup_name.h"
#include "platform/make_backup.h"
#include "platform/posix/posix.h"

int OpenRetrying(const char* Path, int Flags, unsigned Mode)
{
    return OpenInRetrying(AT_FDCWD, Path, Flags, Mode);
}

int OpenInRetrying(int Folder, const char* Path, int Flags, unsigned Mode)
{
    int handle = -1;
    do
        handle = openat(Folder, Path, Flags, static_cast<mode_t>(Mode));
    while (handle < 0 && errno == EINTR);
    return handle;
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

namespace {

// The name the signal handler removes, in its folder: set only while the
// temporary file has that name and the string behind it stays as it is.
const char* volatile NameToRemove = nullptr;
volatile int FolderToRemoveIn = AT_FDCWD;

// Every signal that ends the process by default and can be caught.
constexpr int InterruptSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1,
    SIGUSR2, SIGVTALRM, SIGPROF };

// What the handler says as the run ends, and whether the new list has
// taken the old one's place by then.
LastWords Words;
volatile bool ListReplaced = false;
// Seconds east of UTC, as the time was when the words were set: the
// handler can't ask for the local time, only for the clock.
long UtcOffset = 0;

// The local time of the clock, from the offset: a day count made a date
// (the days from 1 March of year 0, so that a leap day ends its year).
LocalTime LocalTimeNow()
{
    long long t = static_cast<long long>(time(nullptr)) + UtcOffset;
    long long days = t / 86400, seconds = t % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long ofEra = days - era * 146097;
    long long yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
    long long ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthFromMarch = (5 * ofYear + 2) / 153;
    int day = static_cast<int>(ofYear - (153 * monthFromMarch + 2) / 5 + 1);
    int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    int s = static_cast<int>(seconds);
    return { day, month, s / 3600, s / 60 % 60, s % 60 };
}

extern "C" void RemoveTemporaryAndDie(int Signal)
{
    // Only async-signal-safe calls here. The action is back to the default
    // (SA_RESETHAND), so the signal raised again ends the run once this
    // handler returns, and whoever started it sees the signal.
    if (const char* name = NameToRemove)
        unlinkat(FolderToRemoveIn, name, 0);
    bool replaced = ListReplaced;
    if (const char* words = replaced ? Words.After : Words.Before)
        [[maybe_unused]] ssize_t n = write(2, words, replaced ? Words.AfterSize : Words.BeforeSize);
    if (Words.Log != nullptr && Words.Line != nullptr) {
        WriteLogTime(Words.Line + 2, LocalTimeNow());
        [[maybe_unused]] ssize_t n = write(Words.Log->Handle, Words.Line, Words.LineSize);
    }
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

IoStatus Fail(const char* What, int Error)
{
    return IoFailure(What, std::strerror(Error));
}


// Whether a link its owner made may be followed: one of the user's own or
// root's, or one that leads to what its owner owns (where that does not
// exist yet, the directory it would be made in). Another user's link in
// a shared directory must never lead a run to replace someone else's file.
bool SafeToFollow(const struct stat& Link, const std::string& Next)
{
    if (Link.st_uid == geteuid() || Link.st_uid == 0)
        return true;
    struct stat target;
    if (lstat(Next.c_str(), &target) != 0 && stat(DirectoryOf(Next).c_str(), &target) != 0)
        return false;
    return target.st_uid == Link.st_uid;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// ".AREAS.BBS.qn2areas-" for the list AREAS.BBS of a folder: the start of
// every temporary name beside it, which marks it as this program's, a name
// no user gives a file of theirs (".AREAS.BBS.backup" is the user's). A
// name too long to take 17 more characters gets a short one.
std::string TemporaryPrefix(const std::string& Name)
{
    if (Name.size() > 200)
        return ".qn2areas-";
    return '.' + Name + ".qn2areas-";
}

// A new list with no name at all, in the directory it will live in: a run
// killed by any means, even SIGKILL or a power cut, leaves nothing behind.
// Returns false, with errno set, where the system or the file system can't
// make one, or could not give it a name later.
bool CreateUnnamed(NewList& f, int Folder)
{
#if defined(O_TMPFILE) && !defined(QN2AREAS_NAMED_TEMPORARY)
    f.Handle = OpenInRetrying(Folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
    (void)Folder;
    errno = EOPNOTSUPP;
    return false;
#endif
}

// A file system that can't make an unnamed file says so in one of these.
bool UnnamedNotSupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A fresh temporary name beside the file of name Near in its folder:
// ".AREAS.BBS.qn2areas-" and six random letters and digits. Returns false,
// with errno set, when the system has no random numbers to give.
bool FreshNameBeside(const std::string& Near, std::string& Name)
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != sizeof random)
        return false;
    Name = TemporaryPrefix(Near);
    for (unsigned char r : random)
        Name += Letters[r % (sizeof Letters - 1)];
    return true;
}

// Gives the unnamed new list a fresh temporary name beside the final path.
bool NameUnnamed(NewList& f, int& error)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", f.Handle);
    NameTried tried = TryFreshNames([&](unsigned) {
        if (!FreshNameBeside(f.Name, f.TempPath))
            return NameTried::Failed;
        // A link never replaces an existing name, so nothing can be there
        // before us.
        if (linkat(f.Handle, "", f.Folder, f.TempPath.c_str(), AT_EMPTY_PATH) == 0
            || linkat(AT_FDCWD, self, f.Folder, f.TempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return NameTried::Made;
        return errno == EEXIST ? NameTried::Taken : NameTried::Failed;
    });
    if (tried == NameTried::Made) {
        f.TempFolder = f.Folder;
        FolderToRemoveIn = f.Folder;
        NameToRemove = f.TempPath.c_str();
        return true;
    }
    error = errno;
    f.TempPath.clear();
    return false;
}

// Takes the temporary name away again, if it has one. Call with the
// interrupts held.
// Returns the error that kept the name from going, or 0.
int RemoveTemporaryName(NewList& f)
{
    int error = !f.TempPath.empty() && unlinkat(f.TempFolder, f.TempPath.c_str(), 0) != 0 && errno != ENOENT ? errno : 0;
    NameToRemove = nullptr;
    f.TempPath.clear();
    return error;
}

} // namespace

// A new list the run neither put in place nor discarded (a fault of the
// program's own ended it) goes as the run unwinds: its temporary name
// too, and the lock on its folder with the folder's handle.
posix::NewList::~NewList()
{
    if (!TempPath.empty()) {
        sigset_t was = HoldInterrupts();
        RemoveTemporaryName(*this);
        ReleaseInterrupts(was);
    }
    if (Handle >= 0)
        close(Handle);
    if (Folder >= 0)
        close(Folder);
}

bool ListWasReplaced()
{
    return ListReplaced;
}

namespace {

// Opens an existing file for reading; a directory is refused. The list a
// run replaces is opened without waiting (O_NONBLOCK), so that a FIFO put
// in its place can't hold the run, and only a regular file is read.
IoStatus OpenForReading(InFile& File, const char* Path, int Folder = AT_FDCWD, bool ListOnly = false)
{
    File.Handle = OpenInRetrying(Folder, Path, O_RDONLY | O_CLOEXEC | (ListOnly ? O_NONBLOCK | O_NOFOLLOW : 0));
    if (File.Handle < 0)
        return Fail("open", errno);
    struct stat st;
    int error = fstat(File.Handle, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
        close(File.Handle);
        File.Handle = -1;
        return Fail("open", error);
    }
    if (ListOnly && !S_ISREG(st.st_mode)) {
        CloseSource(File);
        return IoFailure("replace", "it is not a regular file");
    }
    posix_fadvise(File.Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

} // namespace

// Follows symbolic links from path to the file they lead to, which need not
// exist yet. Replacing that file, not the link, keeps the link working.
// Unsafe is set for a link that may not be followed.
bool ResolveLinks(std::string& path, int& error, bool& Unsafe, uid_t* EndOwner)
{
    if (EndOwner != nullptr)
        *EndOwner = static_cast<uid_t>(-1);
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
        if (!SafeToFollow(st, next)) {
            Unsafe = true;
            return false;
        }
        if (EndOwner != nullptr && st.st_uid != geteuid() && st.st_uid != 0)
            *EndOwner = st.st_uid;
        path = next;
    }
    error = ELOOP;
    return false;
}


void SetLastWords(const LastWords& Said)
{
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    sigset_t was = HoldInterrupts();
    Words = Said;
    UtcOffset = t.tm_gmtoff;
    ReleaseInterrupts(was);
}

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

std::uint64_t RunSeed()
{
    std::uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != sizeof seed) {
        // No random numbers to give: the clock and the process, which no
        // list made beforehand can know.
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        seed = (static_cast<std::uint64_t>(now.tv_nsec) << 32) ^ static_cast<std::uint64_t>(now.tv_sec)
            ^ (static_cast<std::uint64_t>(getpid()) << 16);
    }
    return seed;
}

IoStatus OpenSource(InFile& File, const FileName& Name)
{
    return OpenForReading(File, Name.Text);
}

IoStatus OpenStandardInput(InFile& File)
{
    // A standard input that started closed holds /dev/null only so that
    // no file takes its number: it is no list to read.
    if (StandardInputClosed())
        return Fail("read", EBADF);
    File.Handle = dup(0);
    if (File.Handle < 0)
        return Fail("open", errno);
    return {};
}

IoRead ReadSource(InFile& File, char* Data, std::size_t Size)
{
    for (;;) {
        ssize_t n = read(File.Handle, Data, Size);
        if (n >= 0)
            return { {}, static_cast<std::size_t>(n) };
        if (errno != EINTR)
            return { Fail("read", errno) };
    }
}

void CloseSource(InFile& File)
{
    if (File.Handle >= 0)
        close(File.Handle);
    File.Handle = -1;
}

std::uint64_t SourceLength(const InFile& File)
{
    struct stat st;
    if (fstat(File.Handle, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// The backup name of the list at FinalPath (platform/backup_name.h).
std::string BackupPathOf(const std::string& FinalPath)
{
    std::string backup(FinalPath.size() + 5, '\0');
    backup.resize(BackupNameOf(FinalPath.data(), FinalPath.size(), backup.data(), backup.size()));
    return backup;
}

// Calls Visit(dir, entry) for each file beside the list of a name a run
// gives its new list and its backup's fresh copy until they take their
// own: the prefix, then six letters and digits.
template <typename Visitor>
void ForEachLeftover(const NewList& List, Visitor Visit)
{
    std::string prefixes[2] = { TemporaryPrefix(List.Name), TemporaryPrefix(BackupPathOf(List.Name)) };
    int handle = OpenInRetrying(List.Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = handle >= 0 ? fdopendir(handle) : nullptr;
    if (dir == nullptr) {
        if (handle >= 0)
            close(handle);
        return;
    }
    // One thread: readdir is safe here, and readdir_r is deprecated.
    // cppcheck-suppress readdirCalled
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        bool ours = false;
        for (const std::string& prefix : prefixes) {
            ours = ours
                || (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0
                    && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", prefix.size())
                        == std::string::npos);
        }
        if (ours)
            Visit(dirfd(dir), entry->d_name);
    }
    closedir(dir);
}

namespace {

constexpr const char* UnsafeLink = "it is a symbolic link made by another user to a file they don't own";

// Whether a file is as it was: the same file, of the same size, last
// written at the same moment.
bool IsAsItWas(const struct stat& Now, const struct stat& Then)
{
    return Now.st_dev == Then.st_dev && Now.st_ino == Then.st_ino && Now.st_size == Then.st_size
        && Now.st_mtim.tv_sec == Then.st_mtim.tv_sec && Now.st_mtim.tv_nsec == Then.st_mtim.tv_nsec;
}

// Opens the folder of the list that links led to, once: what is found in
// it from now on is what the run works on, whatever is renamed or linked
// meanwhile. A folder that can't be read is still one to make files in.
int OpenFolderOf(const std::string& FinalPath)
{
    std::string folder = DirectoryOf(FinalPath);
    int handle = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 && errno == EACCES)
        handle = OpenRetrying(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return handle;
}

} // namespace

namespace {

// What the list's folder holds under its name now: the list to replace,
// or none.
IoStatus LookInFolder(NewList& List, ListState& State)
{
    State = {};
    List.Replaces = false;
    int found = fstatat(List.Folder, List.Name.c_str(), &List.Old, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    // The links were followed by their names: what the folder holds now
    // must still be what they led to, a file (or for a list to be made, a
    // folder) of the owner of another user's link that led there.
    struct stat folder;
    const uid_t owner = List.LinkOwner;
    if (found == 0 && S_ISLNK(List.Old.st_mode))
        return IoFailure("replace", ListChanged);
    if (owner != static_cast<uid_t>(-1)
        && (found == 0 ? List.Old.st_uid != owner : fstat(List.Folder, &folder) != 0 || folder.st_uid != owner))
        return IoFailure("replace", UnsafeLink);
    if (found == 0) {
        State.Exists = true;
        State.Directory = S_ISDIR(List.Old.st_mode);
        State.NotRegular = !State.Directory && !S_ISREG(List.Old.st_mode);
        // A list nobody may write, or this user may not, is one to leave
        // alone, as DOS and Windows do.
        if ((List.Old.st_mode & 0222) == 0)
            State.NotWritable = "it is read-only (chmod u+w makes it writable)";
        else if (faccessat(List.Folder, List.Name.c_str(), W_OK, 0) != 0)
            State.NotWritable = std::strerror(errno);
        List.Replaces = true;
        List.Mode = List.Old.st_mode & 07777;
        State.Names = S_ISREG(List.Old.st_mode) ? static_cast<unsigned long>(List.Old.st_nlink) : 1;
        // Its backup, which --backup makes a second name of the old list
        // before the new one takes the first, and a backup's copy that a
        // killed run left beside it, which the next run removes, are no
        // names of the user's.
        if (State.Names > 1) {
            std::string backup = BackupPathOf(List.Name);
            struct stat st;
            if (backup != List.Name && fstatat(List.Folder, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && st.st_ino == List.Old.st_ino && st.st_dev == List.Old.st_dev)
                --State.Names;
            ForEachLeftover(List, [&](int Dir, const char* Leftover) {
                struct stat st;
                if (fstatat(Dir, Leftover, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == List.Old.st_ino
                    && st.st_dev == List.Old.st_dev && State.Names > 1)
                    --State.Names;
            });
        }
    } else if (found == ENOENT) {
        List.Mode = NewFileMode();
    } else {
        return Fail("create", found);
    }
    return {};
}

} // namespace

IoStatus LookUpNewList(NewList& List, const FileName& Name, ListState& State)
{
    List.FinalPath = Name.Text;
    int error = 0;
    bool unsafe = false;
    if (!ResolveLinks(List.FinalPath, error, unsafe, &List.LinkOwner)) {
        if (unsafe)
            return IoFailure("replace", UnsafeLink);
        return Fail("create", error);
    }
    if (List.Folder >= 0)
        close(List.Folder);
    List.Folder = OpenFolderOf(List.FinalPath);
    if (List.Folder < 0)
        return Fail("create", errno);
    std::string::size_type slash = List.FinalPath.rfind('/');
    List.Name = slash == std::string::npos ? List.FinalPath : List.FinalPath.substr(slash + 1);
    return LookInFolder(List, State);
}

// A file that can't be made for want of permission: the list itself may
// look writable, so say that it is its directory.
IoStatus FailCreate(const NewList& List, int Folder, int Error)
{
    std::string dir = DirectoryOf(List.FinalPath);
    if ((Error == EACCES || Error == EPERM) && faccessat(Folder, ".", W_OK, 0) != 0) {
        std::string why = std::string(std::strerror(Error)) + " (its directory " + dir + " can't be written)";
        return IoFailure("create", why.c_str());
    }
    return Fail("create", Error);
}

// Makes the new list's file in Folder: unnamed where the system can make
// one there, and otherwise under a fresh name beside Near, a name there.
NewListMade CreateBeside(NewList& List, int Folder, const std::string& Near, unsigned Attempt)
{
    if (Attempt == 0) {
        if (CreateUnnamed(List, Folder))
            return {};
        if (!UnnamedNotSupported(errno))
            return { FailCreate(List, Folder, errno) };
    }
    if (!FreshNameBeside(Near, List.TempPath))
        return { Fail("create", errno) };
    // O_EXCL: a new name that no existing file or link can take. The name
    // is given to the signal handler only once the file has it.
    sigset_t was = HoldInterrupts();
    List.Handle = OpenInRetrying(Folder, List.TempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (List.Handle >= 0) {
        List.TempFolder = Folder;
        FolderToRemoveIn = Folder;
        NameToRemove = List.TempPath.c_str();
    }
    ReleaseInterrupts(was);
    if (List.Handle < 0) {
        List.TempPath.clear();
        return { FailCreate(List, Folder, error), error == EEXIST };
    }
    return {};
}

FolderLock LockListFolder(NewList& List, ListState& State)
{
    // Held by the folder's handle, which the list keeps until the run ends.
    // A run that waited for another finds what that one left.
    for (int tries = 0; tries < 30; ++tries) {
        if (flock(List.Folder, LOCK_EX | LOCK_NB) == 0)
            return { tries == 0 ? IoStatus {} : LookInFolder(List, State) };
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {}; // a file system without locks, or a folder that can't be read: no lock to wait for
        struct timespec tenth = { 0, 100000000L };
        nanosleep(&tenth, nullptr);
    }
    return { {}, true };
}

NewListMade CreateNewList(NewList& List, unsigned Attempt, bool Preview)
{
    if (!Preview)
        return CreateBeside(List, List.Folder, List.Name, Attempt);
    // A preview waits in the system's temporary folder, TMPDIR or /tmp, so
    // that only a folder a list is written to need be writable; beside the
    // list where it can't. Its file needs no name once it is open: a run
    // killed even by SIGKILL then leaves nothing.
    const char* tmp = std::getenv("TMPDIR");
    int folder = OpenRetrying(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    NewListMade made = folder >= 0 ? CreateBeside(List, folder, "qn2areas-preview", Attempt) : NewListMade { Fail("create", errno) };
    List.InTemporaryFolder = !made.Status.Failed();
    if (made.Status.Failed() && !made.Taken)
        made = CreateBeside(List, List.Folder, List.Name, Attempt);
    if (!made.Status.Failed()) {
        sigset_t was = HoldInterrupts();
        RemoveTemporaryName(List);
        ReleaseInterrupts(was);
    }
    if (folder >= 0)
        close(folder);
    return made;
}

// A preview whose temporary folder is full goes on beside the list, with
// what it had written: a file of no name, or one named and removed at once.
int MoveBesideTheList(NewList& List)
{
    NewList beside;
    beside.FinalPath = List.FinalPath;
    NameTried tried = TryFreshNames([&](unsigned Attempt) {
        NewListMade made = CreateBeside(beside, List.Folder, List.Name, Attempt);
        return !made.Status.Failed() ? NameTried::Made : made.Taken ? NameTried::Taken : NameTried::Failed;
    });
    if (tried != NameTried::Made)
        return ENOSPC;
    sigset_t was = HoldInterrupts();
    RemoveTemporaryName(beside);
    ReleaseInterrupts(was);
    char block[64 * 1024];
    int error = 0;
    for (off_t at = 0; at < List.Written && error == 0;) {
        ssize_t n = pread(List.Handle, block, sizeof block, at);
        error = n < 0 ? errno : n == 0 ? EIO : WriteAll(beside.Handle, block, static_cast<std::size_t>(n));
        at += n > 0 ? n : 0;
    }
    if (error != 0)
        return error;
    close(List.Handle);
    List.Handle = beside.Handle;
    beside.Handle = -1;
    List.InTemporaryFolder = false;
    return 0;
}

IoStatus WriteNewList(NewList& List, const char* Data, std::size_t Size, bool MayBeDropped)
{
    int error = WriteAll(List.Handle, Data, Size);
    if ((error == ENOSPC || error == EDQUOT) && List.InTemporaryFolder && MoveBesideTheList(List) == 0)
        error = WriteAll(List.Handle, Data, Size);
    if (error != 0)
        return Fail("write", error);
    List.Written += static_cast<off_t>(Size);
#if defined(__linux__)
    // Every few MiB the disk is asked to start on what was written, so
    // that the sync at the end finds little left to do. Only a hint: a
    // system or file system without it loses nothing. A list that may be
    // dropped is left to the cache until it is known to be kept: what is
    // dropped then never reaches the disk.
    constexpr off_t WritebackChunk = off_t { 2 } << 20;
    if (!MayBeDropped && List.Written - List.WritebackFrom >= WritebackChunk) {
        sync_file_range(List.Handle, List.WritebackFrom, List.Written - List.WritebackFrom, SYNC_FILE_RANGE_WRITE);
        List.WritebackFrom = List.Written;
    }
#endif
    return {};
}

// The system's calls for the backup (make_backup.h), on names in the
// list's folder.
struct PosixBackupFiles {
    const NewList& f;
    int Fresh(const std::string& Near, std::string& Name) { return FreshNameBeside(Near, Name) ? 0 : errno; }
    int Link(const std::string& From, const std::string& To)
    {
        return linkat(f.Folder, From.c_str(), f.Folder, To.c_str(), 0) != 0 ? errno : 0;
    }
    static bool CopyInstead(int Error)
    {
        return Error == EPERM || Error == EXDEV || Error == EMLINK || Error == ENOTSUP || Error == EOPNOTSUPP;
    }
    // A copy with the list's permissions, on disk before it takes its name.
    int Copy(const std::string& From, const std::string& To)
    {
        int from = OpenInRetrying(f.Folder, From.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (from < 0)
            return errno;
        int to = OpenInRetrying(f.Folder, To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, f.Old.st_mode & 0777);
        int error = to < 0 ? errno : 0;
        char block[65536];
        for (ssize_t n; error == 0 && (n = read(from, block, sizeof block)) != 0;)
            error = n < 0 ? errno : WriteAll(to, block, static_cast<std::size_t>(n));
        if (to >= 0 && error == 0 && fsync(to) != 0)
            error = errno;
        close(from);
        if (to >= 0 && close(to) != 0 && errno != EINTR && error == 0)
            error = errno;
        // Only a file of its own making goes: a name that was taken stays.
        if (to >= 0 && error != 0)
            Remove(To);
        return error;
    }
    int Rename(const std::string& From, const std::string& To)
    {
        return renameat(f.Folder, From.c_str(), f.Folder, To.c_str()) != 0 ? errno : 0;
    }
    void Remove(const std::string& Name) { unlinkat(f.Folder, Name.c_str(), 0); }
};

// Keeps the old list under its backup name too; a list whose backup name
// would be its own has none it could keep.
// Whether what the list's name leads to is no longer what LookUpNewList
// found there: another file, or the same one written since (its size or
// the time it was last written: its change time also moves as the run
// removes a leftover that was a second name of it), or a file where there
// was none.
bool ChangedSinceLookUp(const NewList& f)
{
    struct stat now;
    if (fstatat(f.Folder, f.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return f.Replaces;
    return !f.Replaces || !IsAsItWas(now, f.Old);
}

// Its backup name in its folder, empty where that would be its own.
std::string BackupOf(const NewList& f)
{
    std::string backup = BackupPathOf(f.Name);
    return backup == f.Name ? std::string() : backup;
}

unsigned RemoveLeftovers(const NewList& List)
{
    unsigned removed = 0;
    const time_t now = time(nullptr);
    // A run as root gives its new list to the list's owner before it takes
    // its name: that owner's leftovers are root's own too.
    const bool root = geteuid() == 0;
    ForEachLeftover(List, [&](int Dir, const char* Name) {
        // Only the user's own regular files, and none a run going on now
        // may still be writing: untouched for ten minutes.
        struct stat st;
        bool own = fstatat(Dir, Name, &st, AT_SYMLINK_NOFOLLOW) == 0
            && (st.st_uid == geteuid() || (root && List.Replaces && st.st_uid == List.Old.st_uid));
        if (own && S_ISREG(st.st_mode) && now - st.st_mtime > 600 && unlinkat(Dir, Name, 0) == 0)
            ++removed;
    });
    return removed;
}

IoRead ReadNewList(NewList& List, std::uint64_t Offset, char* Data, std::size_t Size)
{
    InFile file { List.Handle };
    return ReadSourceAt(file, Offset, Data, Size);
}

namespace {

// Gives the new list the old one's owner and permissions, and puts it on
// disk. The owner and group first: a change of owner clears the set-user
// and set-group bits, which fchmod then puts back. A user who may not give
// the file away keeps at least the group where allowed.
int MakeReady(const NewList& f)
{
    if (f.Replaces && fchown(f.Handle, f.Old.st_uid, f.Old.st_gid) != 0)
        if (fchown(f.Handle, static_cast<uid_t>(-1), f.Old.st_gid) != 0) {
            // The list is then this user's; that is no failure of the run.
        }
    if (fchmod(f.Handle, f.Mode) != 0 || fsync(f.Handle) != 0)
        return errno;
    return 0;
}

} // namespace

ListCommitted CommitNewList(NewList& List, bool Backup)
{
    NewList& f = List;
    if (int error = MakeReady(f))
        return { Fail("write", error) };
    // Held off until the list and its backup have their names, so that a
    // stopped run leaves the older backup and no half-made one.
    sigset_t was = HoldInterrupts();
    // The list replaced must be the one the run read: an edit saved
    // meanwhile, or another run's list, is never replaced unseen.
    if (ChangedSinceLookUp(f)) {
        ReleaseInterrupts(was);
        return { IoFailure("replace", ListChanged) };
    }
    int error = 0;
    const char* what = "write";
    PosixBackupFiles files { f };
    std::string backup = Backup && f.Replaces ? BackupOf(f) : std::string(), fresh;
    if (Backup && f.Replaces && (backup.empty() || (error = MakeFreshBackupWith(f.Name, backup, files, fresh)) != 0)) {
        error = error != 0 ? error : EINVAL;
        what = "back up";
    } else if (f.Unnamed && !NameUnnamed(f, error)) {
        what = "create";
    } else {
        int handle = f.Handle;
        f.Handle = -1;
        if (close(handle) != 0 && errno != EINTR) {
            error = errno;
        } else if (renameat(f.Folder, f.TempPath.c_str(), f.Folder, f.Name.c_str()) != 0) {
            error = errno;
            what = "replace";
        } else {
            NameToRemove = nullptr;
            ListReplaced = true;
            f.TempPath.clear();
        }
    }
    if (error != 0)
        RemoveTemporaryName(f);
    // The backup takes its name once the new list is in place, and only then.
    int backedUp = 0;
    if (!fresh.empty() && error == 0)
        backedUp = KeepBackupWith(fresh, backup, files);
    else if (!fresh.empty())
        files.Remove(fresh);
    ReleaseInterrupts(was);
    if (error != 0)
        return { Fail(what, error) };
    ListCommitted committed;
    if (backedUp != 0)
        committed.Late = Fail("back up", backedUp);

    // Make the new name itself durable. The list is complete and in place
    // by now, so a directory that can't be synced is no failure of the run,
    // but the user is told.
    if (fsync(f.Folder) != 0 && !committed.Late.Failed())
        committed.Late = Fail("sync", errno == EBADF ? EACCES : errno);
    return committed;
}

IoStatus DiscardNewList(NewList& List)
{
    if (List.Handle >= 0)
        close(List.Handle);
    List.Handle = -1;
    sigset_t was = HoldInterrupts();
    int error = RemoveTemporaryName(List);
    ReleaseInterrupts(was);
    return error != 0 ? Fail("remove", error) : IoStatus {};
}

IoStatus OpenReplacedList(const NewList& List, InFile& File)
{
    if (IoStatus opened = OpenForReading(File, List.Name.c_str(), List.Folder, true); opened.Failed())
        return opened;
    // It must be the file that was looked up, as it was then; each read
    // looks at its size and last write again.
    if (fstat(File.Handle, &File.Seen) != 0 || !IsAsItWas(File.Seen, List.Old)) {
        CloseSource(File);
        return IoFailure("replace", ListChanged);
    }
    File.Watched = true;
    return {};
}

// Reads until Size bytes are in or the file ends: a read that returns
// fewer bytes is no end of the file. A watched file that changed since it
// was opened fails the read.
IoRead ReadSourceAt(InFile& File, std::uint64_t Offset, char* Data, std::size_t Size)
{
    IoRead read;
    while (read.Got < Size) {
        ssize_t n = pread(File.Handle, Data + read.Got, Size - read.Got, static_cast<off_t>(Offset + read.Got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return { Fail("read", errno) };
        if (n == 0)
            break;
        read.Got += static_cast<std::size_t>(n);
    }
    struct stat now;
    if (File.Watched && (fstat(File.Handle, &now) != 0 || !IsAsItWas(now, File.Seen)))
        return { IoFailure("replace", ListChanged) };
    return read;
}

IoAnswer IsReplacedList(const InFile& Source, const FileName&, const NewList& List)
{
    struct stat st;
    if (fstat(Source.Handle, &st) != 0)
        return { Fail("read", errno) };
    return { {}, List.Replaces && st.st_dev == List.Old.st_dev && st.st_ino == List.Old.st_ino };
}
