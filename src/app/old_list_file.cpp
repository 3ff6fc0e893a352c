#include "app/old_list_file.h"

namespace {

#if defined(QN2AREAS_DOS)
constexpr std::size_t OldBlockSize = 1024;
#else
constexpr std::size_t OldBlockSize = std::size_t { 64 } * 1024;
#endif
char OldBlock[OldBlockSize];
char OldLineRoom[OldLineCapacity];

class AreaCounter final : public OldLineVisitor {
public:
    void Line(std::string_view Text, OldCount, OldCount, bool) override
    {
        if (Lines.Read(Text).Kind == OldLineKind::Area)
            ++Areas;
    }

    OldListReader Lines;
    OldCount Areas = 0;
};

} // namespace

bool ReadListFile(SourceFile& File, const char* Name, OldLineVisitor& Visitor, RunFailure& Failure, OldCount Limit)
{
    OldLineSplitter lines;
    lines.Visitor = &Visitor;
    lines.Room = OldLineRoom;
    lines.RoomSize = sizeof OldLineRoom;
    for (OldCount at = 0; at < Limit && !lines.Ended;) {
        std::size_t got = 0;
        std::size_t size = Limit - at < OldBlockSize ? static_cast<std::size_t>(Limit - at) : OldBlockSize;
        if (Keep(Failure, Name, ReadSourceAt(File, at, OldBlock, size, got)))
            return false;
        if (got == 0)
            break;
        FeedOldList(lines, OldBlock, got);
        at += got;
    }
    FinishOldList(lines);
    return true;
}

bool ReadReplacedList(const NewList& List, const char* Name, OldLineVisitor& Visitor, RunFailure& Failure,
    OldCount Limit)
{
    SourceFile file;
    if (Keep(Failure, Name, OpenReplacedList(List, file)))
        return false;
    bool read = ReadListFile(file, Name, Visitor, Failure, Limit);
    CloseSource(file);
    return read;
}

#if defined(QN2AREAS_SSE2)
bool GlanceAtReplacedList(const NewList& List, const char* Name, bool& MayHoldMore, RunFailure& Failure, OldCount Limit)
{
    SourceFile file;
    if (Keep(Failure, Name, OpenReplacedList(List, file)))
        return false;
    OldListGlance glance;
    bool read = true;
    for (OldCount at = 0; at < Limit && !glance.MayHoldMore && !glance.Ended;) {
        std::size_t got = 0;
        std::size_t size = Limit - at < OldBlockSize ? static_cast<std::size_t>(Limit - at) : OldBlockSize;
        if (Keep(Failure, Name, ReadSourceAt(file, at, OldBlock, size, got))) {
            read = false;
            break;
        }
        if (got == 0)
            break;
        GlanceAtOldList(glance, OldBlock, got);
        at += got;
    }
    CloseSource(file);
    MayHoldMore = glance.MayHoldMore;
    return read;
}
#endif

char* OldListBlock(std::size_t& Size)
{
    Size = OldBlockSize;
    return OldBlock;
}

bool CountOldAreas(const NewList& List, const char* Name, OldCount& Areas, RunFailure& Failure)
{
    AreaCounter counter;
    if (!ReadReplacedList(List, Name, counter, Failure))
        return false;
    Areas = counter.Areas;
    return true;
}
