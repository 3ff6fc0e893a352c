// Converts one area list into AREAS.BBS in the current directory.
#pragma once

#include <string_view>

// The name of the list that every conversion writes.
constexpr const char* TargetName = "AREAS.BBS";

struct AreaListRequest {
    // The source, as messages name it; read from standard input when
    // FromStandardInput is set.
    const char* FileName = "";
    bool FromStandardInput = false;
    // Written before the header when not empty; checked by OriginLineFault.
    std::string_view Origin;
    // Told the number of every source line longer than the 128 characters
    // that are converted, and of the first line with a NUL byte; either
    // may be left null.
    void (*OnLongLine)(unsigned long LineNumber) = nullptr;
    void (*OnNulByte)(unsigned long LineNumber) = nullptr;
};

// Never writes to the console and reports nothing: a failed file operation
// is recorded in IoFailed, and an existing AREAS.BBS is then left as it
// was. Returns how many areas the new list holds.
unsigned long ConvertAreaList(const AreaListRequest& Run);
