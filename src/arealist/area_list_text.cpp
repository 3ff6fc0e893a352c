// The in-memory conversion, for tests and fuzzing: it uses the heap, so
// the program itself does not link it.
#include "arealist/area_list_text.h"

#include "arealist/area_list.h"

namespace {

struct TextConversion {
    std::string Result;
    std::vector<unsigned long>* LongLines;
    unsigned long* FirstNulLine;
};

} // namespace

std::string ConvertAreaListText(std::string_view Source, std::size_t BlockSize,
    std::vector<unsigned long>* LongLines, unsigned long* FirstNulLine, std::string_view Origin)
{
    TextConversion text { {}, LongLines, FirstNulLine };
    if (FirstNulLine != nullptr)
        *FirstNulLine = 0;
    // A small buffer, so that draining in the middle is exercised too.
    std::vector<char> out(MaxAreaLine + AreasHeader.size() + MaxOriginLine + 2);
    AreaListConversion c;
    c.Out = out.data();
    c.OutSize = out.size();
    c.Context = &text;
    c.Drain = [](void* Context, const char* Data, std::size_t Size) {
        static_cast<TextConversion*>(Context)->Result.append(Data, Size);
        return true;
    };
    c.OnLongLine = [](void* Context, unsigned long LineNumber) {
        if (auto* longLines = static_cast<TextConversion*>(Context)->LongLines)
            longLines->push_back(LineNumber);
    };
    c.OnNulByte = [](void* Context, unsigned long LineNumber) {
        if (auto* first = static_cast<TextConversion*>(Context)->FirstNulLine)
            *first = LineNumber;
    };
    c.Origin = Origin;
    StartAreaList(c);
    for (std::size_t at = 0; at < Source.size() && !AreaListDone(c); at += BlockSize) {
        std::string_view block = Source.substr(at, BlockSize);
        FeedAreaList(c, block.data(), block.size());
    }
    FinishAreaList(c);
    return text.Result;
}
