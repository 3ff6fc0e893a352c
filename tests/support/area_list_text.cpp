// The in-memory conversion, for tests and fuzzing: it uses the heap, so
// the program itself does not link it.
#include "area_list_text.h"

#include "arealist/area_list.h"
#include "arealist/tag_table.h"

namespace {

// Gathers the whole list in one string. LongLines and FirstNulLine belong to the caller and either
// may be null: the event is then dropped. All three methods return true whatever they are given,
// so the sink reports no failure of its own.
class TextSink final : public AreaListSink {
public:
    TextSink(std::vector<unsigned long>* LongLines, unsigned long* FirstNulLine)
        : LongLines(LongLines)
        , FirstNulLine(FirstNulLine)
    {
    }

    bool WriteText(const char* Data, std::size_t Size) override
    {
        Result.append(Data, Size);
        return true;
    }

    bool LongLine(ListCount LineNumber) override
    {
        if (LongLines != nullptr)
            LongLines->push_back(static_cast<unsigned long>(LineNumber));
        return true;
    }

    bool NulByte(ListCount LineNumber) override
    {
        if (FirstNulLine != nullptr)
            *FirstNulLine = static_cast<unsigned long>(LineNumber);
        return true;
    }

    std::string Result;

private:
    std::vector<unsigned long>* LongLines;
    unsigned long* FirstNulLine;
};

// Keeps the areas as values and the text apart from them, and notes whether any text came once an
// area had been given.
class AreaSink final : public AreaListSink {
public:
    bool WriteText(const char* Data, std::size_t Size) override
    {
        // All of the text comes before the first area.
        if (!Given.empty())
            TextAfterAreas = true;
        Text.append(Data, Size);
        return true;
    }
    bool Areas(const ListArea* Each, std::size_t Count) override
    {
        // Path, Tag and Line are copied into strings of their own, since the batch's array is used
        // again for later areas and is gone when the conversion's caller returns. The values stand
        // in the order of GivenArea's members, which this initialization relies on.
        for (const ListArea* a = Each; a < Each + Count; ++a)
            Given.push_back({ a->Mark, std::string(a->Path), std::string(a->Tag), std::string(a->Line), a->HasRest,
                a->TagSeenBefore, static_cast<unsigned long>(a->LineNumber) });
        return true;
    }
    std::string Text;
    std::vector<GivenArea> Given;
    bool TextAfterAreas = false;
};

} // namespace

std::vector<GivenArea> ConvertAreaListAreas(std::string_view Source, std::size_t BlockSize, std::string& Text,
    LineScan Scan, const std::vector<std::pair<std::string, std::string>>& Maps)
{
    AreaSink sink;
    std::vector<char> out(MaxAreaLine + MostMappedPath + AreasHeaderSize + MaxOriginLine + ListLineEnd.size());
    std::vector<TagKey> keys(4096);
    std::vector<TagLine> lines(4096);
    std::vector<TagSlot> slots(8192);
    // Room for 4096 different tags, with two slots for each. The table only points into the three
    // vectors, so they must keep their size and outlive the conversion.
    TagTable tags { keys.data(), lines.data(), slots.data(), keys.size(), slots.size() };
    std::vector<PathMap> maps;
    maps.reserve(Maps.size());
    for (const auto& m : Maps)
        maps.push_back({ m.first, m.second });
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = out.data();
    c.OutSize = out.size();
    c.Scan = Scan;
    c.Tags = &tags;
    // A few at a time, so that batches end within the source too.
    std::vector<ListArea> given(3);
    c.Given = given.data();
    c.GivenSize = given.size();
    // Only a pointer is kept, so maps must not grow from here until FinishAreaList has returned.
    c.Maps = maps.data();
    c.MapCount = maps.size();
    StartAreaList(c);
    // BlockSize must not be 0, or the loop would not move on. The last block is cut to what is
    // left: 10 bytes in blocks of 4 are fed as 4, 4 and 2. An empty source feeds nothing, yet is
    // still started and finished.
    for (std::size_t at = 0; at < Source.size() && !AreaListDone(c); at += BlockSize) {
        std::string_view block = Source.substr(at, BlockSize);
        FeedAreaList(c, block.data(), block.size());
    }
    FinishAreaList(c);
    // Text that came too late is marked in the result itself, so that a test comparing Text with
    // what it expects fails and shows why.
    Text = sink.TextAfterAreas ? "text after the areas: " + sink.Text : sink.Text;
    return sink.Given;
}

std::string ConvertAreaListText(std::string_view Source, std::size_t BlockSize,
    std::vector<unsigned long>* LongLines, unsigned long* FirstNulLine, std::string_view Origin, LineScan Scan)
{
    TextSink sink(LongLines, FirstNulLine);
    // The sink stores a number only when NulByte is called, so without this a source with no NUL
    // byte would leave the caller's old value. LongLines is not cleared: numbers are added after
    // those it already holds.
    if (FirstNulLine != nullptr)
        *FirstNulLine = 0;
    // A small buffer, so that handing text over in the middle is exercised too.
    std::vector<char> out(MaxAreaLine + AreasHeaderSize + MaxOriginLine + ListLineEnd.size());
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = out.data();
    c.OutSize = out.size();
    c.Origin = Origin;
    c.Scan = Scan;
    StartAreaList(c);
    for (std::size_t at = 0; at < Source.size() && !AreaListDone(c); at += BlockSize) {
        std::string_view block = Source.substr(at, BlockSize);
        FeedAreaList(c, block.data(), block.size());
    }
    FinishAreaList(c);
    return sink.Result;
}

std::string AreasHeaderText()
{
    std::string header;
    for (std::string_view line : AreasHeader)
        header.append(line).append(ListLineEnd);
    return header;
}

std::vector<LineScan> AllLineScans()
{
    ScanWidth widths[MaxScanWidths] = {};
    std::vector<LineScan> scans;
    // ScanWidths is called once, before the first step, and its count bounds the loop, so the
    // zeroed entries left at the end of widths are not taken for scans.
    for (unsigned i = 0, n = ScanWidths(widths); i < n; ++i)
        scans.push_back(widths[i].Scan);
    return scans;
}

std::size_t ConvertSourceLine(const char* Line, std::size_t Length, char* out, bool KeepCase)
{
    // The length is cut before the line is masked, so that the mask and the search for fields
    // cover the same bytes; what lies past LineCapacity has no effect on the result.
    Length = AtMost(Length, LineCapacity);
    return WriteAreaLine(Line, FindAreaFields(Line, MaskLine(Line, Length), Length), out, KeepCase);
}
