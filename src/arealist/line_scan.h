// The fast way through a block of the source: each 64 bytes are classified
// at once into bit masks, four SSE2 or two AVX2 loads making one 64-bit
// mask, and lines and their fields are then found by walking the masks
// with bit operations. The walk is written once, in line_scan_body.h, for
// every vector width.
#pragma once

#include <cstdint>

#include "arealist/line_break.h"

struct AreaListConversion;

// One bit for each of 64 bytes, bit i for byte i.
struct ChunkBits {
    std::uint64_t Cr = 0;
    std::uint64_t Lf = 0;
    std::uint64_t Blanks = 0;  // spaces and tabs
    std::uint64_t Ignored = 0; // "%" and "@"
    std::uint64_t Marks = 0;   // J and S in either case
    std::uint64_t Rare = 0;    // NUL and Ctrl-Z, told apart one by one where they are
};

// Converts the lines of [p, end), from a line's start on: the text of a
// last line that does not end in the block is gathered for the next one.
// The line ends it finds in its masks are those of line_break.h: CR, LF,
// CR LF and a Ctrl-Z, after which it sets c.Lines.Ended. Returns where it
// stopped: end, or past a stretch that holds no line end.
using LineScan = const char* (*)(AreaListConversion& c, const char* p, const char* end);

// The scan for this processor: AVX2 where it has it, else SSE2; null in a
// build without vector instructions, where the plain loops do the work.
LineScan BestLineScan();

// A way through a block and the classification of its chunks, for the
// tests and the benchmark, which try each: the plain way has neither.
struct ScanWidth {
    const char* Name;
    LineScan Scan;
    ChunkBits (*Classify)(const char* p);
};
constexpr unsigned MaxScanWidths = 3;

// The plain way first, then each width this processor has, the widest
// last; returns how many there are.
unsigned ScanWidths(ScanWidth (&Widths)[MaxScanWidths]);

#if defined(QN2AREAS_SSE2)
const char* ScanLinesSse2(AreaListConversion& c, const char* p, const char* end);
ChunkBits ClassifySse2(const char* p);
#if defined(__x86_64__)
#define QN2AREAS_AVX2 1
bool ProcessorHasAvx2();
const char* ScanLinesAvx2(AreaListConversion& c, const char* p, const char* end);
ChunkBits ClassifyAvx2(const char* p);
#endif
#endif
