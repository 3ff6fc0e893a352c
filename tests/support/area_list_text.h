// The whole conversion of a source held in memory, fed in blocks of
// BlockSize bytes; for tests and fuzzing, where the block size must not
// change the result. The numbers of lines that were too long are added to
// LongLines when it is given; the number of the first line with a NUL
// byte is stored in FirstNulLine (0 for none) when that is given. Scan
// is the fast scan to use; null for the plain way only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arealist/line_scan.h"

std::string ConvertAreaListText(std::string_view Source, std::size_t BlockSize,
    std::vector<unsigned long>* LongLines = nullptr, unsigned long* FirstNulLine = nullptr,
    std::string_view Origin = {}, LineScan Scan = BestLineScan());

// An area as the conversion gives it to a sink that takes areas, copied.
struct GivenArea {
    char Mark = 0;
    std::string Path, Tag, Line;
    bool HasRest = false, TagSeenBefore = false;
    unsigned long LineNumber = 0;
};

// The conversion of Source with its areas given as values: the text it
// wrote besides them (the origin line and the header) goes to Text. Tags
// are checked for one listed again; Maps are applied to the paths.
std::vector<GivenArea> ConvertAreaListAreas(std::string_view Source, std::size_t BlockSize, std::string& Text,
    LineScan Scan = BestLineScan(), const std::vector<std::pair<std::string, std::string>>& Maps = {});

// The three header lines of every AREAS.BBS, with their line ends.
std::string AreasHeaderText();

// The scans this processor has: the plain way first, then each width.
std::vector<LineScan> AllLineScans();

// A line on its own: writes its area line, CR LF included, to out (room
// for MaxAreaLine bytes) and returns its length, or 0 when the line holds
// no area. KeepCase keeps the letter case of the path.
std::size_t ConvertSourceLine(const char* Line, std::size_t Length, char* out, bool KeepCase);
