#include "arealist/area_list.h"

#include <cstring>
#include <utility>

#include "arealist/area_list_steps.h"
#include "arealist/line_break.h"

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr std::size_t BomSize = 3;

// Notes a step of the sink that refused: the conversion ends.
bool Told(AreaListConversion& c, bool Ok)
{
    if (!Ok)
        c.SinkFailed = true;
    return Ok;
}

// Characters past the first LineCapacity are not converted: notes whether
// they held anything that would have been, before a "%" or "@".
void SeeCutText(AreaListConversion& c, const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && !c.CutIgnored && !c.CutLost; ++i) {
        if (p[i] == '%' || p[i] == '@')
            c.CutIgnored = true;
        else if (p[i] != ' ' && p[i] != '\t')
            c.CutLost = true;
    }
}

void FeedLines(AreaListConversion& c, const char* Data, std::size_t Size)
{
    const char* p = Data;
    const char* end = Data + Size;
    while (p < end && !AreaListDone(c)) {
        if (c.AfterCr) {
            c.AfterCr = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        if (c.LineLength == 0 && c.Scan != nullptr) {
            // The usual case: the rest of the block, line after line, at
            // the speed of the fast scan.
            p = c.Scan(c, p, end);
            continue;
        }
        // A line begun in the block before, or any line without the fast
        // scan: one piece, up to the line's end or the block's.
        const char* brk = FindLineBreak(p, end);
        if (!c.SawNul && std::memchr(p, 0, static_cast<std::size_t>(brk - p)) != nullptr && !TellNul(c))
            return;
        GatherLine(c, p, static_cast<std::size_t>(brk - p));
        if (brk == end)
            return;
        p = brk + 1;
        if (*brk == EndOfList) {
            // Text before the Ctrl-Z on its line is still a line.
            if (c.LineLength != 0)
                FinishGatheredLine(c);
            c.SawEnd = true;
            return;
        }
        FinishGatheredLine(c);
        c.AfterCr = *brk == '\r';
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

void GatherLine(AreaListConversion& c, const char* p, std::size_t n)
{
    std::size_t kept = 0;
    if (c.LineLength < LineCapacity) {
        std::size_t room = LineCapacity - c.LineLength;
        kept = n < room ? n : room;
        CopyShort(c.Gathered + c.LineLength, p, kept);
    }
    SeeCutText(c, p + kept, n - kept);
    c.LineLength += n;
}

void FinishGatheredLine(AreaListConversion& c)
{
    bool tooLong = c.LineLength > LineCapacity;
    std::size_t length = tooLong ? LineCapacity : c.LineLength;
    bool lost = tooLong && c.CutLost;
    c.LineLength = 0;
    c.CutLost = c.CutIgnored = false;
    TakeLine(c, c.Gathered, MaskLine(c.Gathered, length), length, lost);
}

bool TellNul(AreaListConversion& c)
{
    c.SawNul = true;
    return Told(c, c.Sink->NulByte(c.LineNumber + 1));
}

bool DrainOut(AreaListConversion& c)
{
    if (c.OutUsed != 0 && !c.SinkFailed && !c.Sink->WriteText(c.Out, c.OutUsed))
        c.SinkFailed = true;
    c.OutUsed = 0;
    if (c.SpareOut != nullptr)
        std::swap(c.Out, c.SpareOut);
    return !c.SinkFailed;
}

namespace {

inline void LookUpTag(AreaListConversion& c, std::string_view Tag)
{
    if (c.Tags == nullptr || c.TagsFull)
        return;
    bool full = false;
    std::uint32_t first = SeeTag(*c.Tags, TagFingerprint(Tag), c.LineNumber, full);
    if (full) {
        c.TagsFull = true;
        Told(c, c.Sink->TagsNotChecked(c.LineNumber));
    } else if (first != 0) {
        Told(c, c.Sink->RepeatedTag(c.LineNumber, first, Tag));
    }
}

} // namespace

#if !defined(QN2AREAS_DOS) // for a list in parts, which DOS has not
void SeeAreaTag(AreaListConversion& c, std::string_view Tag)
{
    LookUpTag(c, Tag);
}
#endif

void CheckArea(AreaListConversion& c, const AreaFields& f, const char* Written, const char* Line)
{
    const char* path = Written + (f.Prefix != ' ' ? 1 : 0);
    std::size_t pathSize = f.PathEnd - f.PathStart;
    if (f.TagEnd == f.TagStart) {
        if (!Told(c, c.Sink->AreaWithoutTag(c.LineNumber, { path, pathSize })))
            return;
    } else if (c.Tags != nullptr || c.TellTags) {
        // The tag as written, upper-cased.
        std::string_view tag(path + pathSize + 1, f.TagEnd - f.TagStart);
        if (c.TellTags)
            Told(c, c.Sink->TagToCheck(c.LineNumber, tag));
        else
            LookUpTag(c, tag);
        if (c.SinkFailed)
            return;
    }
    if (!c.KeepCase && !c.ToldUpperCased && Line[f.PathStart] == '/') {
        std::string_view source(Line + f.PathStart, pathSize);
        for (char ch : source) {
            if (ch >= 'a' && ch <= 'z') {
                c.ToldUpperCased = true;
                Told(c, c.Sink->PathUpperCased(c.LineNumber, source));
                return;
            }
        }
    }
}

void StartAreaList(AreaListConversion& c)
{
    c.OutUsed = 0;
    if (!c.Origin.empty()) {
        std::memcpy(c.Out, c.Origin.data(), c.Origin.size());
        std::memcpy(c.Out + c.Origin.size(), "\r\n", 2);
        c.OutUsed = c.Origin.size() + 2;
    }
    std::memcpy(c.Out + c.OutUsed, AreasHeader.data(), AreasHeader.size());
    c.OutUsed += AreasHeader.size();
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
    return c.SawEnd || c.SinkFailed;
}

AreaListResult FinishAreaList(AreaListConversion& c)
{
    if (!c.PastStart) {
        c.PastStart = true;
        FeedLines(c, Bom, c.BomSeen);
    }
    if (!AreaListDone(c) && c.LineLength != 0)
        FinishGatheredLine(c);
    DrainOut(c);
    return { c.AreaCount, c.SinkFailed };
}
