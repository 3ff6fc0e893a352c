#include "arealist/area_list.h"

#include <cstring>

#include "arealist/line_break.h"
#include "arealist/short_copy.h"

namespace {

bool Drain(AreaListConversion& c)
{
    if (c.OutUsed != 0 && !c.SinkFailed && !c.Sink->WriteText(c.Out, c.OutUsed))
        c.SinkFailed = true;
    c.OutUsed = 0;
    return !c.SinkFailed;
}

// Characters past the first LineCapacity are counted but not kept.
void AppendToLine(AreaListConversion& c, const char* p, std::size_t n)
{
    if (c.LineLength < LineCapacity) {
        std::size_t room = LineCapacity - c.LineLength;
        CopyShort(c.Line.Line.Chars + c.LineLength, p, n < room ? n : room);
    }
    c.LineLength += n;
}

void FinishLine(AreaListConversion& c)
{
    ++c.LineNumber;
    bool tooLong = c.LineLength > LineCapacity;
    c.Line.Line.Length = static_cast<std::uint8_t>(tooLong ? LineCapacity : c.LineLength);
    if (!c.Scanned)
        NormaliseLine(c.Line);
    c.LineLength = 0;
    c.Scanned = false;
    if (tooLong && !c.Sink->LongLine(c.LineNumber)) {
        c.SinkFailed = true;
        return;
    }

    if (c.OutSize - c.OutUsed < MaxAreaLine && !Drain(c))
        return;
    std::size_t written = WriteAreaLine(c.Line, c.Out + c.OutUsed);
    c.OutUsed += written;
    if (written != 0)
        ++c.AreaCount;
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
        const char* brk;
        if (c.LineLength == 0 && static_cast<std::size_t>(end - p) >= LineCapacity) {
            // The usual case, a line that starts well inside the block: one
            // pass takes it in and finds its end.
            std::size_t n = ScanLine(p, c.Line);
            brk = n < LineCapacity ? p + n : FindLineBreak(p + LineCapacity, end);
            c.LineLength = static_cast<std::size_t>(brk - p);
            c.Scanned = true;
        } else {
            brk = FindLineBreak(p, end);
            AppendToLine(c, p, static_cast<std::size_t>(brk - p));
        }
        if (brk == end)
            return;
        p = brk + 1;
        if (*brk == EndOfList) {
            // Text before the Ctrl-Z on its line is still a line.
            if (c.LineLength != 0)
                FinishLine(c);
            c.SawEnd = true;
            return;
        }
        FinishLine(c);
        c.AfterCr = *brk == '\r';
    }
}

} // namespace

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
    // Until the first NUL is found, each block is searched for one: the
    // line it stands in is the one after the lines finished before it.
    if (!c.SawNul) {
        if (const void* nul = std::memchr(Data, 0, Size)) {
            std::size_t before = static_cast<std::size_t>(static_cast<const char*>(nul) - Data);
            FeedLines(c, Data, before);
            if (AreaListDone(c))
                return;
            c.SawNul = true;
            if (!c.Sink->NulByte(c.LineNumber + 1)) {
                c.SinkFailed = true;
                return;
            }
            Data += before;
            Size -= before;
        }
    }
    FeedLines(c, Data, Size);
}

bool AreaListDone(const AreaListConversion& c)
{
    return c.SawEnd || c.SinkFailed;
}

AreaListResult FinishAreaList(AreaListConversion& c)
{
    if (!AreaListDone(c) && c.LineLength != 0)
        FinishLine(c);
    Drain(c);
    return { c.AreaCount, c.SinkFailed };
}
