#include "platform/platform.h"

#include "arealist/io_failed.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace_list.h"

namespace {

constexpr int ErrorFileExists = 0x50;
constexpr std::uint16_t ReadOnly = 0x01, Directory = 0x10;

struct Source {
    std::uint16_t Handle = 0;
    bool Open = false;
    const char* Name = "";
} source;

struct Target {
    std::uint16_t Handle = 0;
    bool Open = false;
    const char* Name = "";
    char TempName[13] = {}; // set while the temporary file exists
    bool Swapping = false;  // the old list may have stepped aside
} target;

bool Fail(const char* What, const char* Name, int Code)
{
    return NoteIoFailure(What, Name, DosErrorText(Code));
}

// The attributes of a file or directory; false when there is none.
bool Attributes(const char* Name, std::uint16_t& Found)
{
    DosCall r;
    r.ax = 0x4300;
    r.dx = Offset(Name);
    Int21(r);
    Found = r.cx;
    return !r.Failed;
}

bool Exists(const char* Name)
{
    std::uint16_t attributes;
    return Attributes(Name, attributes);
}

int Rename(const char* From, const char* To)
{
    DosCall r;
    r.ax = 0x5600; // DS:DX to ES:DI; ES is this segment too
    r.dx = Offset(From);
    r.di = Offset(To);
    Int21(r);
    return r.Failed ? r.ax : 0;
}

int Delete(const char* Name)
{
    DosCall r;
    r.ax = 0x4100;
    r.dx = Offset(Name);
    Int21(r);
    return r.Failed ? r.ax : 0;
}

// "QN2A" and four hex digits that start at the clock's ticks, so that two
// runs in one directory seldom try the same names.
void FreshName(unsigned Attempt, const char* Extension, char* Room)
{
    static std::uint16_t start = 0;
    static bool started = false;
    if (!started) {
        DosCall r;
        r.ax = 0x2C00; // the time: CX hours and minutes, DX seconds and hundredths
        Int21(r);
        start = static_cast<std::uint16_t>(r.cx ^ r.dx);
        started = true;
    }
    unsigned n = (start + Attempt * 40503u) & 0xFFFFu;
    const char* digits = "0123456789ABCDEF";
    const char name[] = "QN2A";
    int at = 0;
    for (char c : name) {
        if (c != '\0')
            Room[at++] = c;
    }
    for (int shift = 12; shift >= 0; shift -= 4)
        Room[at++] = digits[(n >> shift) & 0xF];
    Room[at++] = '.';
    for (int i = 0; i < 3 && Extension[i] != '\0'; ++i)
        Room[at++] = Extension[i];
    Room[at] = '\0';
}

} // namespace

bool OpenSourceFile(const char* Name, bool StandardInput)
{
    source.Name = Name;
    DosCall r;
    if (StandardInput) {
        r.ax = 0x4500; // a handle of its own for standard input
        r.bx = 0;
    } else {
        std::uint16_t attributes;
        if (Attributes(Name, attributes) && (attributes & Directory) != 0)
            return NoteIoFailure("open", Name, "Is a directory");
        r.ax = 0x3D00; // open for reading
        r.dx = Offset(Name);
    }
    Int21(r);
    if (r.Failed)
        return Fail("open", Name, r.ax);
    source.Handle = r.ax;
    source.Open = true;
    return true;
}

long ReadSourceFile(char* Data, std::size_t Size)
{
    DosCall r;
    r.ax = 0x3F00;
    r.bx = source.Handle;
    r.cx = static_cast<std::uint16_t>(Size > 0x8000 ? 0x8000 : Size);
    r.dx = Offset(Data);
    Int21(r);
    if (r.Failed) {
        Fail("read", source.Name, r.ax);
        return -1;
    }
    return r.ax;
}

void CloseSourceFile()
{
    // Nothing was written to it, so a failed close loses nothing.
    if (source.Open)
        DosClose(source.Handle);
    source.Open = false;
}

bool CreateTargetFile(const char* Name)
{
    target.Name = Name;
    std::uint16_t attributes;
    if (Attributes(Name, attributes)) {
        if ((attributes & Directory) != 0)
            return NoteIoFailure("create", Name, "Is a directory");
        // A read-only list is one to leave alone, and DOS won't replace it.
        if ((attributes & ReadOnly) != 0)
            return Fail("replace", Name, 0x05);
    }
    // "Create new file" never opens an existing file, so no file of the
    // directory is ever overwritten.
    int error = ErrorFileExists;
    for (unsigned attempt = 0; attempt < 100 && error == ErrorFileExists; ++attempt) {
        FreshName(attempt, "TMP", target.TempName);
        DosCall r;
        r.ax = 0x5B00;
        r.cx = 0; // plain attributes
        r.dx = Offset(target.TempName);
        Int21(r);
        if (!r.Failed) {
            target.Handle = r.ax;
            target.Open = true;
            return true;
        }
        error = r.ax;
    }
    target.TempName[0] = '\0';
    return Fail("create", Name, error);
}

bool WriteTargetFile(const char* Data, std::size_t Size)
{
    if (int error = DosWrite(target.Handle, Data, Size))
        return Fail("write", target.Name, error);
    return true;
}

bool CommitTargetFile()
{
    // Commit (DOS 3.3 and later; older versions answer "invalid
    // function", and their close writes everything out).
    DosCall r;
    r.ax = 0x6800;
    r.bx = target.Handle;
    Int21(r);
    if (r.Failed && r.ax != 0x01)
        return Fail("write", target.Name, r.ax);
    target.Open = false;
    if (int error = DosClose(target.Handle))
        return Fail("write", target.Name, error);

    const ListFileServices services { Rename, Delete, Exists, FreshName };
    target.Swapping = true;
    ListReplacement done = ReplaceList(services, target.TempName, target.Name);
    target.Swapping = false;
    if (done.Error != 0) {
        if (done.BackupName[0] != '\0') {
            // Neither rename could be undone: say where the old list is.
            static char reason[64];
            const char* text = DosErrorText(done.Error);
            int at = 0;
            for (const char* p = text; *p != '\0' && at < 30; ++p)
                reason[at++] = *p;
            for (const char* p = "; the old list is "; *p != '\0'; ++p)
                reason[at++] = *p;
            for (const char* p = done.BackupName; *p != '\0'; ++p)
                reason[at++] = *p;
            reason[at] = '\0';
            return NoteIoFailure("replace", target.Name, reason);
        }
        return Fail("replace", target.Name, done.Error);
    }
    target.TempName[0] = '\0';
    return true;
}

void DiscardTargetFile()
{
    if (target.Open)
        DosClose(target.Handle);
    target.Open = false;
    if (target.TempName[0] != '\0')
        Delete(target.TempName);
    target.TempName[0] = '\0';
}

bool DiscardForBreak()
{
    if (target.Swapping)
        return true;
    DiscardTargetFile();
    return false;
}
