#include "arealist/link_merge.h"

#include <cstring>

#include "arealist/simd.h"
#include "text/text_helpers.h"

LinkMerge::LinkMerge(OldListText& Old_, OldIndex& Index_, MergeWriter& Out_, MergeTeller& Tell_,
    const MergeOptions& Options_, const MergeRoom& Room_)
    : Old(Old_)
    , Index(Index_)
    , Writer(Out_)
    , Tell(Tell_)
    , Options(Options_)
    , Room(Room_)
{
}

LinkMerge::~LinkMerge()
{
    if constexpr (!KeepsOldOrder)
        return;
    for (std::size_t s = 0; s < SpanCount; ++s) {
        if (Room.Order->Spans[s].Slot != 0)
            Room.Order->LastOfTag[Room.Order->Spans[s].Slot - 1] = 0;
    }
}

bool LinkMerge::WriteOut()
{
    bool ok = Writer.Write(Room.Out, OutUsed);
    OutUsed = 0;
    return ok;
}

bool LinkMerge::EmitOn(std::string_view Text)
{
    // Held while the old list's order is kept, as far as the room goes.
    if (KeepsOldOrder && Ordering) {
        OrderRoom& o = *Room.Order;
        if (Text.size() <= o.TextSize - HeldUsed) {
            std::memcpy(o.Text + HeldUsed, Text.data(), Text.size());
            HeldUsed += Text.size();
            return true;
        }
        if (!LoseOrder())
            return false;
    }
    while (!Text.empty()) {
        if (OutUsed == Room.OutSize && !WriteOut())
            return false;
        std::size_t n = Text.size() < Room.OutSize - OutUsed ? Text.size() : Room.OutSize - OutUsed;
        std::memcpy(Room.Out + OutUsed, Text.data(), n);
        OutUsed += n;
        Text.remove_prefix(n);
    }
    return true;
}

// The start of a kept area's line: its mark, path and tag.
bool LinkMerge::EmitHead(char Mark, std::string_view Path, std::string_view Tag)
{
    return (Mark == 0 || Emit({ &Mark, 1 })) && Emit(Path) && Emit(" ") && Emit(Tag) && Emit(" ");
}

bool LinkMerge::EmitLine(std::string_view Text)
{
    return Emit(Text) && Emit(Options.LineEnd);
}

// An old area's line as it stands, but that a line which does not end in
// a note ends in a blank: Squish keeps the CR of CR LF on the last word,
// and a flag or a tag with a CR on it is another word.
bool LinkMerge::EmitAreaLine(std::string_view Text)
{
    bool bare = !Text.empty() && Text.back() != ' ' && Text.back() != '\t' && Text.find(';') == std::string_view::npos
        && Text.size() < OldLineCapacity;
    return Emit(Text) && (!bare || Emit(" ")) && Emit(Options.LineEnd);
}

// Whether a dropped area's old line can be kept as comments: whole, or
// split between its words, each comment no longer than a list may hold.
bool LinkMerge::FitsAsComment(const OldArea& Area, std::string_view Text)
{
    std::size_t head = DroppedAreaMark.size() + Area.WordsAt;
    if (DroppedAreaMark.size() + Text.size() <= OldLineCapacity)
        return true;
    if (!SplitsLongLines || Area.WordsAt == 0 || head + (Area.NoteAt == 0 ? 0 : Text.size() - Area.NoteAt) > OldLineCapacity)
        return false;
    std::string_view words = Text.substr(Area.WordsAt, Area.WordsSize);
    for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words)) {
        if (head + w.size() + 1 > OldLineCapacity)
            return false;
    }
    return true;
}

// A dropped area kept as a comment: its old line after the mark, or,
// where that is longer than GoldED+ reads whole, comments of the same
// tag that each are, so that no part of one is taken for an area.
bool LinkMerge::EmitDropped(const OldArea& Area, std::string_view Text)
{
    if (!SplitsLongLines || DroppedAreaMark.size() + Text.size() <= GoldedLine || Area.WordsAt == 0)
        return Emit(DroppedAreaMark) && EmitLine(Text);
    std::string_view note = Area.NoteAt == 0 ? std::string_view() : Text.substr(Area.NoteAt);
    return EmitSplit({ { DroppedAreaMark, Text.substr(0, Area.WordsAt) } }, Text.substr(Area.WordsAt, Area.WordsSize),
        note, GoldedLine);
}

bool LinkMerge::TakeHeader(const char* Data, std::size_t Size)
{
    return Emit({ Data, Size });
}

// Adds a note to those of the area, unless it is there already; notes that
// would not fit its line are counted with the words, and the run refused.
void LinkMerge::AddNote(std::string_view Note)
{
    std::string_view have(Room.Notes, NotesUsed);
    if (have.find(Note) != std::string_view::npos)
        return;
    std::size_t gap = NotesUsed == 0 ? 0 : 1;
    if (NotesUsed + gap + Note.size() > OldLineCapacity) {
        WordsLost += gap + Note.size();
        return;
    }
    if (gap != 0)
        Room.Notes[NotesUsed++] = ' ';
    std::memcpy(Room.Notes + NotesUsed, Note.data(), Note.size());
    NotesUsed += Note.size();
}

// Adds a word to the merged words; from an area's second old line on,
// only one that is not there already.
void LinkMerge::AddWord(std::string_view Word, bool Merging)
{
    std::string_view have(Room.Words, Merging && WordsLost == 0 ? WordsUsed : 0);
    for (std::string_view w = NextWord(have); !w.empty(); w = NextWord(have)) {
        if (w == Word)
            return;
    }
    // A word that does not fit is counted, and the run refused: no link is
    // ever dropped from a line.
    if (WordsLost != 0 || WordsUsed + Word.size() + 1 > Room.WordsSize) {
        WordsLost += Word.size() + 1;
        return;
    }
    std::memcpy(Room.Words + WordsUsed, Word.data(), Word.size());
    WordsUsed += Word.size();
    Room.Words[WordsUsed++] = ' ';
}

// Whether a node is named by a link of the merged words already (none:
// no node is looked for), and the node of their last link.
bool LinkMerge::HasNode(const LinkNode* Node, LinkNode& Last) const
{
    std::string_view have(Room.Words, WordsUsed);
    LinkNode n;
    Last = LineStart;
    for (std::string_view w = NextWord(have); !w.empty(); w = NextWord(have)) {
        if (IsLinkWord(w) && ResolveLink(w, Last, n)) {
            if (Node != nullptr && n == *Node)
                return true;
            Last = n;
        }
    }
    return false;
}

namespace {

// Whether Words are words one blank apart, with no blank before the first
// or after the last, and none with a tab, a "#", a "-" or any other
// character before "." in ASCII (a link's characters all come after it):
// words that the word-by-word way takes as they stand. (A system without
// quick ways, DOS, has none of it.)
inline bool OneBlankApart(std::string_view Words)
{
    const char* p = Words.data();
    std::size_t n = Words.size(), at = 1;
    if (n == 0)
        return true;
    if (p[0] <= '-' || p[n - 1] == ' ')
        return false;
#if defined(QN2AREAS_SSE2)
    // Each byte from the second on beside the one before it, sixteen or
    // eight at a time; the last load may see again bytes seen before.
    auto bad = [](__m128i v, __m128i before) {
        __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
        __m128i low = _mm_andnot_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('-')), _mm_set1_epi8(-1));
        return _mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(blank, low),
            _mm_and_si128(blank, _mm_cmpeq_epi8(before, _mm_set1_epi8(' ')))));
    };
    auto load16 = [p](std::size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
    auto load8 = [p](std::size_t i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)); };
    if (n >= 17) {
        for (; at + 16 < n; at += 16) {
            if (bad(load16(at), load16(at - 1)) != 0)
                return false;
        }
        return bad(load16(n - 16), load16(n - 17)) == 0;
    }
    // Only the low eight bits tell of the eight bytes loaded.
    if (n >= 9)
        return (bad(load8(1), load8(0)) & 0xFF) == 0 && (bad(load8(n - 8), load8(n - 9)) & 0xFF) == 0;
#endif
    for (; at < n; ++at) {
        if (p[at] <= '-' && (p[at] != ' ' || p[at - 1] == ' '))
            return false;
    }
    return true;
}

// Whether the N bytes at A and at B are the same: a path's or a tag's,
// in a few loads that may see again bytes seen before, and never a byte
// outside either.
inline bool SameBytes(const char* A, const char* B, std::size_t N)
{
#if defined(QN2AREAS_SSE2)
    auto same16 = [A, B](std::size_t i) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(A + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + i));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF;
    };
    auto same8 = [A, B](std::size_t i) {
        std::uint64_t a, b;
        std::memcpy(&a, A + i, 8);
        std::memcpy(&b, B + i, 8);
        return a == b;
    };
    if (N >= 16) {
        for (std::size_t i = 0; i + 16 < N; i += 16) {
            if (!same16(i))
                return false;
        }
        return same16(N - 16);
    }
    if (N >= 8)
        return same8(0) && same8(N - 8);
#endif
    return std::memcmp(A, B, N) == 0;
}

} // namespace

// The first line's words taken whole where they are what the word-by-word
// way gives: words one blank apart, none of them passthru (no "#" or "-"
// at all), all in the room; false, with nothing taken, where they may not be.
bool LinkMerge::TakeWordsAsTheyStand(std::string_view Words)
{
    if constexpr (QuickPaths) {
        if (WordsUsed != 0 || WordsLost != 0 || Words.size() + 1 > Room.WordsSize || !OneBlankApart(Words))
            return false;
        if (!Words.empty()) {
            std::memcpy(Room.Words, Words.data(), Words.size());
            Room.Words[Words.size()] = ' ';
            WordsUsed = Words.size() + 1;
        }
        return true;
    }
    return false;
}

// The words of an old line added to the merged ones (Write), or only
// whether they can be: every link named so that Squish completes it to
// the node it named on its own line, which started from the area's
// primary address, each node once. The first line's words stand as they
// are. The BBS holds the area now: no passthru word is kept.
bool LinkMerge::MergeWords(std::string_view Words, bool First, bool Write)
{
    // Most tags have one line: its words are taken as they are, and the
    // node of its last link is found only if another line comes.
    if (First) {
        if (QuickPaths && TakeWordsAsTheyStand(Words))
            return true;
        for (std::string_view w = NextWord(Words); !w.empty(); w = NextWord(Words)) {
            if (!IsPassthruWord(w))
                AddWord(w, false);
        }
        return true;
    }
    LinkNode own = LineStart, merged, n, same;
    HasNode(nullptr, merged);
    char room[48];
    for (std::string_view w = NextWord(Words); !w.empty(); w = NextWord(Words)) {
        if (IsPassthruWord(w))
            continue;
        bool link = IsLinkWord(w);
        if (!link || !ResolveLink(w, own, n)) {
            // A link that is no address can't be placed: its line stays apart.
            if (link && !Write)
                return false;
            if (Write)
                AddWord(w, true);
            continue;
        }
        own = n;
        if (HasNode(&n, same))
            continue;
        // As it stands where it names the same node after the link before
        // it on the merged line.
        std::string_view word = ResolveLink(w, merged, same) && same == n ? w : WriteLink(n, merged, room);
        if (word.empty() && !Write)
            return false;
        if (Write)
            AddWord(word.empty() ? w : word, false);
        merged = n;
    }
    return true;
}

// One area of the conversion: its old words added, and its line passed on.
bool LinkMerge::KeepArea(const ListArea& Area)
{
    if (!TopDone && !StartOrder())
        return false;
    std::size_t from = HeldUsed;
    // The conversion's fingerprint of the tag, where it took one.
    Fingerprint print = Area.TagPrint != 0 ? static_cast<Fingerprint>(Area.TagPrint) : FingerprintOf(Area.Tag);
    // A tag the source lists again: what the old list holds went to its
    // first line, and this one is counted no more. A path that starts
    // with ";" makes a comment of its line for every reader: no area to
    // link, and its old line is none either.
    if (Area.Tag.empty() || Area.TagSeenBefore || (!Area.Path.empty() && Area.Path[0] == ';'))
        return EmitLine(Area.Line) && (!KeepsOldOrder || HoldSpan(from, NoArea, print, !Area.Tag.empty()));
    if constexpr (QuickPaths) {
        Copied copied = CopyOldLine(Area, print, from);
        if (copied != Copied::No)
            return copied == Copied::Written;
    }
    std::string_view path = Area.Path;
    OldMatch old;
    if (!GatherOld(Area.Tag, print, path, old) || !TellKept(Area.Tag, path, old))
        return false;
    // A base type in the source decides the mark; without one, the old
    // list's mark stays.
    return EmitKept(Area.HasRest ? Area.Mark : old.Mark, path, Area.Tag, old)
        && (!KeepsOldOrder || HoldSpan(from, old.FirstLive, print, false));
}

// The quick way for the commonest area, an old line that stays as it stood:
// the old list's next area, the only line of its tag, with no comment above
// it, no note and no passthru mark; its base kept, and its line the new
// area's mark, path and tag, one blank apart, then the links one blank
// apart, none passthru. Its line is written as it stands, with the blank
// after the last word and the line end that the word-by-word way writes;
// it tells nothing. Any other area is left to that way (Copied::No).
LinkMerge::Copied LinkMerge::CopyOldLine(const ListArea& Area, Fingerprint Print, std::size_t From)
{
    std::size_t i = Index.NextIfOnly(Print);
    if (i == Index.Count() || Index.Holds(i, OldIndex::Commented | OldIndex::Passthru | OldIndex::Noted))
        return Copied::No;
    char mark = Index.MarkOf(i);
    OldArea area = Index.AreaAt(i);
    std::size_t pathAt = mark != 0 ? 1 : 0, tagAt = pathAt + Area.Path.size() + 1;
    if ((Area.HasRest && Area.Mark != mark) || area.Above != 0 || area.TagAt != tagAt || area.TagSize != Area.Tag.size()
        || (area.WordsSize != 0 && area.WordsAt != tagAt + Area.Tag.size() + 1))
        return Copied::No;
    std::string_view text;
    if (!Old.TextAt(area.At, std::size_t { area.WordsAt } + area.WordsSize, text))
        return Copied::Failed;
    // Without words, the text ends with the tag.
    std::size_t wordsAt = tagAt + Area.Tag.size() + 1;
    std::string_view words = area.WordsSize != 0 ? text.substr(wordsAt) : std::string_view();
    if ((area.WordsSize == 0 && text.size() != wordsAt - 1) || (area.WordsSize != 0 && text[wordsAt - 1] != ' ')
        || text.size() + 1 > GoldedLine || !SameBytes(text.data() + pathAt, Area.Path.data(), Area.Path.size())
        || text[tagAt - 1] != ' ' || !SameBytes(text.data() + tagAt, Area.Tag.data(), Area.Tag.size()))
        return Copied::No;
    if (!OneBlankApart(words))
        return Copied::No;
    Index.TookNext();
    Index.MarkTaken(i);
    Kept.WithLinks += words.empty() ? 0 : 1;
    // The blank and the line end in one piece, where the line end is one
    // of a list's two.
    std::string_view end = Options.LineEnd;
    bool crLf = end.size() == 2 && end[0] == '\r' && end[1] == '\n', lf = end.size() == 1 && end[0] == '\n';
    std::string_view blankAndEnd = crLf ? std::string_view(" \r\n", 3) : std::string_view(" \n", 2);
    bool ok = Emit(text) && (crLf || lf ? Emit(blankAndEnd) : Emit(" ") && Emit(end));
    return ok && HoldSpan(From, i, Print, false) ? Copied::Written : Copied::Failed;
}

// Before the first area: the areas are held where the old list's order is
// kept, and the comments that stay at the top go first.
bool LinkMerge::StartOrder()
{
    if constexpr (KeepsOldOrder) {
        OrderRoom* o = Room.Order;
        Ordering = o != nullptr && Index.Count() <= o->Most;
        for (std::size_t i = 0; Ordering && i < Index.Count(); ++i)
            o->First[i] = o->Last[i] = NoSpan;
        // The table by tag starts at twice the old list's areas, as a
        // source mostly lists about as many, and doubles if more come: a
        // small list touches few of its pages.
        if (Ordering) {
            TagSlots = 1024;
            while (TagSlots < 2 * Index.Count())
                TagSlots *= 2;
            TagSlots = TagSlots < 2 * o->Most ? TagSlots : 2 * o->Most;
        }
    }
    bool ok = EmitTop();
    TopEnd = HeldUsed;
    return ok;
}

// The old lines of the tag: the live ones first; a dropped area kept as a
// comment gives its words only where no live line does, and then goes.
bool LinkMerge::GatherOld(std::string_view Tag, Fingerprint Print, std::string_view& Path, OldMatch& m)
{
    WordsUsed = WordsLost = NotesUsed = 0;
    bool commented = false;
    auto visit = [&](bool Comments) {
        return Index.ForEachWith(Print, [&](std::size_t i) {
            if (Index.Holds(i, OldIndex::Commented) != Comments) {
                commented = commented || !Comments;
                return true;
            }
            OldArea area = Index.AreaAt(i);
            std::string_view text;
            if (!Old.TextAt(area.At, std::size_t { area.WordsAt } + area.WordsSize, text))
                return false;
            // A live line of the tag wins over a comment an earlier run
            // made; the comment stays as it is, so that nothing it holds
            // is lost.
            std::string_view oldTag = text.substr(area.TagAt, area.TagSize);
            // Mostly the old tag is the new one as it stands. (Asked here,
            // not in SameButCase: each of its inline copies would grow on
            // DOS, whose code has no room.)
            bool same = (QuickPaths && oldTag == Tag) || SameButCase(oldTag, Tag);
            if (!same || (Comments && m.Live != 0))
                return true;
            return TakeOldLine(i, area, text, Tag, Path, m);
        });
    };
    if (!visit(false))
        return false;
    m.Live = m.Matches;
    return !commented || visit(true);
}

// An old line of the tag, taken: its words and notes gathered, its
// comments written, and Path the old one where --keep-paths keeps it.
bool LinkMerge::TakeOldLine(std::size_t i, const OldArea& Area, std::string_view Text, std::string_view Tag,
    std::string_view& Path, OldMatch& m)
{
    Index.MarkTaken(i);
    // Only where the old list's order is kept: its flags cost a far read on DOS.
    if (KeepsOldOrder && m.FirstLive == NoArea && !Index.Holds(i, OldIndex::Commented))
        m.FirstLive = i;
    if (m.Matches++ == 0) {
        m.Mark = Index.MarkOf(i);
        m.FirstAt = Area.At;
        if (!SeePath(Tag, Text.substr(0, Area.TagAt), Index.Holds(i, OldIndex::Passthru), Path))
            return false;
    }
    std::string_view words = Text.substr(Area.WordsAt, Area.WordsSize);
    m.Merged += words.empty() ? 0 : 1;
    // A later line whose short links would name other nodes on the merged
    // line stays a line of its own.
    if (m.Matches > 1 && !MergeWords(words, false, false) && m.Apart < OldMatch::MostApart) {
        m.ApartAt[m.Apart] = Area.At;
        m.ApartWordsAt[m.Apart] = Area.WordsAt;
        m.ApartWordsSize[m.Apart++] = Area.WordsSize;
    } else {
        MergeWords(words, m.Matches == 1, true);
    }
    // The notes of every line of the tag, each once, in their order.
    if (Area.NoteAt != 0) {
        std::string_view line;
        if (!Old.LineAt(Area.At, line))
            return false;
        AddNote(line.substr(Area.NoteAt));
    }
    return EmitCommentsOf(Area);
}

// What the summary counts and names of an area, and a merge of its lines.
bool LinkMerge::TellKept(std::string_view Tag, std::string_view Path, const OldMatch& m)
{
    if (m.Matches == 0) {
        ++Kept.New;
        if (!Tell.NewArea(Tag, Path))
            return false;
    } else if (WordsUsed != 0) {
        ++Kept.WithLinks;
    }
    // Back from a comment an earlier run made: the uplink may have
    // unlinked it meanwhile, so it is named with the links it got back.
    if (m.Live == 0 && m.Matches != 0) {
        ++Kept.CameBack;
        if (!Tell.CameBack(Tag, WordsUsed == 0 ? std::string_view() : std::string_view(Room.Words, WordsUsed - 1)))
            return false;
    }
    // Lines without words add nothing: only a true merge is told.
    return m.Merged <= 1 || Tell.Merged(Tag, static_cast<ListCount>(m.Merged), static_cast<ListCount>(m.Apart));
}

// Writes the kept area's line: its mark, path and tag, the words and notes
// gathered; refused where it would be longer than a list may hold.
bool LinkMerge::EmitKept(char Mark, std::string_view Path, std::string_view Tag, const OldMatch& m)
{
    std::string_view note(Room.Notes, NotesUsed);
    // The list must hold no line longer than it reads.
    std::size_t head = (Mark != 0 ? 1 : 0) + Path.size() + Tag.size() + 2;
    std::size_t length = head + WordsUsed + WordsLost + note.size();
    // Words that did not fit the merge's room, or a note that leaves no
    // room on a line: no link is ever dropped.
    if (WordsLost != 0 || head + note.size() > OldLineCapacity || (!SplitsLongLines && length > OldLineCapacity)) {
        Refusal = {};
        Refusal.Why = MergeRefusal::LineTooLong;
        Refusal.Tag = Tag;
        Refusal.Length = length;
        return false;
    }
    if (m.Matches != 0 && Mark != m.Mark) {
        ++Kept.BasesChanged;
        if (!Tell.BaseChanges(Tag, m.Mark, Mark))
            return false;
    }
    // Longer than a list may hold: the tag on as many lines as it takes,
    // which Squish reads as one area.
    if (SplitsLongLines && length > OldLineCapacity) {
        LineHead pieces { { { &Mark, Mark != 0 ? std::size_t { 1 } : 0 }, Path, " ", Tag, " " } };
        if (!EmitSplit(pieces, { Room.Words, WordsUsed }, note, OldLineCapacity))
            return false;
    } else if (!EmitHead(Mark, Path, Tag) || !Emit({ Room.Words, WordsUsed }) || !EmitLine(note)) {
        return false;
    }
    // The lines kept apart follow, each with its own words as they stood.
    for (int i = 0; i < m.Apart; ++i) {
        std::string_view text;
        if (!Old.TextAt(m.ApartAt[i], std::size_t { m.ApartWordsAt[i] } + m.ApartWordsSize[i], text))
            return false;
        if (!EmitHead(Mark, Path, Tag))
            return false;
        std::string_view words = text.substr(m.ApartWordsAt[i], m.ApartWordsSize[i]);
        for (std::string_view w = NextWord(words); !w.empty(); w = NextWord(words)) {
            if (!IsPassthruWord(w) && !(Emit(w) && Emit(" ")))
                return false;
        }
        if (!Emit(Options.LineEnd))
            return false;
    }
    if (length <= GoldedLine)
        return true;
    // Longer than GoldED+ reads whole: told where the old list did not hold
    // the area at that length, counted where it did.
    std::string_view before;
    if (m.Matches != 0 && !Old.LineAt(m.FirstAt, before))
        return false;
    SeeLongLine(m.Matches != 0 && before.size() > GoldedLine, Tag, length);
    return true;
}

void LinkMerge::SeeLongLine(bool AsBefore, std::string_view Tag, std::size_t Length)
{
    LongLines& l = AsBefore ? Kept.LongAsBefore : Kept.LongNew;
    if (l.Count++ != 0)
        return;
    l.TagSize = Tag.size() < sizeof l.Tag ? Tag.size() : sizeof l.Tag;
    std::memcpy(l.Tag, Tag.data(), l.TagSize);
    l.Length = Length;
}

// A kept area whose path is not the old line's (without its marks, and in
// any case unless --keep-case) is told: the sysop may have moved its
// files, or edited the path by hand. With --keep-paths the old path
// stays, and Path becomes it, but for an area that was passthru: its old
// path is the tosser's passthru folder, no base of the BBS's.
bool LinkMerge::SeePath(std::string_view Tag, std::string_view BeforeTag, bool WasPassthru, std::string_view& Path)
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
    if (old == Path || (!Options.KeepCase && SameButCase(old, Path)) || SameButCase(old, "P")
        || SameButCase(old, "PASSTHRU") || old.empty())
        return true;
    if (Options.KeepPaths && WasPassthru && !Tell.PassthruPathLeft(Tag, old))
        return false;
    if (Options.KeepPaths && !WasPassthru) {
        // Kept beyond the old list's window, which the next reads move.
        std::memcpy(Room.KeptPath, old.data(), old.size());
        Path = { Room.KeptPath, old.size() };
        return true;
    }
    ++Kept.PathsChanged;
    return Tell.PathChanges(Tag, old, Path);
}

// The kept comment lines From to To, in the old list's order. Comment
// lines are placed only here.
bool LinkMerge::EmitComments(std::size_t From, std::size_t To)
{
    for (std::size_t k = From; k < To; ++k) {
        std::string_view text;
        if (!Old.LineAt(Index.CommentAt(k), text) || !EmitLine(text))
            return false;
    }
    return true;
}

// The kept comment lines right above an old area, which travel with it.
bool LinkMerge::EmitCommentsOf(const OldArea& Area)
{
    if (Area.Above == 0)
        return true;
    std::size_t before = Index.CommentsBefore(Area.At);
    return EmitComments(before - Area.Above, before);
}

// The comment lines that stood above every area stay right under the
// header.
bool LinkMerge::EmitTop()
{
    TopDone = true;
    return EmitComments(0, Index.TopComments());
}

// Whether an old area's line carries anything the sysop added: links,
// flags or a note, which a dropped area keeps in its comment.
bool LinkMerge::CarriesWhatWasAdded(std::size_t i) const
{
    return Index.Holds(i, OldIndex::Linked) || Index.Holds(i, OldIndex::Noted);
}

bool LinkMerge::Decide(bool SourceEndsCut)
{
    // The source is expected to list the linked areas that are neither
    // passthru nor kept as comments already: only those count, and only
    // what this run would newly drop.
    ListCount linked = 0, listed = 0, dropped = 0;
    for (std::size_t i = 0; i < Index.Count(); ++i) {
        bool commented = Index.Holds(i, OldIndex::Commented);
        bool expected = Index.Holds(i, OldIndex::Linked) && !Index.Holds(i, OldIndex::Passthru) && !commented;
        if (!CarriesWhatWasAdded(i))
            continue;
        bool kept = KeptByTag(i);
        linked += expected && !kept ? 1 : 0;
        if (Index.WasTaken(i)) {
            listed += expected ? 1 : 0;
            continue;
        }
        if ((Index.Holds(i, OldIndex::Passthru) && !commented) || kept)
            continue;
        dropped += expected ? 1 : 0;
        // Written again at the end as a comment, on several lines where it
        // is long: each must fit.
        std::string_view text;
        OldArea area = Index.AreaAt(i);
        if (!Old.LineAt(area.At, text))
            return false;
        if (!commented && !FitsAsComment(area, text)) {
            Refusal = {};
            Refusal.Why = MergeRefusal::CommentTooLong;
            Refusal.Line = Index.AreaAt(i).Line;
            return false;
        }
    }
    // A source cut short, as by a crash while it was saved, would drop most
    // of what the sysop linked; one whose last line ends cut, any more
    // than a few.
    if (Options.Force || dropped < 3 || (2 * dropped <= linked && !SourceEndsCut))
        return true;
    Refusal = {};
    Refusal.Why = MergeRefusal::SourceCut;
    Refusal.Listed = listed;
    Refusal.Linked = linked;
    Refusal.EndsCut = SourceEndsCut;
    return false;
}

// After the conversion, in the old list's order. First the passthru areas
// the source no longer lists, as they stand (unless the old list's order
// is kept: they were written where they stood), and word of each other
// area it no longer lists; then, once the comments are written, those of
// them that carry what the sysop added, kept as comments, with those that
// were kept so before.
bool LinkMerge::LeftOver(LeftOvers Pass)
{
    bool asComments = Pass == LeftOvers::AsComments;
    for (std::size_t i = 0; i < Index.Count(); ++i) {
        if (Index.WasTaken(i))
            continue;
        OldArea area = Index.AreaAt(i);
        std::string_view text;
        bool commented = Index.Holds(i, OldIndex::Commented);
        bool passthru = IsStanding(i);
        bool asComment = commented || (!passthru && CarriesWhatWasAdded(i));
        if (asComments ? !asComment : commented)
            continue;
        // Its comments above it, then the line itself.
        if (asComments) {
            if (!EmitCommentsOf(area) || !Old.LineAt(area.At, text) || !EmitDropped(area, text))
                return false;
            continue;
        }
        if (passthru) {
            if (Pass == LeftOvers::Standing && !EmitStanding(i))
                return false;
            continue;
        }
        if (!Old.LineAt(area.At, text))
            return false;
        // A line with a path and no tag, nothing added to it, is no area
        // to act on: the source's own such line is told as tagless.
        OldLine old = ParseOldLine(text, true);
        if (old.Tag.empty() && !asComment)
            continue;
        ++(asComment ? Kept.AsComments : Kept.Dropped);
        if (!Tell.NoLongerListed(area.Line, old, asComment))
            return false;
    }
    return true;
}

// Whether an old area the source doesn't list is kept as it stands: a
// passthru area (one with a tag: a line of a path alone is none, and the
// source gives it again where it has it), or one --keep names.
bool LinkMerge::IsStanding(std::size_t i)
{
    return (Index.Holds(i, OldIndex::Passthru) && !Index.Holds(i, OldIndex::Commented) && Index.AreaAt(i).TagSize != 0)
        || KeptByTag(i);
}

// An old area the source doesn't list, kept as it stands: a passthru
// area, or one --keep names. Its comments above it, then its line.
bool LinkMerge::EmitStanding(std::size_t i)
{
    OldArea area = Index.AreaAt(i);
    std::string_view text;
    if (!EmitCommentsOf(area) || !Old.LineAt(area.At, text) || !EmitAreaLine(text))
        return false;
    if (text.size() > GoldedLine)
        SeeLongLine(true, ParseOldLine(text, true).Tag, text.size());
    return true;
}

// Whether an old area the source doesn't list is one that --keep keeps
// as it stands. A comment an earlier run made of one stays a comment.
bool LinkMerge::KeptByTag(std::size_t i)
{
    std::string_view text;
    if (!Options.KeepsTags || Index.WasTaken(i) || Index.Holds(i, OldIndex::Commented))
        return false;
    OldArea area = Index.AreaAt(i);
    return Old.LineAt(area.At, text) && Tell.KeepsAsItStands(text.substr(area.TagAt, area.TagSize));
}

// Whether an old area is written anew: taken by an area of the source,
// or left over as it stands or as a comment. Only a dropped one is not.
bool LinkMerge::IsWritten(std::size_t i)
{
    return Index.WasTaken(i) || IsStanding(i) || Index.Holds(i, OldIndex::Commented) || CarriesWhatWasAdded(i);
}

bool LinkMerge::Finish()
{
    if (!TopDone && !StartOrder())
        return false;
    if (KeepsOldOrder && Ordering)
        return FinishInOldOrder();
    bool ok = LeftOver(LeftOvers::Standing);
    // The other comment lines, as they stand, but for those that travel
    // with an area and for the header this program wrote at the top of the
    // list, which is written anew. Those above an area that is dropped
    // stay, where they stood among these.
    std::size_t k = Index.TopComments();
    for (std::size_t j = 0; ok && j <= Index.Count(); ++j) {
        std::size_t ownedFrom = Index.CommentCount(), ownedTo = ownedFrom;
        if (j < Index.Count()) {
            OldArea area = Index.AreaAt(j);
            if (area.Above == 0 || !IsWritten(j))
                continue;
            ownedTo = Index.CommentsBefore(area.At);
            ownedFrom = ownedTo - area.Above;
        }
        ok = EmitComments(k, ownedFrom > k ? ownedFrom : k);
        k = ownedTo > k ? ownedTo : k;
    }
    ok = ok && LeftOver(LeftOvers::AsComments);
    if (ok && OutUsed != 0)
        ok = WriteOut();
    OutUsed = 0;
    return ok;
}

// The areas held, in the old list's order: each where the old area it
// takes the place of stood, the new ones that follow it in the source
// right after it; the old areas kept as they stand where they stood, and
// the comments above an area dropped there too. Then the comments after
// the last area, and the areas kept as comments.
bool LinkMerge::FinishInOldOrder()
{
    Ordering = false;
    const OrderRoom& o = *Room.Order;
    if (!Emit({ o.Text, TopEnd }) || !EmitChain(BeforeFirst))
        return false;
    for (std::size_t i = 0; i < Index.Count(); ++i) {
        bool ok = true;
        if (o.First[i] != NoSpan)
            ok = EmitChain(o.First[i]);
        else if (Index.WasTaken(i) || Index.Holds(i, OldIndex::Commented))
            continue; // merged into the line of its tag, or kept as a comment at the end
        else if (IsStanding(i))
            ok = EmitStanding(i);
        else if (!CarriesWhatWasAdded(i))
            ok = EmitCommentsOf(Index.AreaAt(i)); // dropped, its comments where they stood
        if (!ok)
            return false;
    }
    std::size_t after = Index.Count() == 0 ? Index.CommentCount() : Index.CommentsBefore(Index.AreaAt(Index.Count() - 1).At);
    bool ok = EmitComments(after, Index.CommentCount()) && LeftOver(LeftOvers::Told)
        && LeftOver(LeftOvers::AsComments);
    if (ok && OutUsed != 0)
        ok = WriteOut();
    OutUsed = 0;
    return ok;
}

// The held areas placed at one old area, in the source's order.
bool LinkMerge::EmitChain(std::uint32_t First)
{
    const OrderRoom& o = *Room.Order;
    for (std::uint32_t s = First; s != NoSpan; s = o.Spans[s].Next) {
        if (!Emit({ o.Text + o.Spans[s].Start, o.Spans[s].Size }))
            return false;
    }
    return true;
}

// The area just held, from From on: it takes the place of old area Live,
// or, new to the list, follows the area the last one took the place of;
// a tag listed Again follows its last line, so that the next run, which
// finds them all in the old list, writes them where this one did.
bool LinkMerge::HoldSpan(std::size_t From, std::size_t Live, Fingerprint Print, bool Again)
{
    if (!Ordering)
        return true;
    OrderRoom& o = *Room.Order;
    if (SpanCount == o.Most)
        return LoseOrder();
    auto s = static_cast<std::uint32_t>(SpanCount++);
    o.Spans[s] = { static_cast<std::uint32_t>(From), static_cast<std::uint32_t>(HeldUsed - From), NoSpan, Before, Print, 0 };
    // The slot of the tag's last span, or the empty one where it goes.
    std::size_t mask = TagSlots - 1, slot = Print & mask;
    while (o.LastOfTag[slot] != 0 && o.Spans[o.LastOfTag[slot] - 1].Print != Print)
        slot = (slot + 1) & mask;
    std::uint32_t& ofTag = o.LastOfTag[slot];
    if (Again && ofTag != 0) {
        HeldSpan& last = o.Spans[ofTag - 1];
        o.Spans[s].Place = last.Place;
        o.Spans[s].Next = last.Next;
        last.Next = s;
        std::uint32_t& chainLast = last.Place == Before ? BeforeLast : o.Last[last.Place];
        chainLast = chainLast == ofTag - 1 ? s : chainLast;
        ofTag = s + 1;
        return true;
    }
    o.Spans[s].Slot = ofTag == 0 ? static_cast<std::uint32_t>(slot + 1) : 0;
    TagsHeld += ofTag == 0 ? 1 : 0;
    ofTag = s + 1;
    // At most half full, while there is room to grow.
    if (TagsHeld * 2 > TagSlots && TagSlots < 2 * o.Most)
        GrowTagSlots();
    if (Live != NoArea) {
        Kept.OutOfOrder += LastTaken != NoArea && Live < LastTaken ? 1 : 0;
        LastTaken = Live;
    }
    o.Spans[s].Place = LastTaken == NoArea ? Before : static_cast<std::uint32_t>(LastTaken);
    std::uint32_t& first = LastTaken == NoArea ? BeforeFirst : o.First[LastTaken];
    std::uint32_t& last = LastTaken == NoArea ? BeforeLast : o.Last[LastTaken];
    if (first == NoSpan)
        first = s;
    else
        o.Spans[last].Next = s;
    last = s;
    return true;
}

// Twice the slots of the table by tag, its tags placed again. Each span
// that took a slot holds what the slot held while the slots are emptied,
// then takes a slot of the larger table for it.
void LinkMerge::GrowTagSlots()
{
    OrderRoom& o = *Room.Order;
    for (std::size_t s = 0; s < SpanCount; ++s) {
        HeldSpan& span = o.Spans[s];
        if (span.Slot != 0) {
            std::uint32_t held = o.LastOfTag[span.Slot - 1];
            o.LastOfTag[span.Slot - 1] = 0;
            span.Slot = held;
        }
    }
    TagSlots *= 2;
    std::size_t mask = TagSlots - 1;
    for (std::size_t s = 0; s < SpanCount; ++s) {
        HeldSpan& span = o.Spans[s];
        if (span.Slot == 0)
            continue;
        std::size_t slot = span.Print & mask;
        while (o.LastOfTag[slot] != 0)
            slot = (slot + 1) & mask;
        o.LastOfTag[slot] = span.Slot;
        span.Slot = static_cast<std::uint32_t>(slot + 1);
    }
}

// The list is too large to hold whole: what is held goes on as it stands,
// in the source's order, and so does the rest.
bool LinkMerge::LoseOrder()
{
    Ordering = false;
    Kept.OrderLost = true;
    return Emit({ Room.Order->Text, HeldUsed });
}
