#include "app/old_list_file.h"

#if defined(QN2AREAS_PARALLEL)
#include <memory>
#include <thread>
#include <vector>
#endif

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

// Reads From to To of File in blocks of BlockSize, handing each to Take
// until it returns false; how the reading went.
template <typename Taker>
IoStatus ReadBlocks(SourceFile& File, OldCount From, OldCount To, char* Block, std::size_t BlockSize, Taker Take)
{
    for (OldCount at = From; at < To;) {
        std::size_t got = 0;
        std::size_t size = To - at < BlockSize ? static_cast<std::size_t>(To - at) : BlockSize;
        IoStatus read = ReadSourceAt(File, at, Block, size, got);
        if (read.Failed() || got == 0)
            return read;
        at += got;
        if (!Take(got))
            break;
    }
    return {};
}

} // namespace

bool ReadListFile(SourceFile& File, const char* Name, OldLineVisitor& Visitor, RunFailure& Failure, OldCount Limit)
{
    OldLineSplitter lines;
    lines.Visitor = &Visitor;
    lines.Room = OldLineRoom;
    lines.RoomSize = sizeof OldLineRoom;
    auto feed = [&](std::size_t Got) {
        FeedOldList(lines, OldBlock, Got);
        return !lines.Ended;
    };
    if (Keep(Failure, Name, ReadBlocks(File, 0, Limit, OldBlock, OldBlockSize, feed)))
        return false;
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

#if defined(QN2AREAS_SSE2) || defined(QN2AREAS_PARALLEL)
namespace {

// The first line start at or after At (at least 1): just after an LF, or
// after a CR that no LF follows; the list's end when there is none.
OldCount LineStartFrom(SourceFile& File, OldCount At, IoStatus& Read)
{
    char piece[4096];
    for (OldCount from = At - 1;;) {
        std::size_t got = 0;
        Read = ReadSourceAt(File, from, piece, sizeof piece, got);
        if (Read.Failed() || got == 0)
            return from;
        for (std::size_t i = 1; i < got; ++i) {
            if (StartsLineAfter(piece[i - 1], piece[i]))
                return from + i;
        }
        if (got == 1)
            return from + 1; // a CR or an LF that ends the list
        from += got - 1;
    }
}

} // namespace
#endif

#if defined(QN2AREAS_PARALLEL)
void ReadOldStretch(SourceFile& File, OldStretch& Stretch, OldLineVisitor& Visitor, char* Block, std::size_t BlockSize,
    char* Room)
{
    OldCount start = Stretch.From == 0 ? 0 : LineStartFrom(File, Stretch.From, Stretch.Read);
    OldCount end = Stretch.Read.Failed() ? start : LineStartFrom(File, Stretch.To, Stretch.Read);
    OldLineSplitter lines;
    lines.Visitor = &Visitor;
    lines.Room = Room;
    lines.RoomSize = OldLineCapacity;
    lines.Offset = start;
    auto feed = [&](std::size_t Got) {
        FeedOldList(lines, Block, Got);
        return !lines.Ended;
    };
    if (!Stretch.Read.Failed())
        Stretch.Read = ReadBlocks(File, start, end, Block, BlockSize, feed);
    FinishOldList(lines);
    Stretch.Lines = lines.Number;
    Stretch.Ended = lines.Ended;
    // The list ends with the stretch when nothing follows it.
    std::size_t got = 0;
    if (!Stretch.Read.Failed())
        Stretch.Read = ReadSourceAt(File, end, Block, 1, got);
    Stretch.Last = got == 0;
}
#endif

#if defined(QN2AREAS_SSE2)
namespace {

// What a glance at a stretch of the old list saw.
struct StretchLook {
    bool MayHoldMore = false;
    bool Ended = false; // a Ctrl-Z ended the list in it
    IoStatus Read;
};

// A glance from the first line start at or after From (From itself for
// the first stretch) to the first at or after To, or to Limit.
void GlanceAtStretch(SourceFile& File, OldCount From, OldCount To, OldCount Limit, char* Block, StretchLook& Look)
{
    OldCount start = From == 0 ? 0 : LineStartFrom(File, From, Look.Read);
    OldCount end = To >= Limit ? Limit : LineStartFrom(File, To, Look.Read);
    end = end < Limit ? end : Limit;
    OldListGlance glance;
    auto look = [&](std::size_t Got) {
        GlanceAtOldList(glance, Block, Got);
        return !glance.MayHoldMore && !glance.Ended;
    };
    if (!Look.Read.Failed())
        Look.Read = ReadBlocks(File, start, end, Block, OldBlockSize, look);
    Look.MayHoldMore = glance.MayHoldMore;
    Look.Ended = glance.Ended;
}

} // namespace

bool GlanceAtReplacedList(const NewList& List, const char* Name, bool& MayHoldMore, RunFailure& Failure, OldCount Limit)
{
    SourceFile file;
    if (Keep(Failure, Name, OpenReplacedList(List, file)))
        return false;
#if defined(QN2AREAS_PARALLEL)
    // A stretch for each of four cores, each from a line's start; a list
    // of a few blocks is looked at on one.
    constexpr std::size_t Stretches = 4;
    std::size_t got = 0;
    bool large = !ReadSourceAt(file, Stretches * OldBlockSize, OldBlock, 1, got).Failed() && got == 1;
    std::size_t stretches = large && std::thread::hardware_concurrency() >= Stretches ? Stretches : 1;
#else
    constexpr std::size_t stretches = 1;
#endif
    StretchLook looks[4];
    OldCount step = stretches == 1 ? Limit : Limit / stretches;
#if defined(QN2AREAS_PARALLEL)
    std::vector<std::thread> helpers;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t i = 1; i < stretches; ++i) {
        blocks.emplace_back(new char[OldBlockSize]);
        char* block = blocks.back().get();
        helpers.emplace_back([&file, &looks, i, step, Limit, block] {
            GlanceAtStretch(file, i * step, (i + 1) * step, Limit, block, looks[i]);
        });
    }
#endif
    GlanceAtStretch(file, 0, step, Limit, OldBlock, looks[0]);
#if defined(QN2AREAS_PARALLEL)
    for (std::thread& t : helpers)
        t.join();
#endif
    CloseSource(file);
    // In the list's order: what a Ctrl-Z ends counts no more.
    MayHoldMore = false;
    for (std::size_t i = 0; i < stretches; ++i) {
        if (Keep(Failure, Name, looks[i].Read))
            return false;
        if (looks[i].MayHoldMore) {
            MayHoldMore = true;
            break;
        }
        if (looks[i].Ended)
            break;
    }
    return true;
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
