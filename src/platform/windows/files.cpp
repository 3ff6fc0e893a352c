// rand_s, for names of temporary files that can't be guessed; it must be
// asked for before the C library's headers are read.
#define _CRT_RAND_S
#include "arealist/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "arealist/io_failed.h"

namespace {

bool Fail(const char* What, const char* Name, int Error)
{
    return NoteIoFailure(What, Name, std::strerror(Error));
}

// The system's words for a failed Windows call, without the final line end.
bool FailWindows(const char* What, const char* Name, DWORD Error)
{
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error, 0,
        text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        --n;
    if (n == 0)
        n = static_cast<DWORD>(std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(Error)));
    return NoteIoFailure(What, Name, std::string_view(text, n));
}

bool IsDirectory(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

bool OpenSourceFile(SourceFile& f, const char* Name)
{
    f.Name = Name;
    if (IsDirectory(Name))
        return Fail("open", Name, EISDIR);
    f.Handle = _open(Name, _O_RDONLY | _O_BINARY);
    if (f.Handle < 0)
        return Fail("open", Name, errno);
    return true;
}

long ReadSourceFile(SourceFile& f, char* Data, std::size_t Size)
{
    int n = _read(f.Handle, Data, static_cast<unsigned>(Size));
    if (n < 0) {
        Fail("read", f.Name, errno);
        return -1;
    }
    return n;
}

void CloseSourceFile(SourceFile& f)
{
    // Nothing was written to it, so a failed close loses nothing.
    if (f.Handle >= 0)
        _close(f.Handle);
    f.Handle = -1;
}

bool CreateTargetFile(TargetFile& f, const char* Name)
{
    f.Name = Name;
    f.FinalPath = Name;
    DWORD attributes = GetFileAttributesA(Name);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Fail("create", Name, EISDIR);
        // Windows won't replace a read-only file; say so before converting.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return Fail("replace", Name, EACCES);
    }

    // A fresh name from the system's random numbers, opened only if no
    // file of that name exists yet, so that nothing can be there before us.
    std::string::size_type slash = f.FinalPath.find_last_of("/\\:");
    std::string prefix = f.FinalPath.substr(0, slash == std::string::npos ? 0 : slash + 1);
    prefix += "~";
    prefix += f.FinalPath.substr(slash == std::string::npos ? 0 : slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned int random = 0;
        if (rand_s(&random) != 0)
            return Fail("create", Name, EIO);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", random);
        f.TempPath = prefix + suffix;
        f.Handle = _open(f.TempPath.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (f.Handle >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    int error = errno;
    f.TempPath.clear();
    return Fail("create", Name, error);
}

bool WriteTargetFile(TargetFile& f, const char* Data, std::size_t Size)
{
    while (Size > 0) {
        unsigned chunk = Size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(Size);
        int n = _write(f.Handle, Data, chunk);
        if (n < 0)
            return Fail("write", f.Name, errno);
        if (n == 0)
            return Fail("write", f.Name, ENOSPC);
        Data += n;
        Size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CommitTargetFile(TargetFile& f)
{
    if (_commit(f.Handle) != 0)
        return Fail("write", f.Name, errno);
    int handle = f.Handle;
    f.Handle = -1;
    if (_close(handle) != 0)
        return Fail("write", f.Name, errno);
    // One step: the old list stays whole until the new one takes its name.
    // A read-only or open AREAS.BBS makes this fail, and is left as it was.
    if (!MoveFileExA(f.TempPath.c_str(), f.FinalPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FailWindows("replace", f.Name, GetLastError());
    f.TempPath.clear();
    return true;
}

void DiscardTargetFile(TargetFile& f)
{
    if (f.Handle >= 0)
        _close(f.Handle);
    f.Handle = -1;
    if (!f.TempPath.empty())
        _unlink(f.TempPath.c_str());
    f.TempPath.clear();
}
