// What the run needs from the system it runs on: the source list, the new
// list that replaces the old one, the command line's words as list text,
// and the two standard streams. Each system has its own folder beside this
// file with these operations, the file objects they work on, and its
// start-up code, which calls RunQn2areas (app/run.h) with the command line
// as UTF-8 words.
//
// Every operation that can fail returns an IoStatus: success, or what
// could not be done and the system's words for why. Nothing is recorded
// anywhere else; the caller decides what the user sees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arealist/index_room.h"
#include "system_limits.h"

struct IoStatus {
    const char* What = nullptr; // null on success; else "open", "read", "create", "write", "replace"
#if defined(QN2AREAS_DOS)
    // DOS's words are the program's own, which stay: kept by their place,
    // so that a status is as small to pass on as its code segment needs.
    const char* Reason = "";
#else
    char Reason[128] = {};      // the system's words, copied: the system may reuse its own
#endif

    bool Failed() const { return What != nullptr; }
};

// A failure of What for Reason. A reason longer than the room for it is
// cut at a character boundary, so that no UTF-8 character is split. (On
// DOS, Reason must stay as it is for the run.)
IoStatus IoFailure(const char* What, const char* Reason);

// What a read got: up to the bytes asked (0 at the end), or why it failed.
struct IoRead {
    IoStatus Status;
    std::size_t Got = 0;
};

// A system's yes or no, or why it could not tell.
struct IoAnswer {
    IoStatus Status;
    bool Yes = false;
};

// Why the list replaced is refused where it changed while the run read it
// (an editor that saved it in place, another run): the same on every
// system, and from the comparison.
constexpr const char* ListChanged = "it changed while qn2areas read it; run again";

// How many fresh names a new list may try before the run gives up.
constexpr unsigned FreshNameAttempts = 100;

// Tries fresh names, attempt after attempt, while each is taken: Try(n)
// says whether attempt n made its name, found it taken, or failed.
enum class NameTried { Made, Taken, Failed };
template <typename Attempt>
NameTried TryFreshNames(Attempt Try)
{
    for (unsigned attempt = 0; attempt < FreshNameAttempts; ++attempt) {
        if (NameTried tried = Try(attempt); tried != NameTried::Taken)
            return tried;
    }
    return NameTried::Taken;
}

// A file the user named: the text messages show, and the number of the
// command-line word it came from (-1 for none), through which Windows
// opens the very name the user typed, whatever UTF-8 can carry.
struct FileName {
    const char* Text = "";
    int Word = -1;
    // Bytes of that word before the name ("-o" of "-oNAME"): ASCII, so
    // the same count in every form of the word.
    std::size_t Skip = 0;
};

// The file objects of this system: InFile, NewList and LogFile.
#if defined(_WIN32)
#include "platform/windows/system_files.h"
#elif defined(QN2AREAS_DOS)
#include "platform/dos/system_files.h"
#else
#include "platform/posix/system_files.h"
#endif

// The source list. A directory is refused, in the words "Is a directory".
IoStatus OpenSource(InFile& File, const FileName& Name);
IoStatus OpenStandardInput(InFile& File);
// Reads the next block of the source into Data, up to Size bytes.
IoRead ReadSource(InFile& File, char* Data, std::size_t Size);
// Nothing was written to the source, so a failed close loses nothing.
void CloseSource(InFile& File);
// The source's length in bytes where the system knows it at once (a file),
// else 0: what the conversion sizes its tables by, never a limit.
std::uint64_t SourceLength(const InFile& File);

// What the new list will replace.
struct ListState {
    bool Exists = false;
    bool Directory = false;
    // A device, a FIFO or the like (after links): no list to replace.
    bool NotRegular = false;
    // Null when this user may replace it; otherwise the system's words for
    // why not (a read-only list is one to leave alone, as DOS does).
    const char* NotWritable = nullptr;
    // Its names (hard links): the new list takes this one only. DOS has
    // no file of more names than one (HasHardLinks).
    unsigned long Names = 1;
};

// The new list. It is written beside the list it replaces and only takes
// that list's name once it is complete, so that a failed or interrupted
// run leaves the old list exactly as it was.
//
// Finds what Name leads to (through symbolic links where the system has
// them) and what is there now.
IoStatus LookUpNewList(NewList& List, const FileName& Name, ListState& State);
// Keeps other runs from replacing a list in the same folder while this one
// goes on: an advisory lock on the list's folder, which leaves no file
// behind, held until the run ends (POSIX; elsewhere none). Where another
// run holds it, this one waits a few seconds, then tells it Busy; a run
// that had to wait looks up again what it replaces, into State.
// Where the system has no such lock, LocksListFolders is false.
struct FolderLock {
    IoStatus Status;
    bool Busy = false;
};
FolderLock LockListFolder(NewList& List, ListState& State);
// Creates the new list's file, unnamed where the system can make one and
// otherwise under fresh name number Attempt; a failure is Taken where a
// file of that name exists already, and another attempt may succeed. A
// Preview's file is never committed: it goes with its handle, however the
// run ends (on DOS, which has no such file, by its name in %TEMP% as the
// run ends, Ctrl-C too).
struct NewListMade {
    IoStatus Status;
    bool Taken = false;
};
NewListMade CreateNewList(NewList& List, unsigned Attempt, bool Preview);
// Appends Size bytes from Data. MayBeDropped tells that the new list may
// yet be dropped unused (a preview always is; a list that is so far the
// old one byte for byte may be): the disk is then not asked to start on it.
IoStatus WriteNewList(NewList& List, const char* Data, std::size_t Size, bool MayBeDropped);
// Reads back up to Size bytes of what was written, from Offset on: a new
// list that only previews is read back to standard output.
IoRead ReadNewList(NewList& List, std::uint64_t Offset, char* Data, std::size_t Size);
// Makes the new list durable and puts it in place of the old one, with the
// old one's permissions and owner where the system has them. With Backup,
// the old list is kept as its backup name (platform/backup_name.h), which
// changes only with the new list in place: a backup that can't be made
// fails the commit, with the old list and the older backup in place.
// Late tells what failed once the list was in place: its backup could not
// take its name ("back up"), or the system could not confirm that the
// list's new name is on disk ("sync").
struct ListCommitted {
    IoStatus Status;
    IoStatus Late = {};
};
ListCommitted CommitNewList(NewList& List, bool Backup);
// Removes what was written; the old list stays as it was. A temporary
// name that could not go stays behind: what kept it is returned ("remove").
IoStatus DiscardNewList(NewList& List);
// Removes what a run killed beyond holding (SIGKILL, a power cut) left
// beside the list that List replaces: only files of the names a run gives
// its temporaries, the user's own, untouched for ten minutes. Returns how
// many were removed.
unsigned RemoveLeftovers(const NewList& List);

// Opens for reading the list that List will replace (once looked up).
IoStatus OpenReplacedList(const NewList& List, InFile& File);
// Reads up to Size bytes of a file so opened, from Offset on.
IoRead ReadSourceAt(InFile& File, std::uint64_t Offset, char* Data, std::size_t Size);
// Whether the open Source, named Name, is that very list. Where the system
// can't tell (standard input on DOS), it is taken as another file.
IoAnswer IsReplacedList(const InFile& Source, const FileName& Name, const NewList& List);

// Command-line word number Word as AREAS.BBS, a DOS text file, takes it:
// on Windows in the OEM code page that DOS text is written in, elsewhere
// as it stands. Null when the word holds characters that code page lacks.
// What it returns stays as it is for the whole run.
const char* ListTextOf(char** Args, int Word);
// The number of that code page where it is not the word as it stands
// (Windows: the OEM code page), else 0.
unsigned ListCodePage();

// A number drawn at random as the run starts (on DOS, from the clock):
// the seed of its tags' fingerprints, so that no list can be made whose
// tags share them.
std::uint64_t RunSeed();

// The room the index of an old list lives in: memory that grows, or on
// DOS the conventional memory above the program, past the held messages.
IndexRoom& OldIndexRoom();

// DOS keeps the program's code in one 64 KiB segment and its data and
// stack in another; large tables live in the conventional memory above
// them, which DOS gave the program with them, their bytes reached by
// offset from there. Its first HeldMessagesSize bytes hold the messages a
// run holds back until it is decided. StartFarMemory finds where that
// memory starts, for PutFar and GetFar, and returns how many bytes it has.
// Defined on DOS alone, where HeldInFarMemory.
std::uint32_t StartFarMemory();
void PutFar(std::uint32_t At, const void* Data, std::size_t Size);
void GetFar(std::uint32_t At, void* Data, std::size_t Size);

// The run's log (--log): a file that each message is appended to. Only a
// regular file or a character device (such as /dev/null) is opened, and
// nothing that can keep the run waiting (a FIFO); a missing log is made,
// never through a link that leads nowhere yet.
IoStatus OpenLog(LogFile& Log, const FileName& Name);
// Whether Name and Other are the same file, whatever names or links lead
// to it; two names of files not there yet are the same where they name
// the same place. The log is kept out of the files of the run so.
bool IsSameFile(const FileName& Name, const FileName& Other);
// Whether Name is the file that standard input (Input) or output is.
// DOS can't tell which file a redirected stream is (KnowsStandardStreams).
bool IsStandardStream(const FileName& Name, bool Input);
IoStatus WriteLog(LogFile& Log, const char* Data, std::size_t Size);
IoStatus CloseLog(LogFile& Log);

// Name as a full path (with its drive or from the root), written into
// Room: the log names the list so, wherever the run was started. Returns
// its length, or 0 where the system can't tell or Room is too small.
std::size_t FullNameOf(const FileName& Name, char* Room, std::size_t Size);

// The local time, for the log's lines.
struct LocalTime {
    int Day = 1, Month = 1, Hour = 0, Minute = 0, Second = 0; // Month from 1
};
LocalTime Now();

// Writes t as the log's lines show it, "DD Mon HH:MM:SS", into the 15
// bytes from At.
inline void WriteLogTime(char* At, const LocalTime& t)
{
    static constexpr char Months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto two = [](char* To, int n) {
        n = n >= 0 && n <= 99 ? n : 0;
        To[0] = static_cast<char>('0' + n / 10);
        To[1] = static_cast<char>('0' + n % 10);
    };
    int month = t.Month >= 1 && t.Month <= 12 ? t.Month - 1 : 0;
    two(At, t.Day);
    At[2] = ' ';
    for (int i = 0; i < 3; ++i)
        At[3 + i] = Months[3 * month + i];
    At[6] = ' ';
    two(At + 7, t.Hour);
    At[9] = ':';
    two(At + 10, t.Minute);
    At[12] = ':';
    two(At + 13, t.Second);
}

// What a run that a signal or Ctrl-C stops says as it ends: on standard
// error Before while the old list is in place, After once the new one has
// taken its place; and, where Log is not null, Line to the log, whose time
// (as WriteLogTime writes it, from its third byte) the system brings up to
// the moment it stops where it can. The texts stay as they are until the
// next call.
struct LastWords {
    const char* Before = nullptr;
    std::size_t BeforeSize = 0;
    const char* After = nullptr;
    std::size_t AfterSize = 0;
    LogFile* Log = nullptr;
    char* Line = nullptr;
    std::size_t LineSize = 0;
};
void SetLastWords(const LastWords& Said);

enum class Stream { Output, Error };

// Writes all of Data to the stream.
IoStatus WriteStream(Stream s, const char* Data, std::size_t Size);
// Whether the stream is a terminal that shows UTF-8 text (not on DOS,
// whose console shows every byte as a letter of its code page).
bool ShowsUtf8(Stream s);
// The last step of standard output: anything the system still holds for
// it is pushed out.
IoStatus CloseOutputStream();
