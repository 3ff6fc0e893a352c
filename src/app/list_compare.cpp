#include "app/list_compare.h"

#include <cstring>

namespace {

#if defined(QN2AREAS_DOS)
constexpr std::size_t CompareBlockSize = 512;
#else
constexpr std::size_t CompareBlockSize = std::size_t { 64 } * 1024;
#endif
char CompareBlock[CompareBlockSize];

void Differs(ListComparison& c)
{
    c.Same = false;
    if (c.Open)
        CloseSource(c.Old);
    c.Open = false;
}

} // namespace

void StartComparison(ListComparison& c, const NewList& List)
{
    c.Open = !OpenReplacedList(List, c.Old).Failed();
    c.Same = c.Open;
    c.At = 0;
}

void CompareWritten(ListComparison& c, const char* Data, std::size_t Size)
{
    while (c.Same && Size > 0) {
        std::size_t want = Size < CompareBlockSize ? Size : CompareBlockSize, got = 0;
        if (ReadSourceAt(c.Old, c.At, CompareBlock, want, got).Failed() || got == 0
            || std::memcmp(CompareBlock, Data, got) != 0) {
            Differs(c);
            return;
        }
        c.At += got;
        Data += got;
        Size -= got;
    }
}

bool EndComparison(ListComparison& c)
{
    std::size_t got = 0;
    // The old list must end where the new one does.
    if (c.Same && (ReadSourceAt(c.Old, c.At, CompareBlock, 1, got).Failed() || got != 0))
        Differs(c);
    bool same = c.Same;
    Differs(c);
    return same;
}
