#include "arealist/convert_area_list.h"

#include "arealist/area_list.h"
#include "arealist/files.h"
#include "arealist/io_failed.h"

namespace {

// Large blocks keep the number of system calls small; both buffers are
// allocated once, so memory does not grow with the list.
constexpr std::size_t BlockSize = std::size_t { 256 } * 1024;
char SourceBlock[BlockSize];
char TargetBlock[BlockSize];

struct Run {
    TargetFile& Target;
    void (*OnLongLine)(unsigned long LineNumber);
};

bool DrainToTarget(void* Context, const char* Data, std::size_t Size)
{
    return WriteTargetFile(static_cast<Run*>(Context)->Target, Data, Size);
}

void ReportLongLine(void* Context, unsigned long LineNumber)
{
    if (auto* onLongLine = static_cast<Run*>(Context)->OnLongLine)
        onLongLine(LineNumber);
}

} // namespace

void ConvertAreaList(const char* FileName, void (*OnLongLine)(unsigned long LineNumber))
{
    SourceFile Source;
    if (!OpenSourceFile(Source, FileName))
        return;
    TargetFile Target;
    if (!CreateTargetFile(Target, TargetName)) {
        CloseSourceFile(Source);
        return;
    }

    Run run { Target, OnLongLine };
    AreaListConversion c;
    c.Out = TargetBlock;
    c.OutSize = BlockSize;
    c.Drain = DrainToTarget;
    c.OnLongLine = ReportLongLine;
    c.Context = &run;
    StartAreaList(c);
    // A long-line warning that can't be shown is a failure too.
    while (!AreaListDone(c) && !IoFailed.Set) {
        long n = ReadSourceFile(Source, SourceBlock, BlockSize);
        if (n <= 0)
            break;
        FeedAreaList(c, SourceBlock, static_cast<std::size_t>(n));
    }
    CloseSourceFile(Source);

    if (!IoFailed.Set && FinishAreaList(c) && !IoFailed.Set && CommitTargetFile(Target))
        return;
    DiscardTargetFile(Target);
}
