// rand_s, for names of temporary files that can't be guessed; it must be
// asked for before the C library's headers are read.
#define _CRT_RAND_S
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

#include "arealist/io_failed.h"
#include "platform/windows/win32.h"

namespace {

struct Source {
    int Handle = -1;
    const char* Name = "";
} source;

struct Target {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    const char* Name = "";  // the name the user knows it by
    std::wstring FinalPath; // the list it replaces
    std::wstring TempPath;  // the new list's name until it is complete
} target;

// The name the console handler removes. The handler runs on a thread of
// its own, so the name is set before the file is made and cleared only
// once the file no longer has it.
const wchar_t* volatile NameToRemove = nullptr;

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
        if (const wchar_t* name = NameToRemove)
            DeleteFileW(name);
        return FALSE;
    default:
        return FALSE;
    }
}

bool Fail(const char* What, const char* Name, int Error)
{
    return NoteIoFailure(What, Name, std::strerror(Error));
}

// The C library's words where Windows has a plain equivalent, so that the
// messages read as they do elsewhere; the system's own words otherwise.
bool FailWindows(const char* What, const char* Name, DWORD Error)
{
    switch (Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return Fail(What, Name, ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Fail(What, Name, EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Fail(What, Name, ENOSPC);
    case ERROR_WRITE_PROTECT:
        return Fail(What, Name, EROFS);
    case ERROR_FILENAME_EXCED_RANGE:
        return Fail(What, Name, ENAMETOOLONG);
    default:
        break;
    }
    wchar_t text[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0, text,
        sizeof text / sizeof text[0], nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.'))
        --n;
    std::string words = n > 0 ? Utf8(text, static_cast<int>(n)) : "error " + std::to_string(Error);
    return NoteIoFailure(What, Name, words.c_str());
}

bool IsDirectory(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

void CatchConsoleStops()
{
    SetConsoleCtrlHandler(RemoveTemporaryOnStop, TRUE);
}

bool OpenSourceFile(const char* Name, bool StandardInput)
{
    source.Name = Name;
    if (StandardInput) {
        // Binary, so that CR LF and Ctrl-Z reach the conversion as they are.
        _setmode(0, _O_BINARY);
        source.Handle = _dup(0);
        if (source.Handle < 0)
            return Fail("open", Name, errno);
        return true;
    }
    std::wstring path = SystemName(Name);
    if (IsDirectory(path))
        return Fail("open", Name, EISDIR);
    source.Handle = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (source.Handle < 0)
        return Fail("open", Name, errno);
    return true;
}

long ReadSourceFile(char* Data, std::size_t Size)
{
    int n = _read(source.Handle, Data, static_cast<unsigned>(Size));
    if (n < 0) {
        Fail("read", source.Name, errno);
        return -1;
    }
    return n;
}

void CloseSourceFile()
{
    // Nothing was written to it, so a failed close loses nothing.
    if (source.Handle >= 0)
        _close(source.Handle);
    source.Handle = -1;
}

bool CreateTargetFile(const char* Name)
{
    Target& f = target;
    f.Name = Name;
    f.FinalPath = SystemName(Name);
    DWORD attributes = GetFileAttributesW(f.FinalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Fail("create", Name, EISDIR);
        // A read-only list is one to leave alone, and Windows won't
        // replace it anyway; say so before converting.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return Fail("replace", Name, EACCES);
    }

    // A fresh name from the system's random numbers, made only if no file
    // of that name exists yet, so that nothing can be there before us.
    std::wstring::size_type slash = f.FinalPath.find_last_of(L"/\\:");
    std::wstring::size_type base = slash == std::wstring::npos ? 0 : slash + 1;
    std::wstring prefix = f.FinalPath.substr(0, base) + L"~" + f.FinalPath.substr(base) + L".";
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        unsigned int high = 0, low = 0;
        if (rand_s(&high) != 0 || rand_s(&low) != 0)
            return Fail("create", Name, EIO);
        wchar_t suffix[24];
        std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L"%08x%08x", high, low);
        f.TempPath = prefix + suffix;
        NameToRemove = f.TempPath.c_str();
        f.Handle = CreateFileW(f.TempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f.Handle != INVALID_HANDLE_VALUE)
            return true;
        error = GetLastError();
        NameToRemove = nullptr;
    }
    f.TempPath.clear();
    return FailWindows("create", Name, error);
}

bool WriteTargetFile(const char* Data, std::size_t Size)
{
    while (Size > 0) {
        DWORD chunk = Size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Size);
        DWORD written = 0;
        if (!WriteFile(target.Handle, Data, chunk, &written, nullptr))
            return FailWindows("write", target.Name, GetLastError());
        if (written == 0)
            return Fail("write", target.Name, ENOSPC);
        Data += written;
        Size -= written;
    }
    return true;
}

bool CommitTargetFile()
{
    Target& f = target;
    if (!FlushFileBuffers(f.Handle))
        return FailWindows("write", f.Name, GetLastError());
    HANDLE handle = f.Handle;
    f.Handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle))
        return FailWindows("write", f.Name, GetLastError());
    // One step: the old list stays whole until the new one takes its name.
    // One held open by another program makes this fail, and stays as it was.
    if (!MoveFileExW(f.TempPath.c_str(), f.FinalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailWindows("replace", f.Name, GetLastError());
    NameToRemove = nullptr;
    f.TempPath.clear();
    return true;
}

void DiscardTargetFile()
{
    Target& f = target;
    if (f.Handle != INVALID_HANDLE_VALUE)
        CloseHandle(f.Handle);
    f.Handle = INVALID_HANDLE_VALUE;
    if (!f.TempPath.empty())
        DeleteFileW(f.TempPath.c_str());
    NameToRemove = nullptr;
    f.TempPath.clear();
}
