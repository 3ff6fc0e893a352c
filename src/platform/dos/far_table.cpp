// The conventional memory above the program's segment, reached through
// FS, which nothing else of the program or of DOS uses.
#include "platform/dos/system_files.h"
#include "platform/platform.h"

#include <cstdint>

extern "C" std::uint16_t PspSegment; // set by the start

namespace {

std::uint16_t FarSegment = 0;

std::uint16_t Segment()
{
    std::uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

void SetFs(std::uint16_t At)
{
    asm volatile("movw %0, %%fs" : : "r"(At));
}

// The word at offset 2 of the program segment prefix: the first segment
// past the memory DOS gave the program.
std::uint16_t MemoryTop()
{
    std::uint16_t top;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:2, %0" : "=r"(top) : "r"(PspSegment) : "memory");
    return top;
}

} // namespace

std::uint32_t FarBytes()
{
    FarSegment = static_cast<std::uint16_t>(Segment() + 0x1000);
    std::uint16_t top = MemoryTop();
    return top > FarSegment ? std::uint32_t { static_cast<std::uint16_t>(top - FarSegment) } * 16 : 0;
}

// Each access starts at a segment of its own, at an offset under 16, so
// that no item runs past the end of a segment.
void PutFar(std::uint32_t At, const void* Data, std::size_t Size)
{
    SetFs(static_cast<std::uint16_t>(FarSegment + (At >> 4)));
    auto at = static_cast<std::uint16_t>(At & 15);
    const auto* from = static_cast<const unsigned char*>(Data);
    for (std::size_t i = 0; i < Size; ++i, ++at)
        asm volatile("movb %0, %%fs:(%%bx)" : : "q"(from[i]), "b"(at) : "memory");
}

void GetFar(std::uint32_t At, void* Data, std::size_t Size)
{
    SetFs(static_cast<std::uint16_t>(FarSegment + (At >> 4)));
    auto at = static_cast<std::uint16_t>(At & 15);
    auto* to = static_cast<unsigned char*>(Data);
    for (std::size_t i = 0; i < Size; ++i, ++at) {
        unsigned char b;
        asm volatile("movb %%fs:(%%bx), %0" : "=q"(b) : "b"(at) : "memory");
        to[i] = b;
    }
}
