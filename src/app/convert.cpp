#include "app/convert.h"

#include "app/list_files.h"
#include "app/warnings.h"

namespace {

// Large blocks keep the number of system calls small; both buffers are
// allocated once, so memory does not grow with the list. A system with
// little memory, such as DOS, sets a smaller size.
#if defined(QN2AREAS_BLOCK_SIZE)
constexpr std::size_t BlockSize = QN2AREAS_BLOCK_SIZE;
#else
constexpr std::size_t BlockSize = std::size_t { 256 } * 1024;
#endif
char SourceBlock[BlockSize];
char TargetBlock[BlockSize];

// The conversion's text goes to the new list, its warnings to standard
// error; the first failure of either ends it.
class ListFileSink final : public AreaListSink {
public:
    ListFileSink(NewList& List, const Options& Run, RunFailure& Failure)
        : List(List)
        , Run(Run)
        , Failure(Failure)
    {
    }

    bool WriteText(const char* Data, std::size_t Size) override
    {
        return !Keep(Failure, TargetName, WriteNewList(List, Data, Size));
    }

    bool LongLine(ListCount LineNumber) override { return WarnLongLine(Run.Source.Text, LineNumber, Failure); }

    bool NulByte(ListCount LineNumber) override { return WarnNulByte(Run.Source.Text, LineNumber, Failure); }

private:
    NewList& List;
    const Options& Run;
    RunFailure& Failure;
};

// Feeds the whole source to the conversion; false once it failed.
bool ConvertSource(SourceFile& Source, AreaListConversion& c, const Options& Run, RunFailure& Failure)
{
    StartAreaList(c);
    while (!AreaListDone(c)) {
        std::size_t got = 0;
        if (Keep(Failure, Run.Source.Text, ReadSource(Source, SourceBlock, BlockSize, got)))
            return false;
        if (got == 0)
            break;
        FeedAreaList(c, SourceBlock, got);
    }
    return true;
}

} // namespace

ListCount ConvertAreaList(const Options& Run, RunFailure& Failure)
{
    SourceFile source;
    if (!OpenSourceList(source, Run.Source, Run.FromStandardInput, Failure))
        return 0;
    NewList list;
    if (!CreateTargetList(list, FileName { TargetName, -1 }, Failure)) {
        CloseSource(source);
        return 0;
    }

    ListFileSink sink(list, Run, Failure);
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = TargetBlock;
    c.OutSize = BlockSize;
    c.Origin = Run.Origin;
    bool read = ConvertSource(source, c, Run, Failure);
    CloseSource(source);

    if (read) {
        AreaListResult done = FinishAreaList(c);
        if (!done.SinkFailed && !Keep(Failure, TargetName, CommitNewList(list)))
            return done.AreaCount;
    }
    DiscardNewList(list);
    return 0;
}
