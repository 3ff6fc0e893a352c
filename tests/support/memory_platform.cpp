/*
 * Carries out the platform calls of a run on the strings, counters and switches of the global
 * Memory, with no real file touched. Reads take from Memory.Source or Memory.OldList, told apart
 * by the handle's number. Writes to the new list gather in Memory.NewList, and only a commit
 * copies them to Memory.List. A test assigns Memory = {} before a run, which also sets the write
 * and open counts back to 0, and then picks the failures. The read positions are kept outside
 * Memory, so that assignment does not reset them.
 */
#include "memory_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

MemoryPlatform Memory;

namespace {

std::size_t ReadAt = 0;
int Reads = 0;
// The old list is opened by handles of its own, each read from its start.
constexpr int FirstOldHandle = 10;
// One position for each opening, found by handle less FirstOldHandle: the second opening gets
// handle 11 and entry 1. Entries are never removed, so a handle is not given out twice, even
// across runs.
std::vector<std::size_t> OldReadAt;

// The source has handle 3 and a closed file -1, both below FirstOldHandle.
bool IsOldList(const InFile& File)
{
    return File.Handle >= FirstOldHandle;
}

// Size bytes of the old list from At, counted.
std::size_t ReadOldList(std::size_t At, char* Data, std::size_t Size)
{
    // Held to the list's end, as std::string::copy throws for a start beyond it. Of a list of 10
    // bytes, 4 from offset 8 give 2, and from offset 12 give 0.
    std::size_t at = std::min(At, Memory.OldList.size());
    std::size_t got = std::min(Size, Memory.OldList.size() - at);
    Memory.OldList.copy(Data, got, at);
    Memory.OldListBytesRead += got;
    return got;
}

} // namespace

// A seed of its own each run, as the systems' is.
std::uint64_t RunSeed()
{
    static std::uint64_t runs = 0;
    // The factor is odd, so the products, taken modulo 2^64, differ from call to call and are not
    // 0, while the same order of runs gives the same seeds.
    return 0x2545f4914f6cdd1du * ++runs;
}

IoStatus OpenSource(InFile& File, const FileName&)
{
    File.Handle = 3;
    ReadAt = 0;
    Reads = 0;
    return {};
}

IoStatus OpenStandardInput(InFile& File)
{
    return OpenSource(File, {});
}

IoRead ReadSource(InFile& File, char* Data, std::size_t Size)
{
    IoRead read;
    if (IsOldList(File)) {
        std::size_t& at = OldReadAt[static_cast<std::size_t>(File.Handle - FirstOldHandle)];
        read.Got = ReadOldList(at, Data, Size);
        at += read.Got;
        return read;
    }
    // The count goes up before FailRead is looked at. The first read succeeds, so the failure
    // comes with part of the source already taken in; reads of the old list have returned above
    // and are not counted.
    if (++Reads == 2 && Memory.FailRead)
        return { IoFailure("read", "Input/output error") };
    read.Got = std::min(Size, Memory.Source.size() - ReadAt);
    std::memcpy(Data, Memory.Source.data() + ReadAt, read.Got);
    ReadAt += read.Got;
    return read;
}

void CloseSource(InFile& File)
{
    File.Handle = -1;
}

std::uint64_t SourceLength(const InFile& File)
{
    return IsOldList(File) ? Memory.OldList.size() : Memory.Source.size();
}

// The memory's list has no folder to close.
posix::NewList::~NewList() = default;

IoStatus LookUpNewList(NewList&, const FileName&, ListState& State)
{
    // The old list counts as existing even where a test leaves it empty.
    State.Exists = true;
    return {};
}

NewListMade CreateNewList(NewList&, unsigned, bool)
{
    Memory.NewList.clear();
    Memory.NewListOpen = true;
    return {};
}

IoStatus WriteNewList(NewList&, const char* Data, std::size_t Size, bool MayBeDropped)
{
    // The failing write is counted but adds nothing to NewList. With FailListWrite at 2, the first
    // write is kept, the second fails and ListWrites stays at 2 unless more is written. The count
    // starts from 1, so 0 matches no write.
    if (++Memory.ListWrites == Memory.FailListWrite)
        return IoFailure("write", "No space left on device");
    if (MayBeDropped)
        Memory.BytesThatMayBeDropped += Size;
    Memory.NewList.append(Data, Size);
    return {};
}

IoRead ReadNewList(NewList&, std::uint64_t Offset, char* Data, std::size_t Size)
{
    std::size_t at = std::min<std::size_t>(Offset, Memory.NewList.size());
    std::size_t got = std::min(Size, Memory.NewList.size() - at);
    Memory.NewList.copy(Data, got, at);
    return { {}, got };
}

FolderLock LockListFolder(NewList&, ListState&)
{
    return {};
}

ListCommitted CommitNewList(NewList&, bool)
{
    // A failed commit returns before anything changes: List keeps the old text and NewListOpen
    // stays true until DiscardNewList is called.
    if (Memory.FailCommit)
        return { IoFailure("replace", "Device or resource busy") };
    Memory.List = Memory.NewList;
    Memory.Committed = true;
    Memory.NewListOpen = false;
    return {};
}

IoStatus DiscardNewList(NewList&)
{
    // Recorded before the failure is given, so a discard whose temporary name stays behind still
    // counts as one.
    Memory.Discarded = true;
    Memory.NewListOpen = false;
    return Memory.FailDiscard ? IoFailure("remove", "Permission denied") : IoStatus {};
}

unsigned ListCodePage()
{
    return 0;
}

const char* ListTextOf(char** Args, int Word)
{
    return Args[Word];
}

IoStatus WriteStream(Stream s, const char* Data, std::size_t Size)
{
    if (s == Stream::Error) {
        // Only standard error can fail here; the write that fails is kept in neither Stderr nor
        // StderrWrites.
        if (++Memory.StderrCount == Memory.FailStderrWrite)
            return IoFailure("write", "Broken pipe");
        Memory.Stderr.append(Data, Size);
        Memory.StderrWrites.emplace_back(Data, Size);
    } else {
        Memory.Stdout.append(Data, Size);
    }
    return {};
}

IoStatus CloseOutputStream()
{
    return {};
}

IoStatus OpenReplacedList(const NewList&, InFile& File)
{
    // An opening that fails is counted but takes no handle.
    if (++Memory.OldOpens == Memory.FailOldOpen)
        return IoFailure("open", "Input/output error");
    File.Handle = FirstOldHandle + static_cast<int>(OldReadAt.size());
    OldReadAt.push_back(0);
    return {};
}

IoAnswer IsReplacedList(const InFile&, const FileName&, const NewList&)
{
    return {};
}

IoRead ReadSourceAt(InFile& File, std::uint64_t Offset, char* Data, std::size_t Size)
{
    if (IsOldList(File) && Memory.FailOldReadAt)
        return { IoFailure("read", "Input/output error") };
    // Reading by offset leaves the position in OldReadAt as it was, so it can be mixed with
    // reading in order. For the source it gives 0 bytes.
    return { {}, IsOldList(File) ? ReadOldList(static_cast<std::size_t>(Offset), Data, Size) : 0 };
}

bool ShowsUtf8(Stream)
{
    // One switch answers for whichever stream is asked about.
    return Memory.StderrIsTerminal;
}

IoStatus OpenLog(LogFile&, const FileName&)
{
    // A log can't be opened in memory, so a run that asks for one meets this failure.
    return IoFailure("open", "Permission denied");
}

bool IsSameFile(const FileName&, const FileName&)
{
    return false;
}

bool IsStandardStream(const FileName&, bool)
{
    return false;
}

IoStatus WriteLog(LogFile&, const char*, std::size_t)
{
    return {};
}

IoStatus CloseLog(LogFile&)
{
    return {};
}

// The memory system has no folders: a name is its own full path.
std::size_t FullNameOf(const FileName&, char*, std::size_t)
{
    return 0;
}

// Nothing stops a run in memory.
void SetLastWords(const LastWords&) { }

LocalTime Now()
{
    // A fixed value, not the clock, so that nothing a run writes depends on when it ran.
    return {};
}

unsigned RemoveLeftovers(const NewList&)
{
    return 0;
}
