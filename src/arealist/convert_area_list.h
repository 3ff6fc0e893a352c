// Converts the area list named FileName into AREAS.BBS in the current
// directory.
#pragma once

// The name of the list that every conversion writes.
constexpr const char* TargetName = "AREAS.BBS";

// Never writes to the console and reports nothing: a failed file operation
// is recorded in IoFailed, and an existing AREAS.BBS is then left as it
// was. OnLongLine, when given, is told the number of every source line
// longer than the 128 characters that are converted.
void ConvertAreaList(const char* FileName, void (*OnLongLine)(unsigned long LineNumber));
