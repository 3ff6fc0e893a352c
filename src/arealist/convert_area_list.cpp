#include "arealist/convert_area_list.h"

#include "arealist/area_list.h"
#include "arealist/io_failed.h"
#include "platform/platform.h"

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
// Two, used in turn: one can be written while the other fills.
char TargetBlocks[2][BlockSize];

const AreaListRequest* Request = nullptr;

bool DrainToTarget(void* Context, const char* Data, std::size_t Size)
{
    if (!WriteTargetFile(Data, Size))
        return false;
    auto& c = *static_cast<AreaListConversion*>(Context);
    c.Out = c.Out == TargetBlocks[0] ? TargetBlocks[1] : TargetBlocks[0];
    return true;
}

void ReportLongLine(void*, unsigned long LineNumber)
{
    if (Request->OnLongLine != nullptr)
        Request->OnLongLine(LineNumber);
}

void ReportNulByte(void*, unsigned long LineNumber)
{
    if (Request->OnNulByte != nullptr)
        Request->OnNulByte(LineNumber);
}

} // namespace

unsigned long ConvertAreaList(const AreaListRequest& Run)
{
    if (!OpenSourceFile(Run.FileName, Run.FromStandardInput))
        return 0;
    if (!CreateTargetFile(TargetName)) {
        CloseSourceFile();
        return 0;
    }

    Request = &Run;
    AreaListConversion c;
    c.Out = TargetBlocks[0];
    c.OutSize = BlockSize;
    c.Drain = DrainToTarget;
    c.OnLongLine = ReportLongLine;
    c.OnNulByte = ReportNulByte;
    c.Context = &c;
    c.Origin = Run.Origin;
    StartAreaList(c);
    // A long-line warning that can't be shown is a failure too.
    while (!AreaListDone(c) && !IoFailed.Set) {
        long n = ReadSourceFile(SourceBlock, BlockSize);
        if (n <= 0)
            break;
        FeedAreaList(c, SourceBlock, static_cast<std::size_t>(n));
    }
    CloseSourceFile();

    if (!IoFailed.Set && FinishAreaList(c) && !IoFailed.Set && CommitTargetFile())
        return c.AreaCount;
    DiscardTargetFile();
    return 0;
}
