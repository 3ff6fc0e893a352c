#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/system_files.h"
#include "platform/platform.h"
#include "platform/windows/win32.h"

namespace {

// A console shows UTF-16; a file or a pipe gets the UTF-8 bytes as they are.
IoStatus WriteToConsole(HANDLE h, const char* Data, std::size_t Size)
{
    std::wstring text = Wide(Data, static_cast<int>(Size));
    const wchar_t* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteConsoleW(h, p, chunk, &written, nullptr) || written == 0)
            return IoFailure("write", std::strerror(EIO));
        p += written;
        left -= written;
    }
    return {};
}

} // namespace

void PrepareStreams()
{
    // Binary mode, so that CR LF is written as it stands.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
}

IoStatus WriteStream(Stream s, const char* Data, std::size_t Size)
{
    int fd = s == Stream::Output ? 1 : 2;
    HANDLE h = GetStdHandle(s == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode))
        return WriteToConsole(h, Data, Size);
    while (Size > 0) {
        unsigned chunk = Size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(Size);
        errno = 0;
        int n = _write(fd, Data, chunk);
        // A pipe whose reader is gone ends the run quietly, as SIGPIPE does elsewhere.
        if (DWORD e = GetLastError(); n < 0 && s == Stream::Output && (e == ERROR_BROKEN_PIPE || e == ERROR_NO_DATA || e == ERROR_PIPE_NOT_CONNECTED))
        {
            RemoveTemporaryList();
            ExitProcess(141);
        }
        if (n <= 0)
            return IoFailure("write", std::strerror(n < 0 && errno != 0 ? errno : ENOSPC));
        Data += n;
        Size -= static_cast<std::size_t>(n);
    }
    return {};
}

IoStatus CloseOutputStream()
{
    if (_close(1) != 0 && errno != EBADF)
        return IoFailure("write", std::strerror(errno));
    return {};
}

bool ShowsUtf8(Stream s)
{
    // A console gets the text as UTF-16, which has a sign for bytes that
    // are no UTF-8.
    HANDLE h = GetStdHandle(s == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

IoStatus OpenLog(LogFile& Log, const FileName& Name)
{
    HANDLE h = CreateFileW(SystemName(Name).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FailWindows("open", GetLastError());
    // A named pipe would keep the run waiting on its reader.
    DWORD type = GetFileType(h);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        CloseHandle(h);
        return IoFailure("open", "not a regular file");
    }
    Log.Handle = h;
    return {};
}

namespace {

// The file ID of what Name leads to, where it is a file on a disk.
bool FileIdOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& Id)
{
    return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &Id);
}

bool SameId(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
        && a.nFileIndexLow == b.nFileIndexLow;
}

HANDLE OpenToLookAt(const FileName& Name)
{
    return CreateFileW(SystemName(Name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring FullName(const FileName& Name)
{
    std::wstring name = SystemName(Name);
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring full(n, L'\0');
    full.resize(GetFullPathNameW(name.c_str(), n, full.data(), nullptr));
    return full;
}

} // namespace

std::size_t FullNameOf(const FileName& Name, char* Room, std::size_t Size)
{
    std::wstring full = FullName(Name);
    // The long-path form is how the system is asked, not how a user writes it.
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
        full.replace(0, 8, L"\\\\");
    else if (full.rfind(L"\\\\?\\", 0) == 0)
        full.erase(0, 4);
    std::string text = Utf8(full.c_str(), static_cast<int>(full.size()));
    if (text.empty() || text.size() > Size)
        return 0;
    std::memcpy(Room, text.data(), text.size());
    return text.size();
}

bool IsSameFile(const FileName& Name, const FileName& Other)
{
    HANDLE a = OpenToLookAt(Name), b = OpenToLookAt(Other);
    BY_HANDLE_FILE_INFORMATION idA {}, idB {};
    bool hasA = FileIdOf(a, idA), hasB = FileIdOf(b, idB);
    if (a != INVALID_HANDLE_VALUE)
        CloseHandle(a);
    if (b != INVALID_HANDLE_VALUE)
        CloseHandle(b);
    if (hasA || hasB)
        return hasA && hasB && SameId(idA, idB);
    // Names of files not there yet: the same full name, in any case.
    std::wstring fullA = FullName(Name), fullB = FullName(Other);
    return CompareStringOrdinal(fullA.c_str(), static_cast<int>(fullA.size()), fullB.c_str(),
               static_cast<int>(fullB.size()), TRUE)
        == CSTR_EQUAL;
}

bool IsStandardStream(const FileName& Name, bool Input)
{
    HANDLE a = OpenToLookAt(Name);
    BY_HANDLE_FILE_INFORMATION idA {}, idB {};
    bool same = FileIdOf(a, idA) && FileIdOf(GetStdHandle(Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE), idB)
        && SameId(idA, idB);
    if (a != INVALID_HANDLE_VALUE)
        CloseHandle(a);
    return same;
}

IoStatus WriteLog(LogFile& Log, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        DWORD chunk = Size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Size), wrote = 0;
        if (!WriteFile(Log.Handle, Data, chunk, &wrote, nullptr) || wrote == 0)
            return FailWindows("write", GetLastError());
        Data += wrote;
        Size -= wrote;
    }
    return {};
}

IoStatus CloseLog(LogFile& Log)
{
    HANDLE h = Log.Handle;
    Log.Handle = nullptr;
    return h != nullptr && !CloseHandle(h) ? FailWindows("write", GetLastError()) : IoStatus {};
}

LocalTime Now()
{
    SYSTEMTIME t {};
    GetLocalTime(&t);
    return { t.wDay, t.wMonth, t.wHour, t.wMinute, t.wSecond };
}
