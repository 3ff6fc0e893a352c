// rand_s, for names of temporary files that can't be guessed; it must be
// asked for before the C library's headers are read.
#define _CRT_RAND_S
#include "platform/windows/system_files.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

#include "platform/backup_name.h"
#include "platform/make_backup.h"
#include "platform/device_name.h"
#include "platform/windows/win32.h"

namespace {

// The name the console handler removes. The handler runs on a thread of
// its own, so the name is set once the file has it, and cleared only once
// the file no longer has it.
const wchar_t* volatile NameToRemove = nullptr;

// What the handler says as the run ends, and whether the new list has
// taken the old one's place by then; the lock keeps the handler's thread
// from reading the words while the run sets them.
LastWords Words;
volatile bool ListReplaced = false;
SRWLOCK WordsLock = SRWLOCK_INIT;

void WriteAll(HANDLE To, const char* Data, std::size_t Size)
{
    DWORD written = 0;
    if (Data != nullptr && To != nullptr && To != INVALID_HANDLE_VALUE)
        WriteFile(To, Data, static_cast<DWORD>(Size), &written, nullptr);
}

void SayLastWords()
{
    AcquireSRWLockExclusive(&WordsLock);
    bool replaced = ListReplaced;
    WriteAll(GetStdHandle(STD_ERROR_HANDLE), replaced ? Words.After : Words.Before,
        replaced ? Words.AfterSize : Words.BeforeSize);
    if (Words.Log != nullptr && Words.Line != nullptr) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        WriteLogTime(Words.Line + 2, { t.wDay, t.wMonth, t.wHour, t.wMinute, t.wSecond });
        WriteAll(static_cast<HANDLE>(Words.Log->Handle), Words.Line, Words.LineSize);
    }
    ReleaseSRWLockExclusive(&WordsLock);
}

BOOL WINAPI RemoveTemporaryOnStop(DWORD Event)
{
    switch (Event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The file is open for writing, shared for deletion: it goes when
        // the process ends, which the system's own handler does next.
        RemoveTemporaryList();
        SayLastWords();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void RemoveTemporaryList()
{
    if (const wchar_t* name = NameToRemove)
        DeleteFileW(name);
}

namespace {

IoStatus Fail(const char* What, int Error)
{
    return IoFailure(What, std::strerror(Error));
}

bool IsDirectory(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens an existing file for reading, in binary; a directory is refused.
IoStatus OpenForReading(InFile& File, const std::wstring& Path)
{
    if (IsDirectory(Path))
        return Fail("open", EISDIR);
    File.Handle = _wopen(Path.c_str(), _O_RDONLY | _O_BINARY);
    return File.Handle < 0 ? Fail("open", errno) : IoStatus {};
}

HANDLE HandleOf(const NewList& List)
{
    return List.Handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(List.Handle);
}

// What the system tells of the file at Path, without opening it for
// reading or writing; false where there is none.
bool InformationOf(const std::wstring& Path, BY_HANDLE_FILE_INFORMATION& Info)
{
    HANDLE h = CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool told = GetFileInformationByHandle(h, &Info) != 0;
    CloseHandle(h);
    return told;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

// A file's identity, as the run compares it: its volume and index, its
// size, and when it was last written.
void IdentityOf(const BY_HANDLE_FILE_INFORMATION& Info, unsigned long long (&Into)[4])
{
    Into[0] = Info.dwVolumeSerialNumber;
    Into[1] = (static_cast<unsigned long long>(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow;
    Into[2] = (static_cast<unsigned long long>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
    Into[3] = (static_cast<unsigned long long>(Info.ftLastWriteTime.dwHighDateTime) << 32) | Info.ftLastWriteTime.dwLowDateTime;
}

} // namespace

// The C library's words where Windows has a plain equivalent, so that the
// messages read as they do elsewhere; the system's own words otherwise.
IoStatus FailWindows(const char* What, unsigned long Error)
{
    switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Fail(What, ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Fail(What, EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Fail(What, ENOSPC);
    case ERROR_WRITE_PROTECT:
        return Fail(What, EROFS);
    case ERROR_FILENAME_EXCED_RANGE:
        return Fail(What, ENAMETOOLONG);
    default:
        break;
    }
    wchar_t text[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0, text,
        sizeof text / sizeof text[0], nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
        --n;
    std::string words = n > 0 ? Utf8(text, static_cast<int>(n)) : "error " + std::to_string(Error);
    return IoFailure(What, words.c_str());
}

void SetLastWords(const LastWords& Said)
{
    AcquireSRWLockExclusive(&WordsLock);
    Words = Said;
    ReleaseSRWLockExclusive(&WordsLock);
}

bool ListWasReplaced()
{
    return ListReplaced;
}

void CatchConsoleStops()
{
    SetConsoleCtrlHandler(RemoveTemporaryOnStop, TRUE);
}

std::uint64_t RunSeed()
{
    unsigned int high = 0, low = 0;
    rand_s(&high);
    rand_s(&low);
    return static_cast<std::uint64_t>(high) << 32 | low;
}

IoStatus OpenSource(InFile& File, const FileName& Name)
{
    return OpenForReading(File, SystemName(Name));
}

IoStatus OpenStandardInput(InFile& File)
{
    // Binary, so that CR LF and Ctrl-Z reach the conversion as they are.
    _setmode(0, _O_BINARY);
    File.Handle = _dup(0);
    if (File.Handle < 0)
        return Fail("open", errno);
    return {};
}

IoRead ReadSource(InFile& File, char* Data, std::size_t Size)
{
    int n = _read(File.Handle, Data, static_cast<unsigned>(Size));
    if (n < 0)
        return { Fail("read", errno) };
    return { {}, static_cast<std::size_t>(n) };
}

void CloseSource(InFile& File)
{
    if (File.Handle >= 0)
        _close(File.Handle);
    File.Handle = -1;
}

std::uint64_t SourceLength(const InFile& File)
{
    struct _stati64 st;
    if (_fstati64(File.Handle, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

IoStatus LookUpNewList(NewList& List, const FileName& Name, ListState& State)
{
    List.FinalPath = SystemName(Name);
    State.NotRegular = IsDeviceName(Name.Text);
    DWORD attributes = GetFileAttributesW(List.FinalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        State.Exists = true;
        State.Directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A read-only list is one to leave alone, and Windows won't
        // replace it anyway; say so before converting.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            State.NotWritable = "it is read-only (attrib -r makes it writable)";
        BY_HANDLE_FILE_INFORMATION info {};
        if (!State.Directory && InformationOf(List.FinalPath, info)) {
            State.Names = info.nNumberOfLinks;
            List.Found = true;
            IdentityOf(info, List.Identity);
        }
        // Its backup, which --backup makes a second name of the old list
        // before the new one takes the first, is no name of the user's.
        std::wstring backup(List.FinalPath.size() + 5, L'\0');
        backup.resize(BackupNameOf(List.FinalPath.data(), List.FinalPath.size(), backup.data(), backup.size()));
        BY_HANDLE_FILE_INFORMATION other {};
        if (State.Names > 1 && backup != List.FinalPath && InformationOf(backup, other) && SameFile(other, info))
            --State.Names;
    }
    return {};
}

// Windows runs take no lock: the share modes of their files keep a list
// open in another run from being replaced, and a replacement fails there.
FolderLock LockListFolder(NewList&, ListState&)
{
    return {};
}

NewListMade CreateNewList(NewList& List, unsigned, bool Preview)
{
    // A fresh name from the system's random numbers, made only if no file
    // of that name exists yet, so that nothing can be there before us.
    std::wstring::size_type slash = List.FinalPath.find_last_of(L"/\\:");
    std::wstring::size_type base = slash == std::wstring::npos ? 0 : slash + 1;
    unsigned int high = 0, low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0)
        return { Fail("create", EIO) };
    wchar_t suffix[24];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L"%08x%08x", high, low);
    // A preview waits in the system's temporary folder, so that only a
    // folder a list is written to need be writable.
    wchar_t temp[MAX_PATH + 1];
    DWORD tempLength = Preview ? GetTempPathW(MAX_PATH + 1, temp) : 0;
    std::wstring folder = tempLength != 0 && tempLength <= MAX_PATH ? std::wstring(temp, tempLength) : List.FinalPath.substr(0, base);
    List.TempPath = folder + L"~" + List.FinalPath.substr(base) + L"." + suffix;
    // A preview's file goes with its handle, also when the run is killed.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (Preview ? FILE_FLAG_DELETE_ON_CLOSE : 0);
    HANDLE h = CreateFileW(List.TempPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        CREATE_NEW, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        List.TempPath.clear();
        return { FailWindows("create", error), error == ERROR_FILE_EXISTS };
    }
    List.Handle = h;
    NameToRemove = List.TempPath.c_str();
    return {};
}

IoStatus WriteNewList(NewList& List, const char* Data, std::size_t Size, bool)
{
    while (Size > 0) {
        DWORD chunk = Size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Size);
        DWORD written = 0;
        if (!WriteFile(HandleOf(List), Data, chunk, &written, nullptr))
            return FailWindows("write", GetLastError());
        if (written == 0)
            return Fail("write", ENOSPC);
        Data += written;
        Size -= written;
    }
    return {};
}

// The system's calls for the backup (make_backup.h).
struct WindowsBackupFiles {
    static int Error(BOOL Ok) { return Ok ? 0 : static_cast<int>(GetLastError()); }
    // A taken name fails the link and the copy, and deletes nothing.
    static int Fresh(const std::wstring& Near, std::wstring& Name)
    {
        unsigned int random = 0;
        if (rand_s(&random) != 0)
            return ERROR_GEN_FAILURE;
        Name = Near + L"." + std::to_wstring(random) + L".new";
        return 0;
    }
    static int Link(const std::wstring& From, const std::wstring& To)
    {
        return Error(CreateHardLinkW(To.c_str(), From.c_str(), nullptr));
    }
    static bool CopyInstead(int) { return true; }
    static int Copy(const std::wstring& From, const std::wstring& To) { return Error(CopyFileW(From.c_str(), To.c_str(), TRUE)); }
    static int Rename(const std::wstring& From, const std::wstring& To)
    {
        return Error(MoveFileExW(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    }
    static void Remove(const std::wstring& Name) { DeleteFileW(Name.c_str()); }
};

ListCommitted CommitNewList(NewList& List, bool Backup)
{
    // The list replaced must be the one the run read: an edit saved
    // meanwhile, or another run's list, is never replaced unseen.
    unsigned long long now[4] = {};
    BY_HANDLE_FILE_INFORMATION info {};
    bool found = InformationOf(List.FinalPath, info);
    if (found)
        IdentityOf(info, now);
    if (found != List.Found || (found && !std::equal(now, now + 4, List.Identity)))
        return { IoFailure("replace", ListChanged) };
    if (!FlushFileBuffers(HandleOf(List)))
        return { FailWindows("write", GetLastError()) };
    HANDLE handle = HandleOf(List);
    List.Handle = nullptr;
    if (!CloseHandle(handle))
        return { FailWindows("write", GetLastError()) };
    // The old list gets a fresh name beside its backup name first; that
    // name takes the backup name only once the new list is in place, so
    // that a run that fails leaves the older backup.
    WindowsBackupFiles files;
    std::wstring backup(List.FinalPath.size() + 5, L'\0'), fresh;
    backup.resize(BackupNameOf(List.FinalPath.data(), List.FinalPath.size(), backup.data(), backup.size()));
    if (Backup && GetFileAttributesW(List.FinalPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (int error = MakeFreshBackupWith(List.FinalPath, backup, files, fresh))
            return { FailWindows("back up", static_cast<DWORD>(error)) };
    }
    // One step: the old list stays whole until the new one takes its name.
    // One held open by another program makes this fail, and stays as it was.
    if (!MoveFileExW(List.TempPath.c_str(), List.FinalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        IoStatus failed = FailWindows("replace", GetLastError());
        if (!fresh.empty())
            WindowsBackupFiles::Remove(fresh);
        return { failed };
    }
    NameToRemove = nullptr;
    ListReplaced = true;
    List.TempPath.clear();
    ListCommitted committed;
    if (!fresh.empty()) {
        if (int error = KeepBackupWith(fresh, backup, files))
            committed.Late = FailWindows("back up", static_cast<DWORD>(error));
    }
    return committed;
}

IoStatus DiscardNewList(NewList& List)
{
    if (List.Handle != nullptr)
        CloseHandle(HandleOf(List));
    List.Handle = nullptr;
    IoStatus removed;
    if (!List.TempPath.empty() && !DeleteFileW(List.TempPath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        removed = FailWindows("remove", GetLastError());
    NameToRemove = nullptr;
    List.TempPath.clear();
    return removed;
}

unsigned RemoveLeftovers(const NewList& List)
{
    // "~NAME.", then 16 hex digits: what a killed run left of its new list.
    std::wstring::size_type slash = List.FinalPath.find_last_of(L"/\\:");
    std::wstring::size_type base = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring folder = List.FinalPath.substr(0, base);
    std::wstring prefix = L"~" + List.FinalPath.substr(base) + L".";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](const FILETIME& t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    constexpr unsigned long long TenMinutes = 600ull * 10000000ull; // in 100 ns
    unsigned removed = 0;
    do {
        std::wstring name = found.cFileName;
        bool ours = name.size() == prefix.size() + 16
            && name.find_first_not_of(L"0123456789abcdef", prefix.size()) == std::wstring::npos
            && (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
            && ticks(now) - ticks(found.ftLastWriteTime) > TenMinutes;
        if (ours && DeleteFileW((folder + name).c_str()))
            ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

namespace {

// The identity of an open file, as IdentityOf gives it.
bool IdentityOfOpen(const InFile& File, unsigned long long (&Into)[4])
{
    BY_HANDLE_FILE_INFORMATION info {};
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(File.Handle));
    if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info))
        return false;
    IdentityOf(info, Into);
    return true;
}

} // namespace

IoStatus OpenReplacedList(const NewList& List, InFile& File)
{
    if (IoStatus opened = OpenForReading(File, List.FinalPath); opened.Failed())
        return opened;
    // It must be the file that was looked up, as it was then; each read
    // looks at it again.
    if (!IdentityOfOpen(File, File.Identity) || !std::equal(File.Identity, File.Identity + 4, List.Identity)) {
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
    IoRead all;
    if (_lseeki64(File.Handle, static_cast<__int64>(Offset), SEEK_SET) < 0)
        return { Fail("read", errno) };
    while (all.Got < Size) {
        IoRead read = ReadSource(File, Data + all.Got, Size - all.Got);
        if (read.Status.Failed())
            return read;
        if (read.Got == 0)
            break;
        all.Got += read.Got;
    }
    unsigned long long now[4] = {};
    if (File.Watched && (!IdentityOfOpen(File, now) || !std::equal(now, now + 4, File.Identity)))
        return { IoFailure("replace", ListChanged) };
    return all;
}

IoRead ReadNewList(NewList& List, std::uint64_t Offset, char* Data, std::size_t Size)
{
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(Offset);
    at.OffsetHigh = static_cast<DWORD>(Offset >> 32);
    DWORD got = 0;
    auto size = static_cast<DWORD>(Size < 0x40000000 ? Size : 0x40000000);
    if (!ReadFile(static_cast<HANDLE>(List.Handle), Data, size, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
        return { FailWindows("read", GetLastError()) };
    return { {}, got };
}

IoAnswer IsReplacedList(const InFile& Source, const FileName&, const NewList& List)
{
    BY_HANDLE_FILE_INFORMATION source {}, list {};
    // A pipe or a console has no file ID: it is no list on the disk.
    HANDLE s = reinterpret_cast<HANDLE>(_get_osfhandle(Source.Handle));
    if (s == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(s, &source))
        return {};
    return { {}, InformationOf(List.FinalPath, list) && SameFile(source, list) };
}
