// Converts one area list into AREAS.BBS in the current directory.
#pragma once

#include "app/failure.h"
#include "app/options.h"
#include "arealist/area_list.h"

// Converts the source that Run names, with warnings of what the source
// holds on standard error. Never writes to standard output. A failure is
// kept in Failure, and an existing AREAS.BBS is then left as it was.
// Returns how many areas the new list holds.
ListCount ConvertAreaList(const Options& Run, RunFailure& Failure);
