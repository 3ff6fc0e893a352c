#include "app/convert.h"

#include <cstring>
#include <iterator>

#include "app/console.h"
#include "app/list_files.h"
#include "app/old_list_file.h"
#include "app/warnings.h"
#include "app/reader_warnings.h"
#include "arealist/utf16.h"
#include "platform/backup_name.h"

namespace {

// Both blocks are allocated once, so memory does not grow with the list;
// a system with little memory, such as DOS, has a smaller size.
constexpr std::size_t BlockSize = SourceBlockSize;
char SourceBlock[BlockSize];
constexpr std::size_t SmallBlockSize = std::size_t { 64 } * 1024;
char ListBlock[BlockSize];

// A plain run reads at most this much of the list it replaces, far more
// than any real list, to see what converting would drop.
constexpr ListOffset LookedAt = ListOffset { 4 } << 20;

// A source is read and written in small blocks up to this much, in large
// ones past it.
constexpr ListOffset LargeBlocksFrom = ListOffset { 4 } << 20;

// The tags seen, to find one listed again: the first 65,536 (500 on DOS,
// in its data segment), with room that does not grow with the list.
TagKey TagKeys[TagCapacity];
TagLine TagLines[TagCapacity];
TagSlot TagSlotRoom[TagSlots];

// The areas the keeper of links takes as values, a batch at a time, so
// that the conversion's loop and the keeper's each run on for a while.
ListArea GivenAreas[GivenAreaBatch];

// The conversion's text goes to the new list (or standard output), through
// the keeper of links where there is one; its warnings go to standard
// error. The first failure or refusal ends it.
class ListFileSink final : public AreaListSink {
public:
    ListFileSink(const ListOut& To, const Options& Asked, RunFailure& Failure, LinkKeeper* Keeper)
        : To(To)
        , Asked(Asked)
        , Failure(Failure)
        , Keeper(Keeper)
    {
    }

    bool WriteText(const char* Data, std::size_t Size) override
    {
        return Keeper != nullptr ? Keeper->TakeHeader(Data, Size) : WriteList(To, Data, Size);
    }

    bool LongLine(ListCount LineNumber) override
    {
        return !Repeats.Show(Repeated::LongLine) || WarnLongLine(Asked.Source.Text, LineNumber, Failure);
    }

    bool AreaWithoutTag(ListCount LineNumber, std::string_view Path) override
    {
        return !Repeats.Show(Repeated::NoTag) || WarnNoTag(Asked.Source.Text, LineNumber, Path, Failure);
    }

    bool RepeatedTag(ListCount LineNumber, ListCount FirstLine, std::string_view Tag) override
    {
        return !Repeats.Show(Repeated::ListedAgain)
            || WarnListedAgain(Asked.Source.Text, LineNumber, FirstLine, Tag, Asked.Readers, Failure);
    }

    bool TagsNotChecked(ListCount LineNumber) override
    {
        return WarnTagsNotChecked(Asked.Source.Text, LineNumber, TagCapacity, Failure);
    }

    bool LeftOut(std::string_view Tag) override { return IsExcluded(Asked, Tag); }

    bool SquishOwnArea(ListCount LineNumber, std::string_view Tag) override
    {
        if ((Asked.Readers & SquishEither) == 0)
            return true;
        char n[24];
        // NETMAIL and DUPES end Squish; BAD_MSGS takes its bad mail.
        constexpr std::string_view Does[3] = {
            ": Squish stops on area NETMAIL where squish.cfg declares it its netmail area (NetArea NETMAIL); --exclude "
            "NETMAIL leaves it out",
            ": Squish stops on area DUPES where squish.cfg declares it its dupe area (DupeArea DUPES); --exclude DUPES "
            "leaves it out",
            ": Squish tosses its bad mail into the path of area BAD_MSGS where squish.cfg declares it its bad-mail area "
            "(BadArea BAD_MSGS); --exclude BAD_MSGS leaves it out"
        };
        return WriteWarning(Failure, { Asked.Source.Text, ": line ", Decimal(LineNumber, n),
                                       Does[Tag[0] == 'N' ? 0 : Tag[0] == 'D' ? 1 : 2] });
    }

    bool JamAfterType(ListCount LineNumber, std::string_view Tag) override
    {
        char n[24];
        return !Repeats.Show(Repeated::JamAfterType)
            || WriteWarning(Failure, { Asked.Source.Text, ": line ", Decimal(LineNumber, n), ": area ", Tag,
                                       " is made a JAM base by a \"JAM\" past its type word (in its description, say)" });
    }

    bool NulLine(ListCount LineNumber) override
    {
        return !Repeats.Show(Repeated::NulLine) || WarnNulByte(Asked.Source.Text, LineNumber, Failure);
    }

    bool CommentPath(ListCount LineNumber, std::string_view Path, std::string_view Tag) override
    {
        char n[24];
        return WriteWarning(Failure, { Asked.Source.Text, ": line ", Decimal(LineNumber, n), ": the path ", Path,
                                       " starts with \";\", so every reader skips area ",
                                       Tag.empty() ? Path : Tag, " as a comment" });
    }

    bool PathUpperCased(ListCount LineNumber, std::string_view Path) override
    {
        return WarnUpperCased(Asked.Source.Text, LineNumber, Path, Failure);
    }

    bool Areas(const ListArea* Each, std::size_t Count) override
    {
        for (const ListArea* a = Each; a < Each + Count; ++a) {
            if (!Keeper->KeepArea(*a))
                return false;
        }
        return true;
    }

    // The lines that tell how many more warnings of each kind there were.
    bool TellRepeatsLeft() { return ::TellRepeatsLeft(Asked.Source.Text, Repeats, Failure); }

    bool NulByte(ListCount) override
    {
        // Forced, the lines that hold one are left out, each told.
        if (Asked.Force)
            return true;
        // A program or an archive, most likely: reading on would only make
        // a list of its bytes, and an endless source would never end.
        // No --force is offered: what it would make of a program is no list.
        Refuse(Failure, { Asked.Source.Text, " holds NUL bytes, so it is not a text list; ", ListName(Asked),
                            LeftAsItWas(Asked) });
        return false;
    }

private:
    const ListOut& To;
    const Options& Asked;
    RunFailure& Failure;
    LinkKeeper* Keeper; // null where no links are kept
    WarningCounts Repeats;
};

// The room a UTF-16 source is decoded into, a piece at a time.
char Decoded[DecodedSize];

// Reads a block of the source; the first is read until it holds enough to
// tell UTF-16 from 8-bit text, or the source ends.
bool ReadBlock(InFile& Source, std::size_t Size, bool First, std::size_t& Got, const Options& Asked, RunFailure& Failure)
{
    Got = 0;
    do {
        std::size_t got = 0;
        if (Failed(Failure, Asked.Source.Text, ReadSource(Source, SourceBlock + Got, Size - Got, got)))
            return false;
        if (got == 0)
            return true;
        Got += got;
    } while (First && Got < Utf16Sniff);
    return true;
}

// Feeds a block of UTF-16 text to the conversion as UTF-8.
void FeedUtf16(AreaListConversion& c, Utf16Decoder& d, const char* Data, std::size_t Size)
{
    while (Size > 0 && !AreaListDone(c))
        FeedAreaList(c, Decoded, DecodeUtf16(d, Data, Size, Decoded, DecodedSize));
}

// Feeds the whole source to the conversion; false once it failed or was
// refused. A list of the size sysops have is read and written in small
// blocks, so that memory is touched only as far as a block goes (each
// first touch costs); past 4 MiB, large blocks keep the system calls few.
bool ConvertSource(InFile& Source, AreaListConversion& c, const Options& Asked, RunFailure& Failure)
{
    ListOffset read = 0;
    Utf16Decoder utf16;
    c.OutSize = SmallBlockSize < BlockSize ? SmallBlockSize : BlockSize;
    StartAreaList(c);
    for (bool first = true; !AreaListDone(c); first = false) {
        std::size_t got = 0;
        if (read >= LargeBlocksFrom)
            c.OutSize = BlockSize;
        if (!ReadBlock(Source, c.OutSize, first, got, Asked, Failure))
            return false;
        read += got;
        if (got == 0)
            break;
        const char* data = SourceBlock;
        if (first) {
            std::size_t mark = StartUtf16(utf16, data, got);
            data += mark;
            got -= mark;
            if (utf16.Is != Utf16Decoder::None && !WriteWarning(Failure, { Asked.Source.Text, ": read as UTF-16 text" }))
                return false;
        }
        if (utf16.Is == Utf16Decoder::None)
            FeedAreaList(c, data, got);
        else
            FeedUtf16(c, utf16, data, got);
    }
    // A last byte alone is half a character.
    return !utf16.HasHalf || utf16.Ended || AreaListDone(c)
        || WriteWarning(Failure, { Asked.Source.Text, ": its last byte is half a UTF-16 character; it was left out" });
}

// Without --keep-links: refuses to replace a list whose links or origin
// line would be lost, unless --drop-links or --origin says otherwise.
bool CheckNothingIsDropped(const OldListFound& Old, const Options& Asked, RunFailure& Failure)
{
    const char* list = Asked.Output.Text;
    if (Old.Linked != 0) {
        char n[32];
        constexpr std::string_view Would = " to other nodes, which converting would drop; use --keep-links to keep "
                                           "them, or --drop-links to drop them";
        Refuse(Failure, { list, " links ", Grouped(Old.Linked, n), Old.Linked == 1 ? " area" : " areas", Would });
        return false;
    }
    if (Old.NotedOnly != 0) {
        char n[32];
        constexpr std::string_view Would = " that converting would drop; use --keep-links to keep them, or "
                                           "--drop-links to drop them";
        Refuse(Failure, { list, " holds notes on ", Grouped(Old.NotedOnly, n), Old.NotedOnly == 1 ? " area" : " areas",
                            Would });
        return false;
    }
    if (Old.HasOrigin && Asked.Origin.empty()) {
        constexpr std::string_view Would = " begins with an origin line, which converting would drop; use "
                                           "--keep-links to keep it, --origin to give one, or --drop-links to drop it";
        Refuse(Failure, { list, Would });
        return false;
    }
    return true;
}

// A source with no areas in place of a list that has some is most likely
// the wrong source; --force lets it empty the list, or, with --keep-links,
// keeps the old areas as comments.
bool CheckAreasLeft(const Options& Asked, OldListFile& Old, const ListState& State, ListCount Areas, RunFailure& Failure)
{
    if (Areas != 0 || !State.Exists || Asked.Force)
        return true;
    if (Old.Found.Cut && !Old.ReadOn(~ListOffset { 0 }, Failure))
        return false;
    ListCount oldAreas = Old.Found.Areas;
    if (oldAreas == 0)
        return true;
    char digits[24];
    Refuse(Failure, { Asked.Source.Text, " gives no areas, while ", Asked.Output.Text, " lists ",
                        Decimal(oldAreas, digits), "; ", ListName(Asked), LeftAsItWas(Asked),
                        Asked.KeepLinks ? " (--force keeps its areas as comments)" : " (--force empties it anyway)" });
    return false;
}

// Everything that must hold, and be read, before a byte of the new list
// is written, and then the new list's file itself (for a preview, the file
// it waits in until the run is decided). Origin becomes the old list's
// origin line when links are kept and no other is given. False, with the
// failure or refusal kept, when the run ends here; a refusal for what the
// old list holds is kept in Later, since what the source holds is told
// first.
bool Prepare(const Options& Asked, InFile& Source, NewList& List, bool Keeping, OldListFile& Old, OldIndex& Index,
    std::string_view& Origin, RunFailure& Failure)
{
    bool same = false;
    if (Failed(Failure, Asked.Source.Text, IsReplacedList(Source, Asked.Source, List, same)))
        return false;
    if (same) {
        // Its header and origin line would become areas; --force can't help.
        Refuse(Failure, { Asked.Source.Text, " is ", Asked.Output.Text,
                            " itself, the list it would replace; ", Asked.Output.Text, WasLeftAsItWas });
        return false;
    }
    // What the sysop added to the old list is kept (and without
    // --keep-links, not lost unseen: LookAtOldList).
    if (Keeping) {
        if (!IndexOldList(Old, Index, List, Asked, Failure))
            return false;
        // It stays in the old list's window until the header is written.
        if (Origin.empty() && Old.Found.HasOrigin && !Old.LineAt(Old.Found.OriginAt, Origin, Failure))
            return false;
    }
    // A check makes the new list's file too, so that it fails where a run
    // would (a folder it can't write in), but writes nothing into it and
    // only ever discards it.
    return CreateTargetList(List, Asked.Output, Asked.ToStandardOutput, Failure);
}

// Without --keep-links, once the new list is made: what the list it
// replaces holds that converting would drop, kept in Later as a refusal.
// A list that does not change loses nothing, and is not looked at again.
bool LookAtOldList(const Options& Asked, OldListFile& Old, const NewList& List, bool Unchanged, RunFailure& Later,
    RunFailure& Failure)
{
    if (Unchanged || (Asked.Force && Asked.DropLinks))
        return true;
    if (!Old.Read(List, Asked.Output.Text, nullptr, LookedAt, Failure))
        return false;
    if (!Asked.Force && !IsTextList(Old.Found, Asked.Output.Text, ListName(Asked), LeftAsItWas(Asked), Later))
        return true;
    if (!Asked.DropLinks)
        CheckNothingIsDropped(Old.Found, Asked, Later);
    return true;
}

// A source that is an AREAS.BBS (one tab away from AREAS.BAK) would turn
// its header and origin line into areas, and mark its paths twice: it is
// refused, with what gave it away, and --force is not offered.
bool CheckSourceIsNoAreaList(const Options& Asked, const AreaListResult& Done, RunFailure& Failure)
{
    bool marked = Done.AreasBbsLines != 0 && 2 * Done.AreasBbsLines >= Done.AreaCount;
    if (Asked.Force || (Done.HeaderTitleLine == 0 && !marked))
        return true;
    char n[24], of[32];
    constexpr std::string_view Marks = " of its areas have a base mark before the path or a link after the tag";
    Refuse(Failure, { Asked.Source.Text, " is an AREAS.BBS, not a Quenmarel list: ",
                        Done.HeaderTitleLine != 0 ? "this program's header title is its line " : "",
                        Done.HeaderTitleLine != 0 ? Decimal(Done.HeaderTitleLine, n) : Grouped(Done.AreasBbsLines, of),
                        Done.HeaderTitleLine != 0 ? "" : Marks, "; ", ListName(Asked), LeftAsItWas(Asked) });
    return false;
}

// Paths that no --map-path changed stay as the source gives them, most
// likely another system's among the mapped ones: told in one line.
bool TellUnmapped(const Options& Asked, const AreaListResult& Done, RunFailure& Failure)
{
    if (Done.Unmapped == 0)
        return true;
    char n[32], of[32], line[24];
    constexpr std::string_view Stay = " areas start with no --map-path FROM, and stay as they are (the first on line ";
    return WriteWarning(Failure, { Asked.Source.Text, ": the paths of ", Grouped(Done.Unmapped, n), " of ",
                                   Grouped(Done.AreaCount, of), Stay, Decimal(Done.FirstUnmapped, line), ")" });
}

// The conversion itself, once everything is prepared: what it made, and
// true once it is complete and its source is a Quenmarel list.
bool ConvertInto(const Options& Asked, InFile& Source, const ListOut& Writer, LinkKeeper* Keeper, std::string_view Origin,
    AreaListResult& Done, RunFailure& Failure)
{
    ListFileSink sink(Writer, Asked, Failure, Keeper);
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = ListBlock;
    c.Origin = Origin;
    c.KeepCase = Asked.KeepCase;
    c.Lf = Writer.LineEnd.size() == 1;
    if (Keeper != nullptr) {
        c.Given = GivenAreas;
        c.GivenSize = std::size(GivenAreas);
    }
    c.Filtering = Asked.ExcludedCount != 0;
    c.Maps = Asked.Maps;
    c.MapCount = Asked.MapCount;
    TagTable tags { TagKeys, TagLines, TagSlotRoom, TagCapacity, TagSlots };
    tags.SourceBytes = SourceLength(Source);
    c.Tags = &tags;
    bool read = ConvertSource(Source, c, Asked, Failure);
    CloseSource(Source);
    if (!read)
        return false;
    Done = FinishAreaList(c);
    return !Done.SinkFailed && sink.TellRepeatsLeft() && CheckSourceIsNoAreaList(Asked, Done, Failure)
        && TellUnmapped(Asked, Done, Failure);
}

// How the old list's lines are named once the run is done, where they then
// are: in the backup, or in the list that was replaced.
OldLineName NameOldLines(const Options& Asked)
{
    if (Asked.ToStandardOutput || Asked.Check)
        return { "", Asked.Output.Text, ": line " };
    static char backup[MostNameLength + 8];
    std::string_view name = Asked.Output.Text;
    std::size_t length = Asked.Backup ? BackupNameOf(name.data(), name.size(), backup, sizeof backup) : 0;
    if (length != 0)
        return { "", { backup, length }, ": line " };
    return { "the old ", name, ", line " };
}

// A preview, once decided: what waited in its file goes to standard output.
// A failure to read that file back is told as its own.
bool CopyToStandardOutput(NewList& List, RunFailure& Failure)
{
    for (std::uint64_t at = 0;;) {
        std::size_t got = 0;
        if (Failed(Failure, "the preview's temporary file", ReadNewList(List, at, SourceBlock, BlockSize, got)))
            return false;
        if (got == 0)
            return true;
        if (Failed(Failure, StdoutName, WriteStream(Stream::Output, SourceBlock, got)))
            return false;
        at += got;
    }
}

// Where the conversion's text goes: the new list (none for a check),
// compared as it goes with the list it replaces, and held to its readers.
ListOut WriterOf(const Options& Asked, NewList& List, bool Replaces, bool Lf, ListComparison& Compare,
    ReaderCheck* Readers, RunFailure& Failure)
{
    ListOut writer { Asked.Check ? nullptr : &List, &Asked, &Failure, Lf ? ListLineEnd.substr(1) : ListLineEnd, nullptr,
        Readers };
    if (Replaces && !Asked.ToStandardOutput) {
        StartComparison(Compare, List);
        writer.Compare = &Compare;
    }
    // A check names every line a run would change: what is written is held.
    if constexpr (DifferencesNamed) {
        Compare.HoldsWritten = Asked.Check;
        StartHolding();
    }
    return writer;
}

// Once the new list is all written: whether it is the old one, and for a
// check, where it is not. A list that could not be read back is a
// failure, not a change.
bool Compared(const Options& Asked, ListComparison& Compare, NewList& List, Converted& Result, RunFailure& Failure)
{
    if constexpr (DifferencesNamed) {
        if (Asked.Check)
            Result.Differs = FindDifferences(Compare, Result.Differences);
    }
    bool same = IsWholeOldList(Compare), written = true;
    // A new list that was the old one up to its end, but shorter, is
    // written now: it is not the old one.
    if constexpr (DefersNewList)
        written = same || Asked.Check || Compare.Deferred == 0 || Compare.Failure.Failed()
            || !Failed(Failure, Asked.Output.Text, WriteDeferred(Compare, List));
    CloseComparison(Compare);
    return written && !Failed(Failure, Asked.Output.Text, Compare.Failure) && same;
}

// Draws the run's seed, finds what the new list replaces and opens the
// source; false, with the failure kept, where the run ends there. A list on standard output
// previews what would replace Output.
bool OpenLists(const Options& Asked, NewList& List, ListState& State, InFile& Source, RunFailure& Failure)
{
    // Before any tag is seen, of the old list or the source.
    SeedTagFingerprints(RunSeed());
    if (Failed(Failure, Asked.Output.Text, LookUpNewList(List, Asked.Output, State)))
        return false;
    // One run at a time replaces a list of the folder; a preview or a
    // check replaces none. One that waits for another goes on with the
    // list that one left.
    bool busy = false;
    if (LocksListFolders && !Asked.ToStandardOutput && !Asked.Check
        && (Failed(Failure, Asked.Output.Text, LockListFolder(List, State, busy)) || busy)) {
        if (busy)
            Refuse(Failure, { "another run of qn2areas is replacing a list in the folder of ", Asked.Output.Text, "; ",
                                ListName(Asked), LeftAsItWas(Asked), " (run again once it is done)" });
        return false;
    }
    // A preview replaces nothing, and needs no write access; a check
    // refuses what a run would.
    if (!CheckReplacedList(State, Asked.Output, !Asked.ToStandardOutput, Failure)
        || (Asked.Backup && !Asked.ToStandardOutput && !CheckBackupName(Asked.Output, Failure)))
        return false;
    // A list of more names than one (hard links, as a tosser's own name
    // for it) would be split: the new list takes this name, and the others
    // keep the old one.
    if (HasHardLinks && State.Names > 1 && !Asked.ToStandardOutput) {
        char n[24];
        constexpr std::string_view Split = " names (hard links), and the others would keep the old list; ";
        if (!Asked.Force) {
            Refuse(Failure, { Asked.Output.Text, " has ", Decimal(State.Names, n), Split, ListName(Asked), LeftAsItWas(Asked),
                                " (--force replaces it under this name alone)" });
            return false;
        }
        if (!WriteWarning(Failure, { Asked.Output.Text, " has ", Decimal(State.Names, n),
                                     " names (hard links): the new list takes this one, and the others keep the old list" }))
            return false;
    }
    return OpenSourceList(Source, Asked.Source, Asked.FromStandardInput, Failure);
}

// The new list's file goes, where it is not put in place; a temporary name
// that stays behind (a named one, where the file system has no unnamed
// files) is told, and is no failure: the next run removes it.
bool Discard(const Options& Asked, NewList& List, RunFailure& Failure)
{
    IoStatus removed = DiscardNewList(List);
    return !removed.Failed()
        || WriteWarning(Failure, { "cannot remove the new list's temporary file beside ", Asked.Output.Text, ": ",
                                   removed.Reason, " (the next run removes it)" });
}

// Once the run is decided: the new list takes the old one's place, unless
// the run only previews or checks, or the list would not change; and what
// a run killed beyond holding left beside the list goes. False where the
// list could not be put in place; the caller then discards it.
bool PutInPlace(const Options& Asked, NewList& List, bool Unchanged, RunFailure& Failure)
{
    if (unsigned removed = Asked.ToStandardOutput || Asked.Check ? 0 : RemoveLeftovers(List); removed != 0) {
        char n[24];
        WriteWarning(Failure, { "removed ", Decimal(removed, n), removed == 1 ? " file" : " files",
                                " that a stopped run left beside ", Asked.Output.Text });
    }
    if (Asked.ToStandardOutput || Asked.Check || Unchanged) {
        Discard(Asked, List, Failure);
        return true;
    }
    IoStatus late;
    if (Failed(Failure, Asked.Output.Text, CommitNewList(List, Asked.Backup, late)))
        return false;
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

} // namespace

Converted ConvertAreaList(const Options& Asked, RunFailure& Failure)
{
    Converted result;
    NewList list;
    ListState state;
    InFile source;
    if (!OpenLists(Asked, list, state, source, Failure))
        return result;
    bool keeping = Asked.KeepLinks && state.Exists;
    std::string_view origin = Asked.Origin;
    OldListFile old;
    OldIndex index;
    RunFailure later;
    if (!Prepare(Asked, source, list, keeping, old, index, origin, Failure)) {
        CloseSource(source);
        old.Close();
        return result;
    }
    // A list of LF line ends alone (as a sysop on Linux made it) stays so.
    bool lf = Asked.Lf || (keeping && !Asked.Crlf && old.Found.HasLf && !old.Found.HasCr);
    ListComparison compare;
    ReaderCheck* readers = ReadersChecked ? StartReaderCheck(Asked, !origin.empty(), Failure) : nullptr;
    ListOut writer = WriterOf(Asked, list, state.Exists, lf, compare, readers, Failure);
    LinkKeeper keeper(old, index, writer, NameOldLines(Asked));
    // Nothing of the run is shown until it is decided: the source's own
    // refusals first, then the old list's.
    HoldMessages(Asked.KeepPaths);
    AreaListResult done;
    bool decided = ConvertInto(Asked, source, writer, keeping ? &keeper : nullptr, origin, done, Failure);
    // A plain run writes nothing more: whether the list changes is known.
    bool unchanged = decided && !keeping && writer.Compare != nullptr && Compared(Asked, compare, list, result, Failure);
    decided = decided && !Failure.Set() && (keeping || !state.Exists || LookAtOldList(Asked, old, list, unchanged, later, Failure))
        && CheckAreasLeft(Asked, old, state, done.AreaCount, Failure);
    if (decided && later.Set()) {
        Failure = later;
        decided = false;
    }
    decided = decided && (!keeping || keeper.Decide(done.EndsCut));
    if (decided && ReleaseWarnings(Failure) && (!keeping || keeper.Finish())
        && (!ReadersChecked || writer.Readers == nullptr || FinishReaderCheck(*writer.Readers, !lf))
        && (!Asked.ToStandardOutput || CopyToStandardOutput(list, Failure))) {
        old.Close();
        result.Areas = done.AreaCount;
        if (keeping)
            result.Kept = keeper.Kept();
        // A list that would not change is left as it is, backup and all.
        result.Unchanged = keeping ? writer.Compare != nullptr && Compared(Asked, compare, list, result, Failure) : unchanged;
        if (!Failure.Set() && PutInPlace(Asked, list, result.Unchanged, Failure)) {
            result.Replaced = !result.Unchanged && !Asked.Check && !Asked.ToStandardOutput;
            return result;
        }
        result = {};
    }
    if (!decided)
        DropHeldMessages();
    CloseComparison(compare);
    old.Close();
    Discard(Asked, list, Failure);
    return result;
}
