// The streaming conversion of a whole area list: the source arrives in
// blocks of any size, the AREAS.BBS text leaves through one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/area_line.h"
#include "arealist/line_scan.h"
#include "arealist/tag_table.h"

// The line end of every line of AREAS.BBS.
constexpr std::string_view ListLineEnd = "\r\n";

// The three comment lines that open every AREAS.BBS, without their ends.
constexpr std::string_view AreasHeader[] = { ";", ";           Quenmarel to AREAS.BBS convertor", ";" };
constexpr std::size_t AreasHeaderSize
    = AreasHeader[0].size() + AreasHeader[1].size() + AreasHeader[2].size() + 3 * ListLineEnd.size();

// The longest origin line every reader takes whole.
constexpr std::size_t MaxOriginLine = 60;

// An area as the conversion writes it. The views point into the
// conversion's Out and hold only during the call that gives them.
struct ListArea {
    char Mark = 0;            // '!' for a JAM base, '$' for a Squish base, or none
    std::string_view Path;    // as written: upper-cased unless KeepCase, mapped
    std::string_view Tag;     // upper-cased; empty for an area without one
    std::string_view Line;    // the whole area line, without its line end
    bool HasRest = false;     // its source line named a base type after the tag
    bool TagSeenBefore = false; // the source listed its tag before
    ListCount LineNumber = 0; // of its source line
    TagKey TagPrint = 0;      // its tag's fingerprint as a key, or 0 where it was not taken
};

// Where the conversion sends what it makes: the text of the new list, and
// what it noticed about the source. Each returns false when it could not
// do its part, which ends the conversion; what it noticed, a sink that
// does not tell goes on past (the defaults).
class AreaListSink {
public:
    virtual bool WriteText(const char* Data, std::size_t Size) = 0;
    // A source line longer than the LineCapacity characters that are
    // converted, with its number counted from 1.
    virtual bool LongLine(ListCount) { return true; }
    // The first line that holds a NUL byte, which no text list has; going
    // on leaves out the lines that hold one.
    virtual bool NulByte(ListCount) { return true; }
    // An area with a path and no tag, which readers skip.
    virtual bool AreaWithoutTag(ListCount, std::string_view) { return true; }
    // A tag listed again (Tag as written), first listed on FirstLine.
    virtual bool RepeatedTag(ListCount, ListCount, std::string_view) { return true; }
    // The table of tags is full: tags from LineNumber on are not checked.
    virtual bool TagsNotChecked(ListCount) { return true; }
    // The first path that starts with "/" and had lower-case letters,
    // upper-cased (without KeepCase); Path as the source gave it.
    virtual bool PathUpperCased(ListCount, std::string_view) { return true; }
    // Once NulByte let the conversion go on: a line whose converted part
    // holds a NUL byte, which is left out, so that none reaches the list.
    virtual bool NulLine(ListCount) { return true; }
    // With Filtering, for each area with a tag, as written: whether it is
    // left out of the list.
    virtual bool LeftOut(std::string_view) { return false; }
    // An area whose tag is NETMAIL, DUPES or BAD_MSGS, which squish.cfg
    // declares, as its sample names them, as its netmail, dupe and
    // bad-mail areas.
    virtual bool SquishOwnArea(ListCount, std::string_view) { return true; }
    // An area made a JAM base by a "JAM" past its type word (in its
    // description, say), Tag as written.
    virtual bool JamAfterType(ListCount, std::string_view) { return true; }
    // An area whose path starts with ";": every reader takes its line for
    // a comment and skips it. Path and Tag as written.
    virtual bool CommentPath(ListCount, std::string_view, std::string_view) { return true; }
    // With Given, the areas in their order, a batch at a time, in place
    // of their lines in the text; false ends the conversion.
    virtual bool Areas(const ListArea*, std::size_t) { return true; }

protected:
    ~AreaListSink() = default;
};

// What a conversion did.
struct AreaListResult {
    ListCount AreaCount = 0; // area lines written
    bool SinkFailed = false; // the sink refused something: the list is incomplete
    // Signs that the source is an AREAS.BBS, which no Quenmarel list has:
    // the line of this program's header title (0: none), and the areas
    // whose path starts with a base mark ("!", "$" or "#") or whose type
    // word is a link.
    ListCount HeaderTitleLine = 0;
    ListCount AreasBbsLines = 0;
    // The source's last line had no line end where an earlier one had:
    // the mark of a file cut short, as by a crash while it was saved.
    bool EndsCut = false;
    // The areas whose path no --map-path changed, and the first one's line.
    ListCount Unmapped = 0, FirstUnmapped = 0;
};

// A source path that starts with From (in any case) starts with To in the
// list; where To holds a "/", the rest of the path's backslashes become
// slashes, for a tosser that sees a DOS BBS's bases under other names.
struct PathMap {
    std::string_view From, To;
};
// The longest To a map may have, so that a line still fits its room.
constexpr std::size_t MostMappedPath = LineCapacity;

struct AreaListConversion {
    // The text is gathered in Out and given to the sink whenever Out is
    // full and at the end.
    AreaListSink* Sink = nullptr;
    char* Out = nullptr;
    std::size_t OutSize = 0;

    // An origin line to write before the header, without its line end;
    // empty for none.
    std::string_view Origin;
    // Paths keep the letter case of the source.
    bool KeepCase = false;
    // Lines end in LF alone, for the tossers on Linux that keep the CR of
    // CR LF; in CR LF otherwise.
    bool Lf = false;
    // Where tags are looked up to find one listed again; null for no check.
    TagTable* Tags = nullptr;
    // With room for GivenSize areas, each area goes to the sink's Areas as
    // a value, in batches, with its line in Out: the text then holds only
    // the origin line and the header, given to the sink before the first
    // area.
    ListArea* Given = nullptr;
    std::size_t GivenSize = 0;
    // Each area's tag goes to the sink's LeftOut.
    bool Filtering = false;
    // The first map whose From starts an area's path changes it.
    const PathMap* Maps = nullptr;
    std::size_t MapCount = 0;

    std::size_t OutUsed = 0;
    bool SinkFailed = false;
    ListCount AreaCount = 0;
    bool SawNul = false;
    bool TagsFull = false;
    bool ToldUpperCased = false;
    bool TagSeenBefore = false; // the area being written has a tag listed before
    ListCount HeaderTitleLine = 0, AreasBbsLines = 0; // as AreaListResult tells them
    ListCount Unmapped = 0, FirstUnmapped = 0;
    std::size_t GivenCount = 0; // areas in Given, not yet given
    // How much of a UTF-8 byte order mark the source has started with, and
    // whether the start is past.
    std::size_t BomSeen = 0;
    bool PastStart = false;

    // The fast scan of whole blocks; null for the plain way only.
    LineScan Scan = BestLineScan();
    // A line gathered piece by piece, as the source gave it: how many
    // characters it has so far, kept or not (its first LineCapacity are
    // in Gathered, below).
    std::size_t LineLength = 0;
    // Past the first LineCapacity characters: whether something that would
    // have been converted was cut off, and whether a "%" or "@" there has
    // started ignored text, after which nothing counts.
    bool CutLost = false;
    bool CutIgnored = false;
    ListCount LineNumber = 0;
    // Where the lines end; Lines.Ended once a Ctrl-Z was read.
    LineSplitter Lines;
    // Last, so that the fields above are at small offsets, which take
    // little code on DOS.
    char Gathered[LineCapacity] = {};
};

// Writes the origin line, if any, and the header. Sink, Out and OutSize
// (at least MaxAreaLine + the header + MaxOriginLine + a line end) must be
// set.
void StartAreaList(AreaListConversion& c);

// Converts the next block of the source.
void FeedAreaList(AreaListConversion& c, const char* Data, std::size_t Size);

// True once the rest of the source no longer matters: a Ctrl-Z was read or
// the sink failed.
bool AreaListDone(const AreaListConversion& c);

// Converts a last line that had no line end and gives the sink what is
// gathered.
AreaListResult FinishAreaList(AreaListConversion& c);
