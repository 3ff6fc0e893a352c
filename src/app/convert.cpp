#include "app/convert.h"

#include <cstring>
#include <iterator>

#include "app/console.h"
#include "app/old_list_file.h"
#include "app/warnings.h"
#include "app/target_list.h"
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
    ListFileSink(TargetList& To, const Options& Asked, RunFailure& Failure, LinkKeeper* Keeper)
        : To(To)
        , Asked(Asked)
        , Failure(Failure)
        , Keeper(Keeper)
    {
    }

    bool WriteText(const char* Data, std::size_t Size) override
    {
        return Keeper != nullptr ? Keeper->TakeHeader(Data, Size) : To.Write(Data, Size);
    }

    bool LongLine(ListCount LineNumber) override
    {
        return !Repeats.Show(CappedWarning::LongLine) || WarnLongLine(Asked.Source.Text, LineNumber, Failure);
    }

    bool AreaWithoutTag(ListCount LineNumber, std::string_view Path) override
    {
        return !Repeats.Show(CappedWarning::NoTag) || WarnNoTag(Asked.Source.Text, LineNumber, Path, Failure);
    }

    bool RepeatedTag(ListCount LineNumber, ListCount FirstLine, std::string_view Tag) override
    {
        return !Repeats.Show(CappedWarning::ListedAgain)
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
        return !Repeats.Show(CappedWarning::JamAfterType)
            || WriteWarning(Failure, { Asked.Source.Text, ": line ", Decimal(LineNumber, n), ": area ", Tag,
                                       " is made a JAM base by a \"JAM\" past its type word (in its description, say)" });
    }

    bool NulLine(ListCount LineNumber) override
    {
        return !Repeats.Show(CappedWarning::NulLine) || WarnNulByte(Asked.Source.Text, LineNumber, Failure);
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
    TargetList& To;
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
        IoRead read = ReadSource(Source, SourceBlock + Got, Size - Got);
        if (Failed(Failure, Asked.Source.Text, read.Status))
            return false;
        if (read.Got == 0)
            return true;
        Got += read.Got;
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
// failure or refusal kept, when the run ends here.
bool Prepare(const Options& Asked, const InFile& Source, TargetList& List, bool Keeping, OldListFile& Old,
    OldIndex& Index, std::string_view& Origin, RunFailure& Failure)
{
    if (!List.CheckSourceIsOther(Source))
        return false;
    // What the sysop added to the old list is kept (and without
    // --keep-links, not lost unseen: LookAtOldList).
    if (Keeping) {
        if (!IndexOldList(Old, Index, List.File(), Asked, Failure))
            return false;
        // It stays in the old list's window until the header is written.
        if (Origin.empty() && Old.Found.HasOrigin && !Old.LineAt(Old.Found.OriginAt, Origin, Failure))
            return false;
    }
    return List.Create();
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
bool ConvertInto(const Options& Asked, InFile& Source, TargetList& List, LinkKeeper* Keeper, std::string_view Origin,
    AreaListResult& Done, RunFailure& Failure)
{
    ListFileSink sink(List, Asked, Failure, Keeper);
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = ListBlock;
    c.Origin = Origin;
    c.KeepCase = Asked.KeepCase;
    c.Lf = List.LineEnd().size() == 1;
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

// Ends the new list's writing: whether it is the old one, byte for byte,
// and for a check where it is not, into Result; false where it could not
// be written or compared.
bool EndWriting(TargetList& List, Converted& Result)
{
    TargetList::Written written = List.EndWriting(Result.Differences);
    Result.Unchanged = written == TargetList::Written::Unchanged;
    return written != TargetList::Written::Failed;
}

// Once converted, the run is decided. A plain run writes nothing more:
// whether the list changes is known, and what the old list holds may
// refuse it, but only after what the source holds. A run that keeps links
// is decided by what the source lists of the old list's areas.
bool Decide(const Options& Asked, TargetList& List, OldListFile& Old, LinkKeeper* Keeper, const AreaListResult& Done,
    Converted& Result, RunFailure& Failure)
{
    RunFailure later;
    if (Keeper == nullptr
        && (!EndWriting(List, Result) || Failure.Set()
            || (List.Replaced().Exists && !LookAtOldList(Asked, Old, List.File(), Result.Unchanged, later, Failure))))
        return false;
    if (Failure.Set() || !CheckAreasLeft(Asked, Old, List.Replaced(), Done.AreaCount, Failure))
        return false;
    if (later.Set()) {
        Failure = later;
        return false;
    }
    return Keeper == nullptr || Keeper->Decide(Done.EndsCut);
}

// The run, once the new list's place is known and the source is open:
// false, with the failure or refusal kept, where it ends before the new
// list is put in place (or, for a preview or a check, discarded).
bool RunConversion(const Options& Asked, TargetList& List, InFile& Source, Converted& Result, RunFailure& Failure)
{
    bool keeping = Asked.KeepLinks && List.Replaced().Exists;
    std::string_view origin = Asked.Origin;
    OldListFile old;
    OldIndex index;
    if (!Prepare(Asked, Source, List, keeping, old, index, origin, Failure))
        return false;
    // A list of LF line ends alone (as a sysop on Linux made it) stays so.
    List.StartWriting(Asked.Lf || (keeping && !Asked.Crlf && old.Found.HasLf && !old.Found.HasCr), !origin.empty());
    LinkKeeper keeper(old, index, List, Asked, Failure, NameOldLines(Asked));
    // Nothing of the run is shown until it is decided: the source's own
    // refusals first, then the old list's.
    HoldMessages(Asked.KeepPaths);
    AreaListResult done;
    LinkKeeper* kept = keeping ? &keeper : nullptr;
    if (!ConvertInto(Asked, Source, List, kept, origin, done, Failure)
        || !Decide(Asked, List, old, kept, done, Result, Failure)) {
        DropHeldMessages();
        return false;
    }
    if (!ReleaseWarnings(Failure) || (keeping && !keeper.Finish()) || !List.Finish(SourceBlock, BlockSize))
        return false;
    old.Close();
    Result.Areas = done.AreaCount;
    if (keeping) {
        Result.Kept = keeper.Kept();
        // A list that would not change is left as it is, backup and all.
        if (!EndWriting(List, Result))
            return false;
    }
    Result.Replaced = !Result.Unchanged && !Asked.Check && !Asked.ToStandardOutput;
    return !Failure.Set() && List.PutInPlace(Result.Unchanged);
}

// The source, closed however the run ends.
struct SourceFile {
    InFile File;
    ~SourceFile() { CloseSource(File); }
};

} // namespace

Converted ConvertAreaList(const Options& Asked, RunFailure& Failure)
{
    // Before any tag is seen, of the old list or the source.
    SeedTagFingerprints(RunSeed());
    // A list on standard output previews what would replace Output.
    TargetList list(Asked, Failure);
    SourceFile source;
    Converted result;
    bool done = list.Open()
        && !Failed(Failure, Asked.Source.Text,
            Asked.FromStandardInput ? OpenStandardInput(source.File) : OpenSource(source.File, Asked.Source))
        && RunConversion(Asked, list, source.File, result, Failure);
    if (!done)
        result = {};
    return result;
}
