// The warnings of a conversion, about a source that may not say what the
// user meant; each names the source and the line.
#pragma once

#include <string_view>

#include "app/failure.h"
#include "arealist/area_list.h"

// The decimal digits of n, written into the end of Room.
std::string_view Decimal(ListCount n, char (&Room)[24]);

// Each writes its warning; false, with the failure kept, when standard
// error could not take it.
bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNoAreas(const char* Source, RunFailure& Failure);
