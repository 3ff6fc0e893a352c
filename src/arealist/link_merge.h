// --keep-links: the merge of the list being replaced into the new one.
// The old list is indexed first (OldIndex); the conversion then hands
// over each area as a value, whose tag is looked up, and whose line gets
// the words after the old tag (its links and flags) and its notes. The
// sysop's comments travel with the area below them; passthru areas the
// source no longer lists follow the converted areas as they stand, and
// other areas no longer listed are kept as comments or dropped.
//
// The merge is pure: the old list's text comes from a service that reads
// it by offset, the new list's text goes to a writer, what it tells goes
// to a teller, and a refusal comes back as a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arealist/area_list.h"
#include "arealist/link_node.h"
#include "arealist/old_index.h"
#include "arealist/old_list.h"

// GoldED+ splits a longer line into bogus areas; msged one over 1,023.
constexpr std::size_t GoldedLine = 254;

// Where the system's limits allow (SplitsLongLines), an area too long for
// a line goes on several lines of its tag, and a long dropped area on
// several comments; DOS has no room for that in its one segment of code,
// and refuses the area, or keeps one comment.

// The old list's text, by offset, as the index points into it; false
// where it can't be read (the service keeps why).
class OldListText {
public:
    // The line that starts at At, without its line end.
    virtual bool LineAt(std::uint32_t At, std::string_view& Line) = 0;
    // The Size bytes from At on.
    virtual bool TextAt(std::uint32_t At, std::size_t Size, std::string_view& Text) = 0;

protected:
    ~OldListText() = default;
};

// Where the new list's text goes; false where it can't be written.
class MergeWriter {
public:
    virtual bool Write(const char* Data, std::size_t Size) = 0;

protected:
    ~MergeWriter() = default;
};

// What the merge tells, as it finds it; false ends the merge.
class MergeTeller {
public:
    // An area the old list did not hold, and its path.
    virtual bool NewArea(std::string_view Tag, std::string_view Path) = 0;
    // An area back from a comment an earlier run made, with the words it
    // got back (empty for none).
    virtual bool CameBack(std::string_view Tag, std::string_view Words) = 0;
    // A tag whose old lines with words were merged, Times of them; Apart
    // of them stay lines of their own, since on the merged line Squish
    // would complete their short links from another node.
    virtual bool Merged(std::string_view Tag, ListCount Times, ListCount Apart) = 0;
    // A kept area whose base mark ('$', '!' or none) changes.
    virtual bool BaseChanges(std::string_view Tag, char From, char To) = 0;
    // A kept area whose old path is not the new one.
    virtual bool PathChanges(std::string_view Tag, std::string_view Old, std::string_view New) = 0;
    // With --keep-paths, an area that was passthru and is now a base of
    // the BBS: it takes the source's path, not its old passthru folder.
    virtual bool PassthruPathLeft(std::string_view, std::string_view) { return true; }
    // An old area the source no longer lists, on old line Line: kept as a
    // comment, with what the sysop added, or dropped.
    virtual bool NoLongerListed(ListCount Line, const OldLine& Area, bool Kept) = 0;
    // Whether an old area the source doesn't list is kept as it stands,
    // as a passthru area is (--keep TAG): an area the tosser has and the
    // BBS doesn't.
    virtual bool KeepsAsItStands(std::string_view) { return false; }

protected:
    ~MergeTeller() = default;
};

// Lines written longer than GoldED+ reads whole: how many, and the first.
struct LongLines {
    ListCount Count = 0;
    char Tag[128] = {};
    std::size_t TagSize = 0, Length = 0;
};

// "Kept the links of 12 areas; 3 areas are new; 1 came back; 2 kept as
// comments, 1 dropped."
struct KeptLinks {
    bool HadOldList = false; // false: there was no old list, nothing to tell
    ListCount WithLinks = 0; // areas that kept their links
    ListCount New = 0;
    ListCount CameBack = 0;   // areas back from a comment an earlier run made
    ListCount AsComments = 0; // areas no longer listed, kept as comments
    ListCount Dropped = 0;    // and those dropped
    ListCount PathsChanged = 0, BasesChanged = 0; // of the areas kept
    // Areas the source lists in another order than the old list, which
    // keeps its own; and whether the list was too large to keep it.
    ListCount OutOfOrder = 0;
    bool OrderLost = false;
    LongLines LongNew;      // longer than the old list held them, or new
    LongLines LongAsBefore; // as long as the old list held them already
};

// Why the merge refused to go on: the run leaves the list as it was.
struct MergeRefusal {
    enum Kind : unsigned char {
        None,
        LineTooLong,    // area Tag would take a line of Length characters
        CommentTooLong, // old line Line would be too long as a comment
        SourceCut,      // the source lists Listed of the Linked linked areas (EndsCut: and ends cut)
    } Why = None;
    std::string_view Tag; // in the merge's room, until the next area
    ListCount Line = 0;
    std::size_t Length = 0;
    ListCount Listed = 0, Linked = 0;
    bool EndsCut = false;
};

// What the merge is told of the run.
struct MergeOptions {
    bool KeepCase = false;  // paths are compared as they are, in their case
    bool KeepPaths = false; // a kept area keeps its old path
    bool Force = false;     // a source cut short is merged anyway
    bool KeepsTags = false; // --keep names areas to keep as they stand
    std::string_view LineEnd = "\r\n";
};

// Where the lines of an area the source gives stand in the text held for
// the new list, and the next area placed at the same old area.
struct HeldSpan {
    std::uint32_t Start = 0, Size = 0;
    std::uint32_t Next = 0;
    std::uint32_t Place = 0; // the old area it is placed at
    std::uint32_t Print = 0; // its tag's fingerprint
    std::uint32_t Slot = 0;  // the slot it took in the table by tag, and one; 0 for none
};

// The room the new list is held in while the merge keeps the old list's
// order: its text, the spans of the areas in it, and, for each old area,
// the first and last span placed at it (the one that takes its place, then
// the new areas that follow it in the source). Most spans, and old areas;
// and a table of twice as many slots, by tag, of the last span of each
// tag, after which a tag the source lists again is placed.
struct OrderRoom {
    char* Text = nullptr;
    std::size_t TextSize = 0;
    HeldSpan* Spans = nullptr;
    std::uint32_t* First = nullptr;
    std::uint32_t* Last = nullptr;
    std::size_t Most = 0;
    std::uint32_t* LastOfTag = nullptr; // 2 * Most slots, a power of two: a span and one, or 0
};

// Where the system's limits allow (KeepsOldOrder), the new list is held
// and written in the old list's order; DOS has room neither for a new list
// held whole nor for the code that orders one: its merge writes the areas
// in the source's order.

// The rooms the merge works in, each given by the caller: Out for the
// text on its way out, Words for the merged words (more than a line
// holds, for a tag written on several), and two of OldLineCapacity bytes.
struct MergeRoom {
    char* Out = nullptr;
    std::size_t OutSize = 0;
    char* Words = nullptr;    // the merged words of the area being kept
    std::size_t WordsSize = 0; // at least OldLineCapacity
    char* Notes = nullptr;    // the notes of its old lines
    char* KeptPath = nullptr; // its old path, which --keep-paths keeps
    // Where the areas are held to be written in the old list's order;
    // null, they are written in the source's.
    OrderRoom* Order = nullptr;
};

class LinkMerge {
public:
    LinkMerge(OldListText& Old, OldIndex& Index, MergeWriter& Out, MergeTeller& Tell, const MergeOptions& Options,
        const MergeRoom& Room);
    // Empties the slots of the table by tag that the merge took, and no
    // more, so that the next merge finds it empty without touching it all.
    ~LinkMerge();
    LinkMerge(const LinkMerge&) = delete;
    LinkMerge& operator=(const LinkMerge&) = delete;

    // The conversion's text before its first area (the origin line and
    // the header), passed on as it is.
    bool TakeHeader(const char* Data, std::size_t Size);
    // Each area the conversion writes, in its order: its line, with the
    // words its tag had in the old list.
    bool KeepArea(const ListArea& Area);
    // After the conversion: false, with Refusal set, where the source
    // lists too few of the old list's linked areas, or a dropped area is
    // too long to keep as a comment.
    bool Decide(bool SourceEndsCut);
    // Once the run is decided: the passthru areas and comments the old
    // list holds, the dropped areas that are kept as comments, and what
    // is still gathered.
    bool Finish();

private:
    static KeptLinks WithOldList()
    {
        KeptLinks k;
        k.HadOldList = true;
        return k;
    }
    // What the old list holds of one tag.
    struct OldMatch {
        char Mark = 0;          // the first old line's base mark
        int Matches = 0;        // old lines of the tag taken
        int Live = 0;           // of them, live lines (not comments)
        int Merged = 0;         // and those with words
        std::uint32_t FirstAt = 0; // where the first starts
        std::size_t FirstLive = NoArea; // the first live old area taken, whose place the area takes
        // The later lines that stay apart, where each starts and where its
        // words stand.
        static constexpr int MostApart = 8;
        std::uint32_t ApartAt[MostApart] = {};
        std::uint16_t ApartWordsAt[MostApart] = {}, ApartWordsSize[MostApart] = {};
        int Apart = 0;
    };
    // Whether the quick way took an area: wrote it, or failed to.
    enum class Copied { No, Written, Failed };
    // (Inline, so that a system without quick ways, DOS, has none of it.)
    inline Copied CopyOldLine(const ListArea& Area, Fingerprint Print, std::size_t From);
    bool MergeWords(std::string_view Words, bool First, bool Write);
    bool TakeWordsAsTheyStand(std::string_view Words);
    bool HasNode(const LinkNode* Node, LinkNode& Last) const;
    bool GatherOld(std::string_view Tag, Fingerprint Print, std::string_view& Path, OldMatch& m);
    bool TakeOldLine(std::size_t i, const OldArea& Area, std::string_view Text, std::string_view Tag,
        std::string_view& Path, OldMatch& m);
    bool TellKept(std::string_view Tag, std::string_view Path, const OldMatch& m);
    bool EmitKept(char Mark, std::string_view Path, std::string_view Tag, const OldMatch& m);
    void AddWord(std::string_view Word, bool Merging);
    void AddNote(std::string_view Note);
    enum class LeftOvers { Standing, Told, AsComments };
    bool LeftOver(LeftOvers Pass);
    bool EmitStanding(std::size_t i);
    // (Inline, so that a system that keeps no order, DOS, has none of it.)
    inline bool HoldSpan(std::size_t From, std::size_t Live, Fingerprint Print, bool Again);
    inline void GrowTagSlots();
    inline bool LoseOrder();
    inline bool EmitChain(std::uint32_t First);
    inline bool FinishInOldOrder();
    bool StartOrder();
    bool CarriesWhatWasAdded(std::size_t i) const;
    bool KeptByTag(std::size_t i);
    bool IsStanding(std::size_t i);
    bool IsWritten(std::size_t i);
    bool SeePath(std::string_view Tag, std::string_view BeforeTag, bool WasPassthru, std::string_view& Path);
    bool EmitComments(std::size_t From, std::size_t To);
    bool EmitCommentsOf(const OldArea& Area);
    bool EmitTop();
    // Text on its way out: copied where it fits the room it goes to (inline
    // where the code has room, as most pieces of a line do), else EmitOn.
    bool Emit(std::string_view Text)
    {
        if constexpr (QuickPaths) {
            bool held = KeepsOldOrder && Ordering;
            char* to = held ? Room.Order->Text + HeldUsed : Room.Out + OutUsed;
            std::size_t& used = held ? HeldUsed : OutUsed;
            if (Text.size() <= (held ? Room.Order->TextSize : Room.OutSize) - used) {
                // A line's length or less in a few moves, not a call.
                if (Text.size() <= LineCapacity)
                    CopyShort(to, Text.data(), Text.size());
                else
                    std::memcpy(to, Text.data(), Text.size());
                used += Text.size();
                return true;
            }
        }
        return EmitOn(Text);
    }
    bool EmitOn(std::string_view Text);
    bool EmitLine(std::string_view Text);
    bool EmitHead(char Mark, std::string_view Path, std::string_view Tag);
    bool EmitAreaLine(std::string_view Text);
    // The pieces that start each line of an area written on several.
    struct LineHead {
        std::string_view Piece[5];
        std::size_t Size() const
        {
            std::size_t n = 0;
            for (std::string_view p : Piece)
                n += p.size();
            return n;
        }
    };
    bool EmitSplit(const LineHead& Head, std::string_view Words, std::string_view Note, std::size_t Most);
    bool EmitDropped(const OldArea& Area, std::string_view Text);
    static bool FitsAsComment(const OldArea& Area, std::string_view Text);
    void SeeLongLine(bool AsBefore, std::string_view Tag, std::size_t Length);
    bool WriteOut();

    OldListText& Old;
    OldIndex& Index;
    MergeWriter& Writer;
    MergeTeller& Tell;
    MergeOptions Options;
    MergeRoom Room;
    bool TopDone = false; // the comments that stay at the top are written
    std::size_t OutUsed = 0;
    // While the old list's order is kept: the text held, the spans in it,
    // where the top comments end, and the old area the last one took.
    static constexpr std::size_t NoArea = ~std::size_t { 0 };
    static constexpr std::uint32_t NoSpan = ~std::uint32_t { 0 };
    bool Ordering = false;
    std::size_t HeldUsed = 0, SpanCount = 0, TopEnd = 0;
    std::size_t LastTaken = NoArea;
    std::uint32_t BeforeFirst = NoSpan, BeforeLast = NoSpan; // the spans before any old area
    static constexpr std::uint32_t Before = NoSpan; // their place
    std::size_t WordsUsed = 0, WordsLost = 0; // and the length of those that did not fit
    std::size_t NotesUsed = 0;

public:
    // Last, so that the fields the merge works with most are at small
    // offsets, which take little code on DOS.
    KeptLinks Kept = WithOldList();
    MergeRefusal Refusal;

private:
    // While the old list's order is kept: the slots of the table by tag
    // in use (a power of two), and the tags that hold one. (After the
    // rest: DOS keeps no order.)
    std::size_t TagSlots = 0, TagsHeld = 0;
};
