// The table above the program's segment, reached through FS, which
// nothing else of the program or of DOS uses.
#include "platform/dos/system_files.h"
#include "platform/platform.h"

#include <cstdint>

namespace {

std::uint16_t FarSegment = 0;

std::uint16_t Segment()
{
    std::uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

void SetFs()
{
    asm volatile("movw %0, %%fs" : : "r"(FarSegment));
}

// The word at offset 2 of the program segment prefix: the first segment
// past the memory DOS gave the program.
std::uint16_t MemoryTop()
{
    std::uint16_t top;
    asm volatile("movw 2, %0" : "=r"(top) : : "memory");
    return top;
}

} // namespace

bool MakeFarTable(std::size_t Bytes)
{
    std::uint16_t above = static_cast<std::uint16_t>(Segment() + 0x1000);
    if (Bytes > 0xFFF0 || static_cast<std::uint32_t>(MemoryTop()) < above + (Bytes + 15) / 16)
        return false;
    FarSegment = above;
    return true;
}

void PutFar(std::size_t At, const void* Data, std::size_t Size)
{
    SetFs();
    auto at = static_cast<std::uint16_t>(At);
    const auto* from = static_cast<const unsigned char*>(Data);
    for (std::size_t i = 0; i < Size; ++i, ++at)
        asm volatile("movb %0, %%fs:(%%bx)" : : "q"(from[i]), "b"(at) : "memory");
}

void GetFar(std::size_t At, void* Data, std::size_t Size)
{
    SetFs();
    auto at = static_cast<std::uint16_t>(At);
    auto* to = static_cast<unsigned char*>(Data);
    for (std::size_t i = 0; i < Size; ++i, ++at) {
        unsigned char b;
        asm volatile("movb %%fs:(%%bx), %0" : "=q"(b) : "b"(at) : "memory");
        to[i] = b;
    }
}
