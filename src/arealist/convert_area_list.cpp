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
char TargetBlock[BlockSize];

void (*OnLongLineOfRun)(unsigned long LineNumber) = nullptr;

bool DrainToTarget(void*, const char* Data, std::size_t Size)
{
    return WriteTargetFile(Data, Size);
}

void ReportLongLine(void*, unsigned long LineNumber)
{
    if (OnLongLineOfRun != nullptr)
        OnLongLineOfRun(LineNumber);
}

} // namespace

void ConvertAreaList(const char* FileName, void (*OnLongLine)(unsigned long LineNumber))
{
    if (!OpenSourceFile(FileName))
        return;
    if (!CreateTargetFile(TargetName)) {
        CloseSourceFile();
        return;
    }

    OnLongLineOfRun = OnLongLine;
    AreaListConversion c;
    c.Out = TargetBlock;
    c.OutSize = BlockSize;
    c.Drain = DrainToTarget;
    c.OnLongLine = ReportLongLine;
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
        return;
    DiscardTargetFile();
}
