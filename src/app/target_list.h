// The new list through its whole life in a run: what it replaces found
// and checked, its file made, the conversion's text written into it
// (compared as it goes with the list it replaces, and held to its
// readers), and at the end put in place, copied to standard output for a
// preview, or discarded. However a run ends, the new list's file goes
// unless it was put in place.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/failure.h"
#include "app/list_compare.h"
#include "app/options.h"
#include "arealist/reader_check.h"
#include "platform/platform.h"

class TargetList {
public:
    TargetList(const Options& Asked, RunFailure& Failure);
    ~TargetList();
    TargetList(const TargetList&) = delete;
    TargetList& operator=(const TargetList&) = delete;

    // Finds what the new list replaces, waits for the folder's turn, and
    // refuses a list that may not be replaced.
    bool Open();
    // Refuses a source that is the list itself.
    bool CheckSourceIsOther(const InFile& Source);
    // Makes the new list's file: a check makes it too, so that it fails
    // where a run would, but writes nothing into it.
    bool Create();

    // Starts writing, each line ended in LF where Lf, else CR LF; its
    // readers see each line where the system checks them, OriginFirst
    // where the list begins with an origin line.
    void StartWriting(bool Lf, bool OriginFirst);
    bool Write(const char* Data, std::size_t Size);
    // Once all is written: whether the new list is the old one, byte for
    // byte; a list that could not be written or read back is a failure,
    // not a change. A check's Differences are the lines where it is not.
    enum class Written { Failed, Changed, Unchanged };
    Written EndWriting(ListDifferences& Differences);
    // Once the run is decided: the readers' last words, and a preview's
    // copy to standard output, through Block (the source's, read by then).
    bool Finish(char* Block, std::size_t Size);
    // The new list takes the old one's place, unless the run only previews
    // or checks, or the list is Unchanged; and what a stopped run left
    // beside the list goes. True where the run then is done.
    bool PutInPlace(bool Unchanged);

    const ListState& Replaced() const { return State; }
    const NewList& File() const { return List; }
    std::string_view LineEnd() const { return End; }

private:
    void Discard();
    bool Fails(const IoStatus& Status);

    const Options& Asked;
    RunFailure& Failure;
    bool Compares = false; // with the list it replaces, where there is one
    bool Made = false;     // its file, until put in place or discarded
    std::string_view End = "\r\n";
    ReaderCheck* Readers = nullptr; // the readers' view of each line, where it is checked
    ListState State;
    NewList List;
    ListComparison Comparison; // last: the fields above at small offsets
};
