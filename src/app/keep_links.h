// --keep-links: what the sysop added to the list being replaced, carried
// into the new one. The old list is indexed first (a fingerprint of each
// area's tag and where its line starts, a few bytes an area); each area
// the conversion writes then looks its tag up and takes the words after
// the old tag (its links and flags) from the old list, which stays open
// for the run. Passthru areas the source no longer lists, and comment
// lines, follow the converted areas; other areas no longer listed are
// each named in a warning.
#pragma once

#include <string_view>

#include "app/failure.h"
#include "app/options.h"
#include "arealist/area_list.h"
#include "arealist/old_list.h"
#include "platform/platform.h"
#if defined(QN2AREAS_PARALLEL)
#include "app/parallel_convert.h"
#endif

// Where the list's text finally goes: the new list, or standard output.
struct ListOut {
    NewList* List = nullptr; // null: standard output
    const Options* Run = nullptr;
    RunFailure* Failure = nullptr;
};
bool WriteList(const ListOut& To, const char* Data, std::size_t Size);

// Reads the old list (if there is one) and indexes it; false, with the
// failure or refusal kept, when it can't be read or kept. Origin is then
// the old list's origin line, or empty.
bool StartKeepingLinks(const NewList& Old, const Options& Run, std::string_view& Origin, RunFailure& Failure);

// Takes the conversion's text, adds the kept words to each area line, and
// passes it on. HeaderLines: the lines before the first area.
bool KeepLinksOf(const ListOut& To, const char* Data, std::size_t Size, int HeaderLines);

#if defined(QN2AREAS_PARALLEL)
// The same for the parts of a large source converted on more than one
// core: each part's words are added on its worker, its warnings told and
// its text passed on in order. From Start on, KeepLinksOf passes text on
// as it comes.
PartText* KeepLinksInParts(const ListOut& To);
#endif

// After the conversion: the passthru areas and comments the old list
// holds, the warnings for areas dropped, and what is still gathered.
bool FinishKeepingLinks(const ListOut& To);

// "Kept the links of 12 areas; 3 areas are new; 1 was dropped." for
// standard output.
struct KeptLinks {
    bool OldListRead = false; // false: there was no old list, nothing to tell
    OldCount Kept = 0, New = 0, Dropped = 0;
};
KeptLinks KeptLinksSummary();

// Without --keep-links: refuses to replace a list whose links or origin
// line would be lost, unless --force or --origin says otherwise. Reads at
// most the first 4 MiB of it.
bool CheckNothingIsDropped(const NewList& Old, const Options& Run, RunFailure& Failure);
