#include "arealist/area_list.h"

#include <cstring>

#include "arealist/line_break.h"
#include "arealist/short_copy.h"

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr std::size_t BomSize = 3;

bool Drain(AreaListConversion& c)
{
    if (c.OutUsed != 0 && !c.SinkFailed && !c.Sink->WriteText(c.Out, c.OutUsed))
        c.SinkFailed = true;
    c.OutUsed = 0;
    return !c.SinkFailed;
}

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

// Characters past the first LineCapacity are counted but not kept.
void AppendToLine(AreaListConversion& c, const char* p, std::size_t n)
{
    std::size_t kept = 0;
    if (c.LineLength < LineCapacity) {
        std::size_t room = LineCapacity - c.LineLength;
        kept = n < room ? n : room;
        CopyShort(c.Line.Line.Chars + c.LineLength, p, kept);
    }
    SeeCutText(c, p + kept, n - kept);
    c.LineLength += n;
}

// The warnings a written area may give; false once the sink refused one.
bool CheckArea(AreaListConversion& c, const AreaFields& f, const char* Written)
{
    const NormalLine& n = c.Line;
    std::size_t mark = f.Prefix != ' ' ? 1 : 0;
    if (f.TagEnd == f.TagStart) {
        if (!Told(c, c.Sink->AreaWithoutTag(c.LineNumber, { Written + mark, f.PathEnd - f.PathStart })))
            return false;
    } else if (c.Tags != nullptr && !c.TagsFull) {
        std::string_view tag(n.Line.Chars + f.TagStart, f.TagEnd - f.TagStart);
        bool full = false;
        std::uint32_t first = SeeTag(*c.Tags, TagFingerprint(tag), c.LineNumber, full);
        if (full) {
            c.TagsFull = true;
            if (!Told(c, c.Sink->TagsNotChecked(c.LineNumber)))
                return false;
        } else if (first != 0 && !Told(c, c.Sink->RepeatedTag(c.LineNumber, first, tag))) {
            return false;
        }
    }
    if (!c.KeepCase && !c.ToldUpperCased && n.Line.Chars[f.PathStart] == '/') {
        std::string_view path(c.Raw + f.PathStart, f.PathEnd - f.PathStart);
        for (char ch : path) {
            if (ch >= 'a' && ch <= 'z') {
                c.ToldUpperCased = true;
                return Told(c, c.Sink->PathUpperCased(c.LineNumber, path));
            }
        }
    }
    return true;
}

void FinishLine(AreaListConversion& c)
{
    ++c.LineNumber;
    bool tooLong = c.LineLength > LineCapacity;
    c.Line.Line.Length = static_cast<std::uint8_t>(tooLong ? LineCapacity : c.LineLength);
    if (!c.Scanned) {
        std::memcpy(c.RawCopy, c.Line.Line.Chars, c.Line.Line.Length);
        c.Raw = c.RawCopy;
        NormaliseLine(c.Line);
    }
    c.LineLength = 0;
    c.Scanned = false;
    bool lost = c.CutLost;
    c.CutLost = c.CutIgnored = false;

    if (c.OutSize - c.OutUsed < MaxAreaLine && !Drain(c))
        return;
    AreaFields f;
    char* written = c.Out + c.OutUsed;
    std::size_t size = FindAndWriteAreaLine(c.Line, f, written, c.KeepCase ? c.Raw : nullptr);
    // Only a cut that loses what would have been converted is worth a
    // word: not blanks, nor text that a "%" or "@" ignores anyway.
    if (tooLong && lost && f.End == LineCapacity && !Told(c, c.Sink->LongLine(c.LineNumber)))
        return;
    if (size == 0)
        return;
    c.OutUsed += size;
    ++c.AreaCount;
    CheckArea(c, f, written);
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
            c.Raw = p;
            if (n < LineCapacity) {
                brk = p + n;
            } else {
                brk = FindLineBreak(p + LineCapacity, end);
                SeeCutText(c, p + LineCapacity, static_cast<std::size_t>(brk - p) - LineCapacity);
            }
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

// Feeds a block, looking for the first NUL until one is found: the line
// it stands in is the one after the lines finished before it.
void FeedText(AreaListConversion& c, const char* Data, std::size_t Size)
{
    if (!c.SawNul) {
        if (const void* nul = std::memchr(Data, 0, Size)) {
            std::size_t before = static_cast<std::size_t>(static_cast<const char*>(nul) - Data);
            FeedLines(c, Data, before);
            if (AreaListDone(c))
                return;
            c.SawNul = true;
            if (!Told(c, c.Sink->NulByte(c.LineNumber + 1)))
                return;
            Data += before;
            Size -= before;
        }
    }
    FeedLines(c, Data, Size);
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
    // A UTF-8 byte order mark, as some editors save, opens the source but
    // is no part of its first path. Its bytes may arrive in pieces.
    while (!c.PastStart && Size > 0) {
        if (Data[0] != Bom[c.BomSeen]) {
            c.PastStart = true;
            FeedText(c, Bom, c.BomSeen); // the start of one that was not one
            break;
        }
        ++c.BomSeen;
        ++Data;
        --Size;
        c.PastStart = c.BomSeen == BomSize;
    }
    FeedText(c, Data, Size);
}

bool AreaListDone(const AreaListConversion& c)
{
    return c.SawEnd || c.SinkFailed;
}

AreaListResult FinishAreaList(AreaListConversion& c)
{
    if (!c.PastStart) {
        c.PastStart = true;
        FeedText(c, Bom, c.BomSeen);
    }
    if (!AreaListDone(c) && c.LineLength != 0)
        FinishLine(c);
    Drain(c);
    return { c.AreaCount, c.SinkFailed };
}
