#include "app/convert.h"

#if defined(QN2AREAS_PARALLEL)
#include <thread>
#endif

#include "app/console.h"
#include "app/keep_links.h"
#include "app/list_files.h"
#include "app/old_list_file.h"
#if defined(QN2AREAS_PARALLEL)
#include "app/parallel_convert.h"
#endif
#include "app/warnings.h"

namespace {

// Large blocks keep the number of system calls small; both buffers are
// allocated once, so memory does not grow with the list. A system with
// little memory, such as DOS, sets a smaller size.
#if defined(QN2AREAS_BLOCK_SIZE)
constexpr std::size_t BlockSize = QN2AREAS_BLOCK_SIZE;
#else
constexpr std::size_t BlockSize = std::size_t { 256 } * 1024;
#endif
char SourceBlock[BlockSize];
constexpr std::size_t SmallBlockSize = std::size_t { 64 } * 1024;
// The new list's text: two blocks that take turns where the system writes
// one while the next is filled; DOS writes each at once, in little room.
char TargetBlock[BlockSize];
#if !defined(QN2AREAS_DOS)
char SpareTargetBlock[BlockSize];
#endif

// The tags seen, to find one listed again: the first 65,536 (500 on DOS,
// in its one segment), with room that does not grow with the list.
#if defined(QN2AREAS_DOS)
constexpr std::size_t TagCapacity = 500, TagSlots = 512;
#else
constexpr std::size_t TagCapacity = std::size_t { 1 } << 16, TagSlots = std::size_t { 1 } << 17;
#endif
std::uint64_t TagKeys[TagCapacity];
TagLine TagLines[TagCapacity];
TagSlot TagSlotRoom[TagSlots];

#if defined(QN2AREAS_PARALLEL)
// The look for what converting would drop from the old list, on a thread
// of its own while the conversion starts: the new list is only a file
// without its name until the run commits it, and the run waits for the
// look before a warning is shown and before it commits, so that a refusal
// still comes first and changes nothing.
class DropCheck {
public:
    void Start(const NewList& List, const Options& Run)
    {
        Thread = std::thread([this, &List, &Run] { Ok = CheckNothingIsDropped(List, Run, Failure); });
    }

    // Waits for the look; false when it refused, its refusal kept in Into
    // unless a failure is kept there already.
    bool Finish(RunFailure& Into)
    {
        if (Thread.joinable()) {
            Thread.join();
            if (!Ok && !Into.Set())
                Into = Failure;
        }
        return Ok;
    }

    ~DropCheck()
    {
        if (Thread.joinable())
            Thread.join();
    }

private:
    std::thread Thread;
    RunFailure Failure;
    bool Ok = true;
};
#else
class DropCheck {
public:
    bool Finish(RunFailure&) { return true; }
};
#endif

// What a refusal says became of the list: nothing, or, for a list on
// standard output, that what was written ends there.
std::string_view LeftAsItWas(const Options& Run)
{
    return Run.ToStandardOutput ? "the list on standard output ends there" : " was left as it was";
}

std::string_view ListName(const Options& Run)
{
    return Run.ToStandardOutput ? "" : Run.Output.Text;
}

// The conversion's text goes to the new list (or standard output), its
// warnings to standard error; the first failure or refusal ends it.
class ListFileSink final : public AreaListSink {
public:
    ListFileSink(const ListOut& To, const Options& Run, RunFailure& Failure, int KeepLinksAfter, DropCheck& Check)
        : To(To)
        , Run(Run)
        , Failure(Failure)
        , KeepLinksAfter(KeepLinksAfter)
        , Check(Check)
    {
    }

    bool WriteText(const char* Data, std::size_t Size) override
    {
        if (KeepLinksAfter >= 0)
            return KeepLinksOf(To, Data, Size, KeepLinksAfter);
        return WriteList(To, Data, Size);
    }

    bool LongLine(ListCount LineNumber) override
    {
        if (!Check.Finish(Failure))
            return false;
        return !Counts.Show(Repeated::LongLine) || WarnLongLine(Run.Source.Text, LineNumber, Failure);
    }

    bool AreaWithoutTag(ListCount LineNumber, std::string_view Path) override
    {
        if (!Check.Finish(Failure))
            return false;
        return !Counts.Show(Repeated::NoTag) || WarnNoTag(Run.Source.Text, LineNumber, Path, Failure);
    }

    bool RepeatedTag(ListCount LineNumber, ListCount FirstLine, std::string_view Tag) override
    {
        if (!Check.Finish(Failure))
            return false;
        return !Counts.Show(Repeated::ListedAgain)
            || WarnListedAgain(Run.Source.Text, LineNumber, FirstLine, Tag, Failure);
    }

    bool TagsNotChecked(ListCount LineNumber) override
    {
        if (!Check.Finish(Failure))
            return false;
        return WarnTagsNotChecked(Run.Source.Text, LineNumber, TagCapacity, Failure);
    }

    bool PathUpperCased(ListCount LineNumber, std::string_view Path) override
    {
        if (!Check.Finish(Failure))
            return false;
        return WarnUpperCased(Run.Source.Text, LineNumber, Path, Failure);
    }

    // The lines that tell how many more warnings of each kind there were.
    bool Summarise() { return ::Summarise(Run.Source.Text, Counts, Failure); }

    bool NulByte(ListCount LineNumber) override
    {
        if (!Check.Finish(Failure))
            return false;
        if (Run.Force)
            return WarnNulByte(Run.Source.Text, LineNumber, Failure);
        // A program or an archive, most likely: reading on would only make
        // a list of its bytes, and an endless source would never end.
        Refuse(Failure, { Run.Source.Text, " holds NUL bytes, so it is not a text list; ", ListName(Run),
                            LeftAsItWas(Run), " (--force converts it anyway)" });
        return false;
    }

private:
    const ListOut& To;
    const Options& Run;
    RunFailure& Failure;
    int KeepLinksAfter; // the header's lines, after which links are kept; -1 for none
    DropCheck& Check;   // a refusal of the old list comes before any warning
    WarningCounts Counts;
};

// UTF-16 text starts with its byte order mark, FF FE or FE FF.
bool IsUtf16(const char* Data, std::size_t Size)
{
    if (Size < 2)
        return false;
    auto b0 = static_cast<unsigned char>(Data[0]), b1 = static_cast<unsigned char>(Data[1]);
    return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

// Feeds the whole source to the conversion; false once it failed or was
// refused. Keeping: where the list goes when its links are kept, or null.
bool ConvertSource(SourceFile& Source, AreaListConversion& c, const Options& Run, RunFailure& Failure,
    [[maybe_unused]] const ListOut* Keeping)
{
    StartAreaList(c);
#if defined(QN2AREAS_PARALLEL)
    std::uint64_t read = 0;
#endif
    // A list of the size sysops have is read in smaller blocks: memory is
    // touched only as far as a block goes, and each first touch costs.
    std::size_t size = SourceIsLarge(Source) || BlockSize < SmallBlockSize ? BlockSize : SmallBlockSize;
#if defined(QN2AREAS_PARALLEL)
    // A list read in parts on more than one core starts with one part's
    // worth, so that the blocks for one thread take little memory.
    bool parts = SourceIsLarge(Source) && ConvertsInParallel();
    if (parts)
        size = PartSize;
#endif
    for (bool first = true; !AreaListDone(c); first = false) {
        std::size_t got = 0;
        const char* block = nullptr;
        if (Keep(Failure, Run.Source.Text, ReadSource(Source, SourceBlock, size, block, got)))
            return false;
        if (got == 0)
            break;
        if (first && !Run.Force && IsUtf16(block, got)) {
            constexpr std::string_view Utf16 = " is UTF-16 text, as Notepad's \"Unicode\" saves it; "
                                               "save it as plain text (ANSI) and convert that; ";
            Refuse(Failure, { Run.Source.Text, Utf16, ListName(Run), LeftAsItWas(Run), " (--force converts it anyway)" });
            return false;
        }
        FeedAreaList(c, block, got);
#if defined(QN2AREAS_PARALLEL)
        read += got;
        // A large list goes on on more than one core.
        if (first && parts && !AreaListDone(c))
            return ConvertRestInParallel(
                Source, c, read, Run, Failure, Keeping != nullptr ? KeepLinksInParts(*Keeping) : nullptr);
#endif
    }
    return true;
}

// A source with no areas in place of a list that has some is most likely
// the wrong source; --force lets it empty the list.
bool CheckAreasLeft(const Options& Run, const NewList& List, const ListState& Old, ListCount Areas, RunFailure& Failure)
{
    if (Areas != 0 || !Old.Exists || Run.Force)
        return true;
    OldCount oldAreas = 0;
    if (!CountOldAreas(List, Run.Output.Text, oldAreas, Failure))
        return false;
    if (oldAreas == 0)
        return true;
    char digits[24];
    Refuse(Failure, { Run.Source.Text, " gives no areas, while ", Run.Output.Text, " lists ",
                        Decimal(oldAreas, digits), "; ", ListName(Run), LeftAsItWas(Run),
                        " (--force empties it anyway)" });
    return false;
}

// Everything that must hold, and be read, before a byte of the new list
// is written, and then the new list's file itself. Origin becomes the old
// list's origin line when links are kept and no other is given. False,
// with the failure or refusal kept, when the run ends here.
bool Prepare(const Options& Run, SourceFile& Source, NewList& List, const ListState& Old, bool Keeping,
    std::string_view& Origin, [[maybe_unused]] DropCheck& Check, RunFailure& Failure)
{
    bool same = false;
    if (Keep(Failure, Run.Source.Text, IsReplacedList(Source, Run.Source, List, same)))
        return false;
    if (same) {
        // Its header and origin line would become areas; --force can't help.
        Refuse(Failure, { Run.Source.Text, " is ", Run.Output.Text,
                            " itself, the list it would replace; ", Run.Output.Text, " was left as it was" });
        return false;
    }
    // What the sysop added to the old list: kept, or not lost unseen.
    if (Keeping) {
        std::string_view oldOrigin;
        if (!StartKeepingLinks(List, Run, oldOrigin, Failure))
            return false;
        if (Origin.empty())
            Origin = oldOrigin;
    } else if (Old.Exists && !Run.Force) {
#if defined(QN2AREAS_PARALLEL)
        // Beside the conversion, where a refusal would not come too late:
        // not for a list on standard output, which is shown as it comes.
        if (!Run.ToStandardOutput && std::thread::hardware_concurrency() >= 2) {
            Check.Start(List, Run);
            return CreateTargetList(List, Run.Output, Failure);
        }
#endif
        if (!CheckNothingIsDropped(List, Run, Failure))
            return false;
    }
    return Run.ToStandardOutput || CreateTargetList(List, Run.Output, Failure);
}

} // namespace

ListCount ConvertAreaList(const Options& Run, RunFailure& Failure)
{
    // A list on standard output previews what would replace Output.
    NewList list;
    ListState old;
    if (Keep(Failure, Run.Output.Text, LookUpNewList(list, Run.Output, old)))
        return 0;
    if (!Run.ToStandardOutput && !CheckReplacedList(old, Run.Output, Failure))
        return 0;
    SourceFile source;
    if (!OpenSourceList(source, Run.Source, Run.FromStandardInput, Failure))
        return 0;
    bool keeping = Run.KeepLinks && old.Exists;
    std::string_view origin = Run.Origin;
    DropCheck check;
    if (!Prepare(Run, source, list, old, keeping, origin, check, Failure)) {
        CloseSource(source);
        return 0;
    }

    ListOut writer { Run.ToStandardOutput ? nullptr : &list, &Run, &Failure };
    ListFileSink sink(writer, Run, Failure, keeping ? 3 + (origin.empty() ? 0 : 1) : -1, check);
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = TargetBlock;
    c.OutSize = BlockSize;
#if !defined(QN2AREAS_DOS)
    c.SpareOut = SpareTargetBlock;
#endif
    c.Origin = origin;
    c.KeepCase = Run.KeepCase;
    TagTable tags { TagKeys, TagLines, TagSlotRoom, TagCapacity, TagSlots };
    c.Tags = &tags;
    bool read = ConvertSource(source, c, Run, Failure, keeping ? &writer : nullptr);
    CloseSource(source);

    ListCount areas = 0;
    if (read) {
        AreaListResult done = FinishAreaList(c);
        areas = done.AreaCount;
        bool checked = check.Finish(Failure);
        bool kept = done.SinkFailed || !keeping || FinishKeepingLinks(writer);
        bool told = checked && sink.Summarise();
        if (checked && !done.SinkFailed && kept && told && CheckAreasLeft(Run, list, old, areas, Failure)) {
            if (Run.ToStandardOutput)
                return areas;
            IoStatus notSynced;
            if (!Keep(Failure, Run.Output.Text, CommitNewList(list, Run.Backup, notSynced))) {
                if (notSynced.Failed())
                    WriteWarning(Failure, { Run.Output.Text, " was replaced, but the system could not confirm that "
                                                             "its new name is on disk: ", notSynced.Reason });
                return areas;
            }
        }
    }
    if (!Run.ToStandardOutput)
        DiscardNewList(list);
    return 0;
}
