// --keep-links in the run: the list being replaced read into its index,
// and the merge (arealist/link_merge.h) joined to the run's files and
// words.
#pragma once

#include <string_view>

#include "app/failure.h"
#include "app/old_list_file.h"
#include "app/options.h"
#include "app/target_list.h"
#include "arealist/old_index.h"
#include "arealist/area_list.h"
#include "arealist/link_merge.h"
#include "platform/platform.h"

// How a line of the old list is named once the run is done: in the backup
// that holds it ("AREAS.BAK: line 13"), or as the old list ("the old
// AREAS.BBS, line 13"); a preview or a check leaves it where it was.
struct OldLineName {
    std::string_view Before, Name, After;
};

// Reads the list that List replaces into Index; false, with the failure
// or refusal kept, when it can't be read or kept.
bool IndexOldList(OldListFile& Old, OldIndex& Index, const NewList& List, const Options& Asked, RunFailure& Failure);

// The merge of the old list (LinkMerge) in the run: its text read from
// the old list's file, written where the list goes, and what it tells and
// refuses put into words.
class LinkKeeper final : MergeTeller {
public:
    LinkKeeper(OldListFile& Old, OldIndex& Index, TargetList& To, const Options& Asked, RunFailure& Failure,
        const OldLineName& OldName);

    bool TakeHeader(const char* Data, std::size_t Size) { return Merge.TakeHeader(Data, Size); }
    bool KeepArea(const ListArea& Area) { return Refusing(Merge.KeepArea(Area)); }
    bool Decide(bool SourceEndsCut) { return Refusing(Merge.Decide(SourceEndsCut)); }
    // And the warning for lines longer than GoldED+ reads whole.
    bool Finish();
    const KeptLinks& Kept() const { return Merge.Kept; }

private:
    // The old list's text, read from its file.
    struct OldText final : OldListText {
        OldListFile& Old;
        RunFailure& Failure;
        OldText(OldListFile& Old_, RunFailure& Failure_)
            : Old(Old_)
            , Failure(Failure_)
        {
        }
        bool LineAt(std::uint32_t At, std::string_view& Line) override { return Old.LineAt(At, Line, Failure); }
        bool TextAt(std::uint32_t At, std::size_t Size, std::string_view& Text) override
        {
            return Old.TextAt(At, Size, Text, Failure);
        }
    };
    // The new list's text, written where the list goes.
    struct ListWriter final : MergeWriter {
        TargetList& To;
        explicit ListWriter(TargetList& To_)
            : To(To_)
        {
        }
        bool Write(const char* Data, std::size_t Size) override { return To.Write(Data, Size); }
    };

    bool NewArea(std::string_view Tag, std::string_view Path) override;
    bool CameBack(std::string_view Tag, std::string_view Words) override;
    bool Merged(std::string_view Tag, ListCount Times, ListCount Apart) override;
    bool BaseChanges(std::string_view Tag, char From, char To) override;
    bool PathChanges(std::string_view Tag, std::string_view Old, std::string_view New) override;
    bool PassthruPathLeft(std::string_view Tag, std::string_view Old) override;
    bool NoLongerListed(ListCount Line, const OldLine& l, bool Kept) override;
    bool KeepsAsItStands(std::string_view Tag) override { return IsKept(Asked, Tag); }
    // A step of the merge, which a refusal may have ended: then put into
    // words.
    bool Refusing(bool Ok);

    OldListFile& Old;
    const Options& Asked;
    RunFailure& Failure;
    OldLineName OldName;
    OldText Text;
    ListWriter Writer;
    LinkMerge Merge;
};
