#include "arealist/area_list.h"

#include <cstring>

#include "arealist/take_line.h"
#include "arealist/line_break.h"
#include "text/text_helpers.h"

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr std::size_t BomSize = 3;

void FeedLines(AreaListConversion& c, const char* Data, std::size_t Size)
{
    const char* p = Data;
    const char* end = Data + Size;
    // A line gathered piece by piece: one begun in the block before, or
    // any line without the fast scan.
    struct Gatherer final : LineTaker {
        AreaListConversion& c;
        explicit Gatherer(AreaListConversion& c_)
            : c(c_)
        {
        }
        void Piece(const char* Text, std::size_t n) override
        {
            if (!c.SawNul && std::memchr(Text, 0, n) != nullptr)
                TellNul(c);
            GatherLine(c, Text, n);
        }
        bool End() override
        {
            if (!c.SinkFailed)
                FinishGatheredLine(c);
            // The fast scan takes over from the next line's start.
            return c.Scan == nullptr && !AreaListDone(c);
        }
    } gatherer(c);
    while (p < end && !AreaListDone(c)) {
        p = SkipLfAfterCr(c.Lines, p, end);
        if (p < end && !c.Lines.InLine && c.Scan != nullptr) {
            // The usual case: the rest of the block, line after line, at
            // the speed of the fast scan, which gathers a last line that
            // goes on past the block.
            p = c.Scan(c, p, end);
            c.Lines.InLine = c.LineLength != 0;
            continue;
        }
        p = SplitLines(c.Lines, p, end, gatherer);
    }
}

} // namespace

unsigned ScanWidths(ScanWidth (&Widths)[MaxScanWidths])
{
    unsigned n = 0;
    Widths[n++] = { "plain", nullptr, nullptr };
#if defined(QN2AREAS_SSE2)
    Widths[n++] = { "sse2", ScanLinesSse2, ClassifySse2 };
#endif
#if defined(QN2AREAS_AVX2)
    if (ProcessorHasAvx2())
        Widths[n++] = { "avx2", ScanLinesAvx2, ClassifyAvx2 };
#endif
    return n;
}

LineScan BestLineScan()
{
    ScanWidth widths[MaxScanWidths] = {};
    return widths[ScanWidths(widths) - 1].Scan;
}

void StartAreaList(AreaListConversion& c)
{
    c.OutUsed = 0;
    std::string_view end = c.Lf ? ListLineEnd.substr(1) : ListLineEnd;
    auto add = [&c, end](std::string_view Line) {
        std::memcpy(c.Out + c.OutUsed, Line.data(), Line.size());
        std::memcpy(c.Out + c.OutUsed + Line.size(), end.data(), end.size());
        c.OutUsed += Line.size() + end.size();
    };
    if (!c.Origin.empty())
        add(c.Origin);
    for (std::string_view line : AreasHeader)
        add(line);
    if (c.Given != nullptr)
        DrainOut(c);
}

void FeedAreaList(AreaListConversion& c, const char* Data, std::size_t Size)
{
    // A UTF-8 byte order mark, as some editors save, opens the source but
    // is no part of its first path. Its bytes may arrive in pieces.
    while (!c.PastStart && Size > 0) {
        if (Data[0] != Bom[c.BomSeen]) {
            c.PastStart = true;
            FeedLines(c, Bom, c.BomSeen); // the start of one that was not one
            break;
        }
        ++c.BomSeen;
        ++Data;
        --Size;
        c.PastStart = c.BomSeen == BomSize;
    }
    FeedLines(c, Data, Size);
}

bool AreaListDone(const AreaListConversion& c)
{
    return c.Lines.Ended || c.SinkFailed;
}

AreaListResult FinishAreaList(AreaListConversion& c)
{
    if (!c.PastStart) {
        c.PastStart = true;
        FeedLines(c, Bom, c.BomSeen);
    }
    bool open = LastLine(c.Lines);
    bool cut = open && c.LineNumber != 0;
    if (open && !c.SinkFailed)
        FinishGatheredLine(c);
    DrainOut(c);
    return { c.AreaCount, c.SinkFailed, c.HeaderTitleLine, c.AreasBbsLines, cut, c.Unmapped, c.FirstUnmapped };
}
