// Converts one area list into AREAS.BBS, or the list -o names.
#pragma once

#include "app/failure.h"
#include "app/keep_links.h"
#include "app/list_compare.h"
#include "app/options.h"
#include "arealist/area_list.h"

// What a conversion made: the areas of the new list, and what was kept.
struct Converted {
    ListCount Areas = 0;
    bool Unchanged = false; // the new list was the old one, byte for byte: no file was touched
    bool Replaced = false;  // the new list took the old one's place (or was made)
    // For a check: where a run would change the list, if it would.
    ListDifferences Differences;
    KeptLinks Kept;
};

// Converts the source that Asked names, with warnings of what the source
// holds on standard error; writes to standard output only the list that
// -o - previews. A failure is kept in Failure, and an existing AREAS.BBS
// is then left as it was.
Converted ConvertAreaList(const Options& Asked, RunFailure& Failure);
