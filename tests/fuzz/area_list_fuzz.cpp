// libFuzzer target: converts any input as a whole source list and checks
// what must hold for every list, then that the block size the source is
// read in, down to one byte, changes nothing, and that the plain model
// agrees.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "arealist/area_list.h"
#include "support/area_list_text.h"
#include "reference_area_list.h"

namespace {

// Aborting, rather than returning a failure, is what makes libFuzzer report a crash and keep the
// input that caused it.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "area list fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::vector<unsigned long> longLines;
    std::string out = ConvertAreaListText(source, 1 << 16, &longLines);

    const std::string header = AreasHeaderText();
    Check(out.starts_with(header), "the output starts with the header");
    // The count starts at one for a last line without an ending. CR and LF each add one, so
    // "a\r\nb" counts as 3 for its two lines: an upper limit that holds for CR, LF and CR LF
    // endings alike, not an exact count.
    std::size_t sourceLines = 1;
    for (char c : source)
        sourceLines += c == '\r' || c == '\n';
    std::size_t areaLines = 0;
    for (std::size_t at = header.size(); at < out.size(); ++areaLines) {
        std::size_t end = out.find("\r\n", at);
        Check(end != std::string::npos, "every area line ends in CR LF");
        // The view stops before the CR LF that was found, so the 130 bytes checked below leave the
        // line ending out.
        std::string_view line(out.data() + at, end - at);
        Check(line.find_first_of("\r\n") == std::string_view::npos, "no other CR or LF in an area line");
        Check(line.size() <= 130, "an area line is at most 130 bytes");
        at = end + 2;
    }
    Check(areaLines <= sourceLines, "no more area lines than source lines");

    // With blocks of 1, a CR and its LF, and every word longer than a byte, are split between
    // reads; 2, 3 and 7 move the splits to other places. The first conversion, in blocks of 65,536
    // bytes, is the one they are held to, for the list and for the long lines reported.
    for (std::size_t block : { 1, 2, 3, 7 }) {
        std::vector<unsigned long> blockLongLines;
        Check(ConvertAreaListText(source, block, &blockLongLines) == out, "small blocks give the same list");
        Check(blockLongLines == longLines, "small blocks give the same warnings");
    }
    for (LineScan scan : AllLineScans()) {
        std::vector<unsigned long> scanLongLines;
        Check(ConvertAreaListText(source, 1 << 16, &scanLongLines, nullptr, {}, scan) == out,
            "every scan gives the same list");
        Check(scanLongLines == longLines, "every scan gives the same warnings");
    }
    std::vector<unsigned long> modelLongLines;
    Check(ReferenceAreaList(source, &modelLongLines) == out, "the model gives the same list");
    Check(modelLongLines == longLines, "the model gives the same warnings");
    return 0;
}
