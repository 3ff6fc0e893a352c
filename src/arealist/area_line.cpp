/*
 * Builds the masks in one pass, a character at a time: positions 0 to 63 go to Lo, 64 to 127 to
 * Hi.
 */
#include "arealist/area_line.h"

static_assert(LineCapacity == 128, "a LineMask has one bit per character");

LineMasks MaskLine(const char* Line, std::size_t Length)
{
    LineMasks m;
    bool wasBlank = true;
    for (std::size_t at = 0; at < Length; ++at) {
        unsigned char c = static_cast<unsigned char>(Line[at]);
        std::uint64_t bit = std::uint64_t { 1 } << (at % 64);
        bool high = at >= 64;
        bool blank = c == ' ' || c == '\t';
        // "ab c" gets edges at 0, 2 and 3; a word that runs to the line's end leaves none there.
        if (blank != wasBlank)
            (high ? m.Edges.Hi : m.Edges.Lo) |= bit;
        wasBlank = blank;
        if (c == '%' || c == '@')
            (high ? m.Ignored.Hi : m.Ignored.Lo) |= bit;
        if ((c | 0x20) == 'j' || (c | 0x20) == 's')
            (high ? m.Marks.Hi : m.Marks.Lo) |= bit;
    }
    return m;
}
