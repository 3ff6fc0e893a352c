#include "app/keep_links.h"

#include <cstring>

#include "app/console.h"
#include "app/warnings.h"
#include "arealist/area_list.h"
#include "text/text_helpers.h"

namespace {

// The text on its way out. The words of an area, merged from each old line of its tag,
// are gathered in OldLineRoom, which the reading is done with.
#if defined(QN2AREAS_DOS)
constexpr std::size_t OutSize = 256;
#else
constexpr std::size_t OutSize = std::size_t { 64 } * 1024;
#endif
char Out[OutSize];
// The old path of an area, which --keep-paths keeps.
char KeptPath[OldLineCapacity];
// The notes of an area's old lines.
char Notes[OldLineCapacity];
} // namespace

bool WriteList(const ListOut& To, const char* Data, std::size_t Size)
{
    if (To.Compare != nullptr)
        CompareWritten(*To.Compare, Data, Size);
    if (To.Watch != nullptr && !ReadersDecided(*To.Watch))
        WatchReaders(*To.Watch, Data, Size);
    // A check writes nowhere: what a run would write is only compared.
    return To.List == nullptr || !Failed(*To.Failure, To.Run->Output.Text, WriteNewList(*To.List, Data, Size));
}

bool IndexOldList(OldListFile& Old, OldIndex& Index, const NewList& List, const Options& Run, RunFailure& Failure)
{
    const char* name = Run.Output.Text;
    if (!Index.Start(OldIndexRoom())) {
        Refuse(Failure, { "there is not enough memory for --keep-links; ", name, " was left as it was" });
        return false;
    }
    if (!Old.Read(List, name, &Index, ~ListCount { 0 }, Failure))
        return false;
    const OldListSummary& s = Old.Summary;
    if (s.TooLongLine != 0) {
        char line[24], most[32];
        Refuse(Failure, { name, ": line ", Decimal(s.TooLongLine, line), " is longer than ",
                            Grouped(OldLineCapacity, most), " characters, more than --keep-links keeps; ", name,
                            " was left as it was" });
        return false;
    }
    // Only DOS's room fills before the index's numbers do.
    if (s.Full) {
        char most[32];
        Refuse(Failure, { name, " lists more than ", Grouped(Index.MostAreas(), most), " areas or comments, more than "
                          "--keep-links keeps in the memory DOS has; ", name, " was left as it was" });
        return false;
    }
    if (s.TooLarge) {
        Refuse(Failure, { name, " is larger than --keep-links can index; ", name, " was left as it was" });
        return false;
    }
    Index.Sort();
    return true;
}

LinkKeeper::LinkKeeper(OldListFile& Old_, OldIndex& Index_, const ListOut& To_)
    : Old(Old_)
    , Index(Index_)
    , To(To_)
    , Words(OldLineRoom)
{
}

bool LinkKeeper::WriteOut()
{
    bool ok = WriteList(To, Out, OutUsed);
    OutUsed = 0;
    return ok;
}

bool LinkKeeper::Emit(std::string_view Text)
{
    while (!Text.empty()) {
        if (OutUsed == OutSize && !WriteOut())
            return false;
        std::size_t n = Text.size() < OutSize - OutUsed ? Text.size() : OutSize - OutUsed;
        std::memcpy(Out + OutUsed, Text.data(), n);
        OutUsed += n;
        Text.remove_prefix(n);
    }
    return true;
}

bool LinkKeeper::EmitLine(std::string_view Text)
{
    return Emit(Text) && Emit(To.LineEnd);
}

// An old area's line as it stands, but that a line which does not end in
// a note ends in a blank: Squish keeps the CR of CR LF on the last word,
// and a flag or a tag with a CR on it is another word.
bool LinkKeeper::EmitAreaLine(std::string_view Text)
{
    bool bare = !Text.empty() && Text.back() != ' ' && Text.back() != '\t' && Text.find(';') == std::string_view::npos
        && Text.size() < OldLineCapacity;
    return Emit(Text) && (!bare || Emit(" ")) && Emit(To.LineEnd);
}

bool LinkKeeper::TakeHeader(const char* Data, std::size_t Size)
{
    return Emit({ Data, Size });
}

// Adds a note to those of the area, unless it is there already; notes that
// would not fit its line are counted with the words, and the run refused.
void LinkKeeper::AddNote(std::string_view Note)
{
    std::string_view have(Notes, NotesUsed);
    if (have.find(Note) != std::string_view::npos)
        return;
    std::size_t gap = NotesUsed == 0 ? 0 : 1;
    if (NotesUsed + gap + Note.size() > OldLineCapacity) {
        WordsLost += gap + Note.size();
        return;
    }
    if (gap != 0)
        Notes[NotesUsed++] = ' ';
    std::memcpy(Notes + NotesUsed, Note.data(), Note.size());
    NotesUsed += Note.size();
}

// Adds a word to the merged words; from an area's second old line on,
// only one that is not there already.
void LinkKeeper::AddWord(std::string_view Word, bool Merging)
{
    std::string_view have(Words, Merging && WordsLost == 0 ? WordsUsed : 0);
    for (std::string_view w = NextWord(have); !w.empty(); w = NextWord(have)) {
        if (w == Word)
            return;
    }
    // A word that does not fit is counted, and the run refused: no link is
    // ever dropped from a line.
    if (WordsLost != 0 || WordsUsed + Word.size() + 1 > OldLineCapacity) {
        WordsLost += Word.size() + 1;
        return;
    }
    std::memcpy(Words + WordsUsed, Word.data(), Word.size());
    WordsUsed += Word.size();
    Words[WordsUsed++] = ' ';
}

// One area of the conversion: its old words added, and its line passed on.
bool LinkKeeper::KeepArea(const ListArea& Area)
{
    if (!TopDone && !EmitTop())
        return false;
    // A tag the source lists again: what the old list holds went to its
    // first line, and this one is counted no more.
    if (Area.Tag.empty() || Area.Repeated)
        return EmitLine(Area.Line);
    std::string_view path = Area.Path;
    OldMatch old;
    if (!GatherOld(Area.Tag, path, old) || !TellKept(Area.Tag, old))
        return false;
    // A base type in the source decides the mark; without one, the old
    // list's mark stays.
    return EmitKept(Area.HasRest ? Area.Mark : old.Mark, path, Area.Tag, old);
}

// The old lines of the tag: the live ones first; a dropped area kept as a
// comment gives its words only where no live line does, and then goes.
// Their words and notes are gathered, their comments written, and Path
// becomes the old one where --keep-paths keeps it.
bool LinkKeeper::GatherOld(std::string_view Tag, std::string_view& Path, OldMatch& m)
{
    WordsUsed = WordsLost = NotesUsed = 0;
    bool commented = false;
    auto visit = [&](bool Comments) {
        return Index.ForEachWith(FingerprintOf(Tag), [&](std::size_t i) {
            if (Index.Holds(i, OldIndex::Commented) != Comments) {
                commented = commented || !Comments;
                return true;
            }
            OldArea area = Index.AreaAt(i);
            std::string_view text;
            if (!Old.TextAt(area.At, std::size_t { area.WordsAt } + area.WordsSize, text, *To.Failure))
                return false;
            // A live line of the tag wins over a comment an earlier run
            // made; the comment stays as it is, so that nothing it holds
            // is lost.
            if (!SameButCase(text.substr(area.TagAt, area.TagSize), Tag) || (Comments && m.Live != 0))
                return true;
            Index.MarkTaken(i);
            if (m.Matches++ == 0) {
                m.Mark = Index.MarkOf(i);
                m.FirstAt = area.At;
                if (!SeePath(Tag, text.substr(0, area.TagAt), Path))
                    return false;
            }
            // The BBS holds the area now: it is no longer passthru.
            std::string_view words = text.substr(area.WordsAt, area.WordsSize);
            m.Merged += words.empty() ? 0 : 1;
            for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words)) {
                if (!IsPassthruWord(w))
                    AddWord(w, m.Matches > 1);
            }
            // The notes of every line of the tag, each once, in their order.
            if (area.NoteAt != 0) {
                std::string_view line;
                if (!Old.LineAt(area.At, line, *To.Failure))
                    return false;
                AddNote(line.substr(area.NoteAt));
            }
            return EmitComments(area);
        });
    };
    if (!visit(false))
        return false;
    m.Live = m.Matches;
    return !commented || visit(true);
}

// What the summary counts and names of an area, and a merge of its lines.
bool LinkKeeper::TellKept(std::string_view Tag, const OldMatch& m)
{
    // Each is held, as far as the room goes: the console names the first
    // MostNamed, the log all.
    if (m.Matches == 0) {
        ++Counts.New;
        HoldSummaryLine(Held::NewArea, { Tag });
    } else if (WordsUsed != 0) {
        ++Counts.Kept;
    }
    // Back from a comment an earlier run made: the uplink may have
    // unlinked it meanwhile, so it is named with the links it got back.
    if (m.Live == 0 && m.Matches != 0) {
        ++Counts.CameBack;
        HoldSummaryLine(Held::CameBack,
            { Tag, ": ", WordsUsed == 0 ? std::string_view("no links") : std::string_view(Words, WordsUsed - 1) });
    }
    // Lines without words add nothing: only a true merge is told.
    char n[24];
    return m.Merged <= 1
        || WriteWarning(*To.Failure, { Old.Name, ": area ", Tag, " is listed ", Decimal(static_cast<ListCount>(m.Merged), n),
                                       " times; their links and flags are merged" });
}

// Writes the kept area's line: its mark, path and tag, the words and notes
// gathered; refused where it would be longer than a list may hold.
bool LinkKeeper::EmitKept(char Mark, std::string_view Path, std::string_view Tag, const OldMatch& m)
{
    std::string_view note(Notes, NotesUsed);
    // The list must hold no line longer than it reads.
    std::size_t length = (Mark != 0 ? 1 : 0) + Path.size() + Tag.size() + 2 + WordsUsed + WordsLost + note.size();
    if (length > OldLineCapacity) {
        char n[32], most[32];
        Refuse(*To.Failure, { Old.Name, ": area ", Tag, " would take a line of ", Grouped(length, n),
                                " characters, more than the ", Grouped(OldLineCapacity, most), " a list may hold; ",
                                ListName(*To.Run), LeftAsItWas(*To.Run) });
        return false;
    }
    auto base = [](char Of) -> std::string_view { return Of == '$' ? "Squish" : Of == '!' ? "JAM" : "*.MSG"; };
    if (m.Matches != 0 && Mark != m.Mark
        && !WriteWarning(*To.Failure, { "area ", Tag, ": its base changes from ", base(m.Mark), " to ", base(Mark) }, '*'))
        return false;
    if (!(Mark == 0 || Emit({ &Mark, 1 })) || !Emit(Path) || !Emit(" ") || !Emit(Tag) || !Emit(" "))
        return false;
    if (!(note.empty() ? EmitLine({ Words, WordsUsed }) : Emit({ Words, WordsUsed }) && EmitLine(note)))
        return false;
    if (length <= GoldedLine)
        return true;
    // Longer than GoldED+ reads whole: told where the old list did not hold
    // the area at that length, counted where it did.
    std::string_view before;
    if (m.Matches != 0 && !Old.LineAt(m.FirstAt, before, *To.Failure))
        return false;
    SeeLongLine(m.Matches != 0 && before.size() > GoldedLine, Tag, length);
    return true;
}

void LinkKeeper::SeeLongLine(bool AsBefore, std::string_view Tag, std::size_t Length)
{
    LongLines& l = AsBefore ? Counts.LongAsBefore : Counts.LongNew;
    if (l.Count++ != 0)
        return;
    l.TagSize = Tag.size() < sizeof l.Tag ? Tag.size() : sizeof l.Tag;
    std::memcpy(l.Tag, Tag.data(), l.TagSize);
    l.Length = Length;
}

bool LinkKeeper::TellLongLines()
{
    const LongLines& l = Counts.LongNew;
    if (l.Count == 0)
        return true;
    char n[32], length[32];
    return WriteWarning(*To.Failure, { NewListName(*To.Run), ": ", Grouped(l.Count, n),
                                       l.Count == 1 ? " line is" : " lines are",
                                       " longer than GoldED+ reads whole (254 characters), the first area ",
                                       std::string_view(l.Tag, l.TagSize), "'s (", Grouped(l.Length, length),
                                       "); msged reads 1,023" });
}

// A kept area whose path is not the old line's (without its marks, and in
// any case unless --keep-case) is told, also with -q: the sysop may have
// moved its files, or edited the path by hand. With --keep-paths the old
// path stays, and Path becomes it.
bool LinkKeeper::SeePath(std::string_view Tag, std::string_view BeforeTag, std::string_view& Path)
{
    // The old path: the first word, without its marks. Mostly it is the
    // new path as it stands.
    std::size_t at = 0;
    while (at < BeforeTag.size() && (BeforeTag[at] == ' ' || BeforeTag[at] == '\t' || BeforeTag[at] == '#'
               || BeforeTag[at] == '$' || BeforeTag[at] == '!'))
        ++at;
    std::string_view rest = BeforeTag.substr(at);
    if (rest.size() > Path.size() && rest.substr(0, Path.size()) == Path && (rest[Path.size()] == ' ' || rest[Path.size()] == '\t'))
        return true;
    std::string_view old = NextWord(rest);
    // "P TAG" and "PASSTHRU TAG" name no path.
    if (old == Path || (!To.Run->KeepCase && SameButCase(old, Path)) || SameButCase(old, "P")
        || SameButCase(old, "PASSTHRU") || old.empty())
        return true;
    if (To.Run->KeepPaths) {
        // Kept beyond the old list's window, which the next reads move.
        std::memcpy(KeptPath, old.data(), old.size());
        Path = { KeptPath, old.size() };
        return true;
    }
    return WriteWarning(*To.Failure, { "area ", Tag, ": its path changes from ", old, " to ", Path }, '*');
}

// The kept comment lines right above an old area, which travel with it.
bool LinkKeeper::EmitComments(const OldArea& Area)
{
    if (Area.Above == 0)
        return true;
    std::size_t before = Index.CommentsBefore(Area.At);
    return EmitCommentRange(before - Area.Above, before);
}

bool LinkKeeper::EmitCommentRange(std::size_t From, std::size_t To_)
{
    for (std::size_t k = From; k < To_; ++k) {
        std::string_view text;
        if (!Old.LineAt(Index.CommentAt(k), text, *To.Failure) || !EmitLine(text))
            return false;
    }
    return true;
}

// The comment lines that stood above every area stay right under the
// header.
bool LinkKeeper::EmitTop()
{
    TopDone = true;
    return EmitCommentRange(0, Index.TopComments());
}

// Whether an old area's line carries anything the sysop added: links,
// flags or a note, which a dropped area keeps in its comment.
bool LinkKeeper::CarriesWhatWasAdded(std::size_t i) const
{
    return Index.Holds(i, OldIndex::Linked) || Index.Holds(i, OldIndex::Noted);
}

bool LinkKeeper::Decide()
{
    const Options& run = *To.Run;
    // The source is expected to list the linked areas that are neither
    // passthru nor kept as comments already: only those count, and only
    // what this run would newly drop.
    ListCount linked = 0, listed = 0, dropped = 0;
    for (std::size_t i = 0; i < Index.Count(); ++i) {
        bool commented = Index.Holds(i, OldIndex::Commented);
        bool expected = Index.Holds(i, OldIndex::Linked) && !Index.Holds(i, OldIndex::Passthru) && !commented;
        if (!CarriesWhatWasAdded(i))
            continue;
        linked += expected ? 1 : 0;
        if (Index.WasTaken(i)) {
            listed += expected ? 1 : 0;
            continue;
        }
        if (Index.Holds(i, OldIndex::Passthru) && !commented)
            continue;
        dropped += expected ? 1 : 0;
        // Written again at the end as a comment: the whole must fit.
        std::string_view text;
        if (!Old.LineAt(Index.AreaAt(i).At, text, *To.Failure))
            return false;
        if (!Index.Holds(i, OldIndex::Commented) && DroppedAreaMark.size() + text.size() > OldLineCapacity) {
            char n[24], most[32];
            constexpr std::string_view TooLong = " is too long to keep as a comment, longer than the ";
            Refuse(*To.Failure, { Old.Name, ": line ", Decimal(Index.AreaAt(i).Line, n), TooLong,
                                  Grouped(OldLineCapacity, most), " characters a list may hold; ", ListName(run),
                                  LeftAsItWas(run) });
            return false;
        }
    }
    // A source cut short, as by a crash while it was saved, would drop most
    // of what the sysop linked.
    if (run.Force || dropped < 3 || 2 * dropped <= linked)
        return true;
    char n[32], of[32];
    Refuse(*To.Failure, { run.Source.Text, " lists ", Grouped(listed, n), " of the ", Grouped(linked, of),
                          " areas that ", Old.Name, " links; ", ListName(run), LeftAsItWas(run),
                          " (--force converts it anyway, keeping the others as comments)" });
    return false;
}

// After the conversion, in the old list's order. First the passthru areas
// the source no longer lists, as they stand, and a warning for each other
// area it no longer lists; then, once the comments are written, those of
// them that carry what the sysop added, kept as comments, with those that
// were kept so before.
bool LinkKeeper::LeftOver(bool Commented)
{
    const char* source = To.Run->Source.Text;
    for (std::size_t i = 0; i < Index.Count(); ++i) {
        if (Index.WasTaken(i))
            continue;
        OldArea area = Index.AreaAt(i);
        std::string_view text;
        bool commented = Index.Holds(i, OldIndex::Commented);
        bool passthru = Index.Holds(i, OldIndex::Passthru) && !commented;
        bool asComment = commented || (!passthru && CarriesWhatWasAdded(i));
        if (Commented ? !asComment : commented)
            continue;
        // Its comments above it, then the line itself.
        if (Commented || passthru) {
            if (!EmitComments(area) || !Old.LineAt(area.At, text, *To.Failure) || (Commented && !Emit(DroppedAreaMark))
                || !(Commented ? EmitLine(text) : EmitAreaLine(text)))
                return false;
            if (!Commented && text.size() > GoldedLine)
                SeeLongLine(true, ParseOldLine(text, true).Tag, text.size());
            continue;
        }
        if (!Old.LineAt(area.At, text, *To.Failure))
            return false;
        bool kept = asComment;
        ++(kept ? Counts.AsComments : Counts.Dropped);
        OldLine l = ParseOldLine(text, true);
        // The line is named in the file that holds it once the run is done.
        char n[24];
        std::string_view line = Decimal(area.Line, n);
        const OldLineName& at = OldName;
        std::string_view what = l.Tag.empty() ? l.Path : l.Tag;
        bool told = WriteWarning(*To.Failure, { at.Before, at.Name, at.After, line, l.Tag.empty() ? ": " : ": area ", what,
            l.Tag.empty() ? " has no area tag" : " is no longer in ", l.Tag.empty() ? "" : source,
            !kept ? "; dropped" : "; kept as a comment, with ", !kept ? "" : l.Words.empty() ? "its note" : l.Words }, '*');
        if (!told)
            return false;
    }
    return true;
}

bool LinkKeeper::Finish()
{
    bool ok = (TopDone || EmitTop()) && LeftOver(false);
    // The other comment lines, as they stand, but for those that travel
    // with an area and for the header this program wrote at the top of the
    // list, which is written anew.
    std::size_t k = Index.TopComments();
    for (std::size_t j = 0; ok && j <= Index.Count(); ++j) {
        std::size_t ownedFrom = Index.CommentCount(), ownedTo = ownedFrom;
        if (j < Index.Count()) {
            OldArea area = Index.AreaAt(j);
            if (area.Above == 0)
                continue;
            ownedTo = Index.CommentsBefore(area.At);
            ownedFrom = ownedTo - area.Above;
        }
        ok = EmitCommentRange(k, ownedFrom > k ? ownedFrom : k);
        k = ownedTo > k ? ownedTo : k;
    }
    ok = ok && LeftOver(true);
    if (ok && OutUsed != 0)
        ok = WriteOut();
    ok = ok && TellLongLines();
    OutUsed = 0;
    return ok;
}
