#include "platform/dos/system_files.h"
#include "platform/platform.h"

#include "platform/backup_name.h"
#include "platform/device_name.h"
#include "platform/dos/dos.h"
#include "platform/dos/replace_list.h"
#include "platform/exit_status.h"

namespace {

constexpr std::uint16_t ReadOnly = 0x01, Directory = 0x10;

// What the Ctrl-C handler must reach: the new list while it is being
// written, and whether it is being swapped in, when stopping would leave
// neither list in place.
NewList* volatile Writing = nullptr;
volatile bool Swapping = false;
// A Ctrl-C came during the swap, which ends the run once it is done.
volatile bool BreakPending = false;
// What the run says as a Ctrl-C ends it; the log line keeps the time it
// was given, since the handler asks DOS for nothing it need not.
LastWords Words;

// Says the last words, Replaced telling which, and ends the run, status 1.
[[noreturn]] void EndForBreak(bool Replaced)
{
    DosWrite(2, Replaced ? Words.After : Words.Before, Replaced ? Words.AfterSize : Words.BeforeSize);
    if (Words.Log != nullptr && Words.Log->Open)
        DosWrite(Words.Log->Handle, Words.Line, Words.LineSize);
    DosCall end;
    end.ax = 0x4C00 | StatusOf(ExitStatus::Failed);
    Int21(end);
    __builtin_unreachable();
}

IoStatus Fail(const char* What, int Code)
{
    return IoFailure(What, DosErrorText(Code));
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

// The time of day to the hundredth (DOS has no random numbers): CX the
// hours and minutes, DX the seconds and hundredths.
std::uint32_t TimeSeed()
{
    std::uint32_t hours, seconds;
    asm volatile("int $0x21" : "=c"(hours), "=d"(seconds) : "a"(0x2C00) : "cc");
    return (hours ^ seconds) | seconds << 16;
}

// "QN2A" and four hex digits that start at the clock's ticks, so that two
// runs in one directory seldom try the same names.
void FreshName(unsigned Attempt, const char* Extension, char* Room)
{
    static std::uint16_t start = 0;
    static bool started = false;
    if (!started) {
        start = static_cast<std::uint16_t>(TimeSeed());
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

// Opens the source with the call in r: the handle it gives is the source's.
IoStatus OpenWith(InFile& File, DosCall& r)
{
    Int21(r);
    if (r.Failed)
        return Fail("open", r.ax);
    File.Handle = r.ax;
    File.Open = true;
    return {};
}

// The full name DOS makes of Name (function 60h), into Room.
bool TrueName(const char* Name, char (&Room)[128])
{
    DosCall r;
    r.ax = 0x6000;
    r.si = Offset(Name);
    r.di = Offset(Room);
    Int21(r);
    return !r.Failed;
}

// Two names are one file when DOS makes the same full name of them, also
// for a file not there yet.
bool SameTrueName(const char* A, const char* B)
{
    char a[128], b[128];
    if (!TrueName(A, a) || !TrueName(B, b))
        return false;
    int i = 0;
    while (a[i] == b[i] && a[i] != '\0')
        ++i;
    return a[i] == b[i];
}

} // namespace


std::uint64_t RunSeed()
{
    return TimeSeed();
}

IoStatus OpenSource(InFile& File, const FileName& Name)
{
    std::uint16_t attributes;
    if (Attributes(Name.Text, attributes) && (attributes & Directory) != 0)
        return IoFailure("open", "Is a directory");
    DosCall r;
    r.ax = 0x3D00; // open for reading
    r.dx = Offset(Name.Text);
    return OpenWith(File, r);
}

IoStatus OpenStandardInput(InFile& File)
{
    DosCall r;
    r.ax = 0x4500; // a handle of its own for standard input
    r.bx = 0;
    return OpenWith(File, r);
}

IoRead ReadSource(InFile& File, char* Data, std::size_t Size)
{
    DosCall r;
    r.ax = 0x3F00;
    r.bx = File.Handle;
    r.cx = static_cast<std::uint16_t>(Size > 0x8000 ? 0x8000 : Size);
    r.dx = Offset(Data);
    Int21(r);
    if (r.Failed)
        return { Fail("read", r.ax) };
    return { {}, r.ax };
}

void CloseSource(InFile& File)
{
    if (File.Open)
        DosClose(File.Handle);
    File.Open = false;
}

// DOS's table of tags has one size whatever the source.
std::uint64_t SourceLength(const InFile&)
{
    return 0;
}

IoStatus LookUpNewList(NewList& List, const FileName& Name, ListState& State)
{
    List.FinalName = Name.Text;
    State.NotRegular = IsDeviceName(Name.Text);
    std::uint16_t attributes;
    if (Attributes(Name.Text, attributes)) {
        State.Exists = true;
        State.Directory = (attributes & Directory) != 0;
        // A read-only list is one to leave alone, and DOS won't replace it.
        if ((attributes & ReadOnly) != 0)
            State.NotWritable = "it is read-only (attrib -r makes it writable)";
    }
    return {};
}

// DOS runs one program at a time.
FolderLock LockListFolder(NewList&, ListState&)
{
    return {};
}

NewListMade CreateNewList(NewList& List, unsigned Attempt, bool Preview)
{
    // "Create new file" never opens an existing file, so no file of the
    // directory is ever overwritten. The Ctrl-C handler is told of the
    // name only once the file has it. The new list is made in the folder
    // of the list it replaces, where it is renamed (DOS renames only
    // within a drive); a preview waits in %TEMP%, where there is one, so
    // that only a directory a list is written to need take it, and beside
    // the list where %TEMP% names no folder there is.
    char name[sizeof List.TempName];
    DosCall r;
    for (int beside = Preview ? 0 : 1; beside < 2; ++beside) {
        std::size_t at = 0;
        if (beside == 0 && EnvironmentValue("TEMP", name, sizeof name - 14)) {
            while (name[at] != '\0')
                ++at;
            if (name[at - 1] != '\\')
                name[at++] = '\\';
        } else {
            beside = 1;
            at = FolderPartOf(List.FinalName);
            at = at + 13 <= sizeof name ? at : 0;
            for (std::size_t i = 0; i < at; ++i)
                name[i] = List.FinalName[i];
        }
        FreshName(Attempt, "TMP", name + at);
        r.ax = 0x5B00;
        r.cx = 0; // plain attributes
        r.dx = Offset(name);
        Int21(r);
        if (!r.Failed || r.ax != 3) // 3: no such path
            break;
    }
    if (r.Failed)
        return { Fail("create", r.ax), r.ax == ErrorFileExists };
    List.Handle = r.ax;
    List.Open = true;
    for (std::size_t i = 0; i < sizeof name; ++i)
        List.TempName[i] = name[i];
    Writing = &List;
    return {};
}

IoStatus WriteNewList(NewList& List, const char* Data, std::size_t Size, bool)
{
    int error = DosWrite(List.Handle, Data, Size);
    return error != 0 ? Fail("write", error) : IoStatus {};
}

ListCommitted CommitNewList(NewList& List, bool Backup)
{
    // Commit (DOS 3.3 and later; older versions answer "invalid
    // function", and their close writes everything out).
    DosCall r;
    r.ax = 0x6800;
    r.bx = List.Handle;
    Int21(r);
    if (r.Failed && r.ax != 0x01)
        return { Fail("write", r.ax) };
    List.Open = false;
    if (int error = DosClose(List.Handle))
        return { Fail("write", error) };

    const ListFileServices services { Rename, Delete, Exists, FreshName };
    char backup[80];
    std::size_t length = 0;
    while (List.FinalName[length] != '\0')
        ++length;
    const char* keepAs = Backup && BackupNameOf(List.FinalName, length, backup, sizeof backup) != 0 ? backup : nullptr;
    Swapping = true;
    ListReplacement done = ReplaceList(services, List.TempName, List.FinalName, keepAs);
    Swapping = false;
    if (BreakPending) {
        // A Ctrl-C during the swap: the list is whole under its name, new
        // or old, and the run ends now, with status 1.
        if (done.Error == 0)
            List.TempName[0] = '\0';
        Writing = nullptr;
        EndForBreak(done.Error == 0);
    }
    if (done.Error != 0) {
        if (done.BackupName[0] != '\0') {
            // Neither rename could be undone: say where the old list is.
            // Kept for the run: the status holds where it is.
            static char reason[128];
            const char* text = DosErrorText(done.Error);
            int at = 0;
            for (const char* p = text; *p != '\0' && at < 30; ++p)
                reason[at++] = *p;
            for (const char* p = "; the old list is "; *p != '\0'; ++p)
                reason[at++] = *p;
            for (const char* p = done.BackupName; *p != '\0'; ++p)
                reason[at++] = *p;
            reason[at] = '\0';
            return { IoFailure("replace", reason) };
        }
        return { Fail("replace", done.Error) };
    }
    List.TempName[0] = '\0';
    Writing = nullptr;
    return {};
}

IoStatus DiscardNewList(NewList& List)
{
    if (List.Open)
        DosClose(List.Handle);
    List.Open = false;
    int error = List.TempName[0] != '\0' ? Delete(List.TempName) : 0;
    List.TempName[0] = '\0';
    Writing = nullptr;
    return error != 0 && error != 2 ? Fail("remove", error) : IoStatus {}; // 2: no such file
}

bool DiscardForBreak()
{
    // Mid-swap the old list may have no name: the run goes on to the end
    // of the swap, and ends there, as a held signal ends it on Linux.
    if (Swapping) {
        BreakPending = true;
        return true;
    }
    if (NewList* list = Writing)
        DiscardNewList(*list);
    EndForBreak(false);
}

void SetLastWords(const LastWords& Said)
{
    Words = Said;
}

IoStatus OpenReplacedList(const NewList& List, InFile& File)
{
    DosCall r;
    r.ax = 0x3D00; // open for reading
    r.dx = Offset(List.FinalName);
    return OpenWith(File, r);
}

IoRead ReadSourceAt(InFile& File, std::uint64_t Offset, char* Data, std::size_t Size)
{
    DosCall r;
    r.ax = 0x4200; // move the file pointer to CX:DX from the start
    r.bx = File.Handle;
    r.cx = static_cast<std::uint16_t>(Offset >> 16);
    r.dx = static_cast<std::uint16_t>(Offset);
    Int21(r);
    if (r.Failed)
        return { Fail("read", r.ax) };
    return ReadSource(File, Data, Size);
}

IoRead ReadNewList(NewList& List, std::uint64_t Offset, char* Data, std::size_t Size)
{
    // "Create new file" opened it for reading as well.
    InFile file { List.Handle, true };
    return ReadSourceAt(file, Offset, Data, Size);
}

IoAnswer IsReplacedList(const InFile&, const FileName& Name, const NewList& List)
{
    // DOS can't tell which file standard input is.
    return { {}, Name.Word >= 0 && SameTrueName(Name.Text, List.FinalName) };
}

std::size_t FullNameOf(const FileName& Name, char* Room, std::size_t Size)
{
    char full[128];
    if (!TrueName(Name.Text, full))
        return 0;
    std::size_t n = 0;
    for (; n < Size && full[n] != '\0'; ++n)
        Room[n] = full[n];
    return n < sizeof full && full[n] == '\0' ? n : 0;
}

bool IsSameFile(const FileName& Name, const FileName& Other)
{
    return SameTrueName(Name.Text, Other.Text);
}

bool IsStandardStream(const FileName&, bool)
{
    // DOS can't tell which file a redirected stream is.
    return false;
}

unsigned RemoveLeftovers(const NewList&)
{
    // DOS's temporaries are named anew by each run and removed by it.
    return 0;
}
