#include "app/keep_links.h"

#include <cstring>

#include "app/console.h"
#include "app/reader_warnings.h"
#include "app/warnings.h"
#include "text/text_helpers.h"

namespace {

// The rooms the merge works in: the text on its way out, the merged words
// of an area, its notes, and its old path, which --keep-paths keeps.
// The merged words of one area may fill a few lines where there is room.
constexpr std::size_t OutSize = MergeOutSize;
constexpr std::size_t WordsSize = MergedWordsLines * OldLineCapacity;
char Out[OutSize];
char Words[WordsSize];
char Notes[OldLineCapacity];
char KeptPath[OldLineCapacity];

// The new list, held while the merge keeps the old list's order: as much
// as a list of the size sysops have takes, its pages touched only as far
// as the list goes. Past it, the source's order is taken.
char HeldText[HeldTextSize];
HeldSpan HeldSpans[MostHeldAreas];
std::uint32_t FirstHeld[MostHeldAreas], LastHeld[MostHeldAreas], LastOfTag[2 * MostHeldAreas];
OrderRoom Order { HeldText, HeldTextSize, HeldSpans, FirstHeld, LastHeld, MostHeldAreas, LastOfTag };

// The first new areas, by tag and path, so that an area no longer listed
// whose path one of them has is told as most likely renamed in the BBS.
// DOS has no room for it in its one segment of code (MostNewPaths 0).
struct NewPath {
    char Tag[64];
    char Path[128];
    unsigned char TagSize, PathSize;
};
NewPath NewPaths[MostNewPaths == 0 ? 1 : MostNewPaths];
std::size_t NewPathCount = 0;

void KeepNewPath(std::string_view Tag, std::string_view Path)
{
    if (NewPathCount == MostNewPaths || Tag.size() > sizeof NewPath::Tag || Path.size() > sizeof NewPath::Path)
        return;
    NewPath& p = NewPaths[NewPathCount++];
    std::memcpy(p.Tag, Tag.data(), Tag.size());
    std::memcpy(p.Path, Path.data(), Path.size());
    p.TagSize = static_cast<unsigned char>(Tag.size());
    p.PathSize = static_cast<unsigned char>(Path.size());
}

// The tag of the new area with Path, in any case, or empty.
std::string_view NewTagWithPath(std::string_view Path)
{
    for (std::size_t i = 0; i < NewPathCount && MostNewPaths != 0; ++i) {
        const NewPath& p = NewPaths[i];
        if (SameButCase({ p.Path, p.PathSize }, Path))
            return { p.Tag, p.TagSize };
    }
    return {};
}

} // namespace

bool IndexOldList(OldListFile& Old, OldIndex& Index, const NewList& List, const Options& Asked, RunFailure& Failure)
{
    const char* name = Asked.Output.Text;
    if (!Index.Start(OldIndexRoom())) {
        Refuse(Failure, { "there is not enough memory for --keep-links; ", name, WasLeftAsItWas });
        return false;
    }
    if (!Old.Read(List, name, &Index, ~ListOffset { 0 }, Failure)
        || !IsTextList(Old.Found, name, ListName(Asked), LeftAsItWas(Asked), Failure))
        return false;
    const OldListFound& s = Old.Found;
    if (s.TooLongLine != 0) {
        char line[24], most[32];
        Refuse(Failure, { name, ": line ", Decimal(s.TooLongLine, line), " is longer than ",
                            Grouped(OldLineCapacity, most), " characters, more than --keep-links keeps; ", name,
                            WasLeftAsItWas });
        return false;
    }
    // Only DOS's room fills before the index's numbers do.
    if (s.Full) {
        char most[32];
        constexpr std::string_view MoreThanKept = " areas or comments, more than --keep-links keeps in the memory DOS has; ";
        Refuse(Failure, { name, " lists more than ", Grouped(Index.MostAreas(), most), MoreThanKept, name,
                            WasLeftAsItWas });
        return false;
    }
    if (s.TooLarge) {
        Refuse(Failure, { name, " is larger than --keep-links can index; ", name, WasLeftAsItWas });
        return false;
    }
    Index.Sort();
    return true;
}

LinkKeeper::LinkKeeper(OldListFile& Old_, OldIndex& Index, TargetList& To, const Options& Asked_, RunFailure& Failure_,
    const OldLineName& OldName_)
    : Old(Old_)
    , Asked(Asked_)
    , Failure(Failure_)
    , OldName(OldName_)
    , Text(Old_, Failure_)
    , Writer(To)
    , Merge(Text, Index, Writer, *this, { Asked_.KeepCase, Asked_.KeepPaths, Asked_.Force, Asked_.KeptTagCount != 0, To.LineEnd() },
          { Out, OutSize, Words, WordsSize, Notes, KeptPath, KeepsOldOrder && !Asked_.SourceOrder ? &Order : nullptr })
{
    NewPathCount = 0;
}

// Each is held, as far as the room goes, for the summary's list.
bool LinkKeeper::NewArea(std::string_view Tag, std::string_view Path)
{
    if (MostNewPaths != 0)
        KeepNewPath(Tag, Path);
    HoldSummaryLine(Held::NewArea, { Tag });
    return true;
}

bool LinkKeeper::CameBack(std::string_view Tag, std::string_view Words_)
{
    HoldSummaryLine(Held::CameBack, { Tag, ": ", Words_.empty() ? std::string_view("no links") : Words_ });
    return true;
}

bool LinkKeeper::Merged(std::string_view Tag, ListCount Times, ListCount Apart)
{
    char n[24];
    constexpr std::string_view Why = ", but a line whose first link is short stays a line of its own: Squish starts "
                                     "each line's short links from the system's own address, and on one line they "
                                     "would name other nodes";
    return WriteWarning(Failure, { Old.Name, ": area ", Tag, " is listed ", Decimal(Times, n),
                                       " times; their links and flags are merged", Apart == 0 ? "" : Why });
}

bool LinkKeeper::BaseChanges(std::string_view Tag, char From, char To_)
{
    auto base = [](char Of) -> std::string_view { return Of == '$' ? "Squish" : Of == '!' ? "JAM" : "*.MSG"; };
    HoldSummaryLine(Held::BaseChanged, { Tag, ": ", base(From), " to ", base(To_) });
    return true;
}

// The sysop may have moved its files, or edited the path by hand.
bool LinkKeeper::PathChanges(std::string_view Tag, std::string_view OldPath, std::string_view NewPath)
{
    HoldSummaryLine(Held::PathChanged, { Tag, ": ", OldPath, " to ", NewPath });
    return true;
}

bool LinkKeeper::PassthruPathLeft(std::string_view Tag, std::string_view OldPath)
{
    return WriteWarning(Failure, { Old.Name, ": area ", Tag, " was passthru, in ", OldPath,
                                       "; the BBS holds it now, so --keep-paths gives it the source's path" });
}

// The line is named in the file that holds it once the run is done.
bool LinkKeeper::NoLongerListed(ListCount Line, const OldLine& l, bool Kept)
{
    char n[24];
    std::string_view line = Decimal(Line, n);
    bool tagless = l.Tag.empty();
    // What --exclude leaves out is named as its doing.
    bool excluded = !tagless && IsExcluded(Asked, l.Tag);
    // A rename in the BBS keeps the path: the links are to move to the
    // new tag.
    std::string_view renamed = tagless || excluded || MostNewPaths == 0 ? std::string_view() : NewTagWithPath(l.Path);
    HoldSummaryLine(Kept ? Held::KeptAsComment : Held::Dropped,
        { tagless ? l.Path : l.Tag, " (", OldName.Before, OldName.Name, OldName.After, line, ")",
            tagless ? ", which has no area tag" : excluded ? ", left out by --exclude" : "", !Kept ? "" : ", with ",
            !Kept ? "" : l.Words.empty() ? "its note" : l.Words, renamed.empty() ? "" : "; likely renamed ", renamed,
            renamed.empty() ? "" : Kept ? ", the new area of its path: move its links there" : ", the new area of its path" });
    return true;
}

bool LinkKeeper::Refusing(bool Ok)
{
    const MergeRefusal& r = Merge.Refusal;
    if (Ok || r.Why == MergeRefusal::None)
        return Ok;
    char n[32], most[32];
    if (r.Why == MergeRefusal::LineTooLong) {
        Refuse(Failure, { Old.Name, ": area ", r.Tag, " would take a line of ", Grouped(r.Length, n),
                                " characters, and its note or its links leave no room on a line of the ",
                                Grouped(OldLineCapacity, most), " a list may hold; ", ListName(Asked), LeftAsItWas(Asked),
                                " (shorten the note of ", r.Tag, ", or give its links lines of their own, and run again)" });
    } else if (r.Why == MergeRefusal::CommentTooLong) {
        char line[24];
        Refuse(Failure, { Old.Name, ": line ", Decimal(r.Line, line),
                                " is too long to keep as a comment, even split between its links, in lines of the ",
                                Grouped(OldLineCapacity, most), " characters a list may hold; ", ListName(Asked),
                                LeftAsItWas(Asked), " (shorten its path, tag or note, or delete the line, and run again)" });
    } else {
        char of[32];
        Refuse(Failure, { Asked.Source.Text, " lists ", Grouped(r.Listed, n), " of the ", Grouped(r.Linked, of),
                                " areas that ", Old.Name, " links",
                                r.EndsCut ? ", and its last line has no line end, as a file cut short" : "", "; ",
                                ListName(Asked), LeftAsItWas(Asked),
                                " (--force converts it anyway, keeping the others as comments)" });
    }
    return false;
}

bool LinkKeeper::Finish()
{
    return Merge.Finish();
}
