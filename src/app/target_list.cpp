#include "app/target_list.h"

#include "app/console.h"
#include "app/reader_warnings.h"
#include "app/warnings.h"
#include "platform/backup_name.h"
#include "text/numbers.h"
#include "text/text_helpers.h"

namespace {

// Refuses an old list that is a device or a FIFO, and one that is a
// directory or that this user may not replace when Replacing.
bool CheckReplacedList(const ListState& Old, const FileName& Name, bool Replacing, RunFailure& Failure)
{
    if (Old.Directory && Replacing)
        return !Failed(Failure, Name.Text, IoFailure("create", "Is a directory"));
    // A device or a FIFO would be replaced by a plain file, or written to;
    // a preview, which reads it, might wait for it or read it for ever.
    if (Old.NotRegular)
        return !Failed(Failure, Name.Text, IoFailure("replace", "it is not a regular file"));
    if (Old.NotWritable != nullptr && Replacing)
        return !Failed(Failure, Name.Text, IoFailure("replace", Old.NotWritable));
    return true;
}

// Refuses a list whose backup name is its own ("-o LIST.BAK --backup").
bool CheckBackupName(const FileName& Name, RunFailure& Failure)
{
    char backup[512];
    std::string_view name = Name.Text;
    std::size_t length = BackupNameOf(name.data(), name.size(), backup, sizeof backup);
    bool own = length != 0 && SameButCase({ backup, length }, name);
    constexpr std::string_view Own = " is its own backup name, which --backup would replace; ";
    if (own)
        Refuse(Failure, { name, Own, name, WasLeftAsItWas });
    return !own;
}

// A list of more names than one (hard links, as a tosser's own name for
// it) would be split: the new list takes this name, and the others keep
// the old one.
bool CheckHardLinks(const Options& Asked, const ListState& State, RunFailure& Failure)
{
    char n[24];
    constexpr std::string_view Split = " names (hard links), and the others would keep the old list; ";
    if (!Asked.Force) {
        Refuse(Failure, { Asked.Output.Text, " has ", Decimal(State.Names, n), Split, ListName(Asked), LeftAsItWas(Asked),
                            " (--force replaces it under this name alone)" });
        return false;
    }
    return WriteWarning(Failure, { Asked.Output.Text, " has ", Decimal(State.Names, n),
                                   " names (hard links): the new list takes this one, and the others keep the old list" });
}

// One run at a time replaces a list of the folder; a preview or a check
// replaces none. One that waits for another goes on with the list that
// one left.
bool TakeFoldersTurn(const Options& Asked, NewList& List, ListState& State, RunFailure& Failure)
{
    if (Asked.ToStandardOutput || Asked.Check)
        return true;
    FolderLock lock = LockListFolder(List, State);
    if (Failed(Failure, Asked.Output.Text, lock.Status))
        return false;
    if (lock.Busy)
        Refuse(Failure, { "another run of qn2areas is replacing a list in the folder of ", Asked.Output.Text, "; ",
                            ListName(Asked), LeftAsItWas(Asked), " (run again once it is done)" });
    return !lock.Busy;
}

} // namespace

TargetList::TargetList(const Options& Asked_, RunFailure& Failure_)
    : Asked(Asked_)
    , Failure(Failure_)
{
}

// Keeps Status, a failure on the list, as the run's failure, if it is one.
bool TargetList::Fails(const IoStatus& Status)
{
    return Failed(Failure, Asked.Output.Text, Status);
}

TargetList::~TargetList()
{
    CloseComparison(Comparison);
    if (Made)
        Discard();
}

bool TargetList::Open()
{
    if (Fails(LookUpNewList(List, Asked.Output, State)))
        return false;
    if (LocksListFolders && !TakeFoldersTurn(Asked, List, State, Failure))
        return false;
    // A preview replaces nothing, and needs no write access; a check
    // refuses what a run would.
    return CheckReplacedList(State, Asked.Output, !Asked.ToStandardOutput, Failure)
        && (!Asked.Backup || Asked.ToStandardOutput || CheckBackupName(Asked.Output, Failure))
        && (!HasHardLinks || State.Names == 1 || Asked.ToStandardOutput || CheckHardLinks(Asked, State, Failure));
}

bool TargetList::CheckSourceIsOther(const InFile& Source)
{
    IoAnswer same = IsReplacedList(Source, Asked.Source, List);
    if (Failed(Failure, Asked.Source.Text, same.Status))
        return false;
    // Its header and origin line would become areas; --force can't help.
    if (same.Yes)
        Refuse(Failure, { Asked.Source.Text, " is ", Asked.Output.Text, " itself, the list it would replace; ",
                            Asked.Output.Text, WasLeftAsItWas });
    return !same.Yes;
}

bool TargetList::Create()
{
    NewListMade made;
    NameTried tried = TryFreshNames([&](unsigned Attempt) {
        made = CreateNewList(List, Attempt, Asked.ToStandardOutput);
        return !made.Status.Failed() ? NameTried::Made : made.Taken ? NameTried::Taken : NameTried::Failed;
    });
    Made = tried == NameTried::Made;
    return Made || !Fails(made.Status);
}

void TargetList::StartWriting(bool Lf, bool OriginFirst)
{
    End = Lf ? ListLineEnd.substr(1) : ListLineEnd;
    if constexpr (ReadersChecked)
        Readers = StartReaderCheck(Asked, OriginFirst, Failure);
    Compares = State.Exists && !Asked.ToStandardOutput;
    if (Compares)
        StartComparison(Comparison, List);
    // A check names every line a run would change: what is written is held.
    if constexpr (DifferencesNamed) {
        Comparison.HoldsWritten = Asked.Check;
        StartHolding();
    }
}

bool TargetList::Write(const char* Data, std::size_t Size)
{
    bool wasSame = Compares && Comparison.Same;
    if (Compares)
        CompareWritten(Comparison, Data, Size);
    if (ReadersChecked && Readers != nullptr && !CheckWritten(*Readers, Data, Size))
        return false;
    // A check writes nowhere: what a run would write is only compared.
    if (Asked.Check)
        return true;
    // While the new list is the old one byte for byte, nothing of it is
    // written: at its first difference, what came before is written from
    // the old list, and at the end a list that is the old one goes unused.
    if constexpr (DefersNewList) {
        if (wasSame && Comparison.Same) {
            Comparison.Deferred += Size;
            return true;
        }
        if (wasSame && Fails(WriteDeferred(Comparison, List)))
            return false;
    }
    // A preview is never kept, nor a list that turns out the old one.
    bool mayBeDropped = Asked.ToStandardOutput || (Compares && Comparison.Same);
    return !Fails(WriteNewList(List, Data, Size, mayBeDropped));
}

TargetList::Written TargetList::EndWriting(ListDifferences& Differences)
{
    if (!Compares)
        return Written::Changed;
    if constexpr (DifferencesNamed) {
        if (Asked.Check)
            FindDifferences(Comparison, Differences);
    }
    bool same = IsWholeOldList(Comparison), written = true;
    // A new list that was the old one up to its end, but shorter, is
    // written now: it is not the old one.
    if constexpr (DefersNewList)
        written = same || Asked.Check || Comparison.Deferred == 0 || Comparison.Failure.Failed()
            || !Fails(WriteDeferred(Comparison, List));
    CloseComparison(Comparison);
    Compares = false;
    if (!written || Fails(Comparison.Failure))
        return Written::Failed;
    return same ? Written::Unchanged : Written::Changed;
}

bool TargetList::Finish(char* Block, std::size_t Size)
{
    if (ReadersChecked && Readers != nullptr && !FinishReaderCheck(*Readers, End.size() == 2))
        return false;
    // A preview, once decided: what waited in its file goes to standard
    // output. A failure to read that file back is told as its own.
    for (std::uint64_t at = 0; Asked.ToStandardOutput;) {
        IoRead read = ReadNewList(List, at, Block, Size);
        if (Failed(Failure, "the preview's temporary file", read.Status))
            return false;
        if (read.Got == 0)
            break;
        if (Failed(Failure, StdoutName, WriteStream(Stream::Output, Block, read.Got)))
            return false;
        at += read.Got;
    }
    return true;
}

bool TargetList::PutInPlace(bool Unchanged)
{
    if (unsigned removed = Asked.ToStandardOutput || Asked.Check ? 0 : RemoveLeftovers(List); removed != 0) {
        char n[24];
        WriteWarning(Failure, { "removed ", Decimal(removed, n), removed == 1 ? " file" : " files",
                                " that a stopped run left beside ", Asked.Output.Text });
    }
    if (Asked.ToStandardOutput || Asked.Check || Unchanged) {
        Discard();
        return true;
    }
    ListCommitted committed = CommitNewList(List, Asked.Backup);
    if (Fails(committed.Status))
        return false;
    const IoStatus& late = committed.Late;
    Made = false;
    // Once the list is in place, what could not be done is told, and is no
    // failure of the run: its backup, or the sync of its new name.
    bool backup = late.Failed() && late.What[0] == 'b';
    if (late.Failed())
        WriteWarning(Failure, { Asked.Output.Text, backup ? " was replaced, but its backup could not be kept: "
                                                        : " was replaced, but the system could not confirm that its new "
                                                          "name is on disk: ",
                                late.Reason });
    return true;
}

// The new list's file goes; a temporary name that stays behind (a named
// one, where the file system has no unnamed files) is told, and is no
// failure: the next run removes it.
void TargetList::Discard()
{
    Made = false;
    IoStatus removed = DiscardNewList(List);
    if (removed.Failed())
        WriteWarning(Failure, { "cannot remove the new list's temporary file beside ", Asked.Output.Text, ": ",
                                removed.Reason, " (the next run removes it)" });
}
