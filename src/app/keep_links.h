// --keep-links: what the sysop added to the list being replaced, carried
// into the new one. The old list is read once into an index (OldIndex),
// and held whole where it is of the size sysops have; the conversion then
// hands over each area as a value, whose tag is looked up, and whose line
// gets the words after the old tag (its links and flags), taken where the
// index points. The sysop's comments travel with the area below them;
// passthru areas the source no longer lists follow the converted areas as
// they stand, and other areas no longer listed are kept as comments or
// dropped, each named in a warning.
#pragma once

#include <string_view>

#include "app/failure.h"
#include "app/list_compare.h"
#include "arealist/old_index.h"
#include "app/old_list_file.h"
#include "app/options.h"
#include "arealist/area_list.h"
#include "arealist/reader_rules.h"
#include "platform/platform.h"

// Where the list's text goes: the new list, or the file a preview waits in.
struct ListOut {
    NewList* List = nullptr;
    const Options* Run = nullptr;
    RunFailure* Failure = nullptr;
    std::string_view LineEnd = "\r\n"; // of every line: CR LF, or LF
    ListComparison* Compare = nullptr;  // with the list it replaces, where there is one
    ReaderWatch* Watch = nullptr;       // of the readers' origin lines, where none is written
};
bool WriteList(const ListOut& To, const char* Data, std::size_t Size);

// GoldED+ splits a longer line into bogus areas; msged one over 1,023.
constexpr std::size_t GoldedLine = 254;

// Lines written longer than GoldED+ reads whole: how many, and the first.
struct LongLines {
    ListCount Count = 0;
    char Tag[128] = {};
    std::size_t TagSize = 0, Length = 0;
};

// "Kept the links of 12 areas; 3 areas are new; 1 came back; 2 kept as
// comments, 1 dropped."
struct KeptLinks {
    bool OldListRead = false; // false: there was no old list, nothing to tell
    ListCount Kept = 0, New = 0;
    ListCount CameBack = 0;   // areas back from a comment an earlier run made
    ListCount AsComments = 0; // areas no longer listed, kept as comments
    ListCount Dropped = 0;    // and those dropped
    LongLines LongNew;      // longer than the old list held them, or new
    LongLines LongAsBefore; // as long as the old list held them already
};

// How a line of the old list is named once the run is done: in the backup
// that holds it ("AREAS.BAK: line 13"), or as the old list ("the old
// AREAS.BBS, line 13"); a preview or a check leaves it where it was.
struct OldLineName {
    std::string_view Before, Name, After;
};

// The new areas and the areas back from a comment that the console names,
// at most; the log names all.
constexpr ListCount MostNamed = 20;

// Reads the list that List replaces into Index; false, with the failure
// or refusal kept, when it can't be read or kept.
bool IndexOldList(OldListFile& Old, OldIndex& Index, const NewList& List, const Options& Run, RunFailure& Failure);

class LinkKeeper {
public:
    LinkKeeper(OldListFile& Old, OldIndex& Index, const ListOut& To);

    // The conversion's text before its first area (the origin line and
    // the header), passed on as it is; false once the run ends there.
    bool TakeHeader(const char* Data, std::size_t Size);
    // Each area the conversion writes, in its order: its line, with the
    // words its tag had in the old list; false once the run ends there.
    bool KeepArea(const ListArea& Area);
    // After the conversion: false, with the refusal kept, where the source
    // lists too few of the old list's linked areas, or a dropped area is
    // too long to keep as a comment.
    bool Decide();
    // Once the run is decided: the passthru areas and comments the old
    // list holds, the dropped areas that are kept as comments, the
    // warnings for the areas dropped, and what is still gathered.
    bool Finish();

    KeptLinks Counts = Told();
    OldLineName OldName;

private:
    static KeptLinks Told()
    {
        KeptLinks k;
        k.OldListRead = true;
        return k;
    }
    // What the old list holds of one tag.
    struct OldMatch {
        char Mark = 0;          // the first old line's base mark
        int Matches = 0;        // old lines of the tag taken
        int Live = 0;           // of them, live lines (not comments)
        int Merged = 0;         // and those with words
        std::uint32_t FirstAt = 0; // where the first starts
    };
    bool GatherOld(std::string_view Tag, std::string_view& Path, OldMatch& m);
    bool TellKept(std::string_view Tag, const OldMatch& m);
    bool EmitKept(char Mark, std::string_view Path, std::string_view Tag, const OldMatch& m);
    void AddWord(std::string_view Word, bool Merging);
    void AddNote(std::string_view Note);
    bool LeftOver(bool Commented);
    bool CarriesWhatWasAdded(std::size_t i) const;
    bool SeePath(std::string_view Tag, std::string_view BeforeTag, std::string_view& Path);
    bool EmitComments(const OldArea& Area);
    bool EmitCommentRange(std::size_t From, std::size_t To_);
    bool EmitTop();
    bool Emit(std::string_view Text);
    bool EmitLine(std::string_view Text);
    bool EmitAreaLine(std::string_view Text);
    void SeeLongLine(bool AsBefore, std::string_view Tag, std::size_t Length);
    bool TellLongLines();
    bool WriteOut();

    OldListFile& Old;
    OldIndex& Index;
    const ListOut& To;
    bool TopDone = false; // the comments that stay at the top are written
    std::size_t OutUsed = 0;     // text gathered on its way out
    char* Words;                 // the words of the area being kept
    std::size_t WordsUsed = 0, WordsLost = 0; // and the length of those that did not fit
    std::size_t NotesUsed = 0;             // the notes gathered in a room of their own
};
