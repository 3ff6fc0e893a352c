// The conventional memory above the program's segment, reached through
// FS, which nothing else of the program or of DOS uses.
#include "platform/dos/system_files.h"
#include "platform/platform.h"

#include <cstdint>

#include "arealist/index_room.h"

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

std::uint32_t StartFarMemory()
{
    FarSegment = static_cast<std::uint16_t>(Segment() + 0x1000);
    std::uint16_t top = MemoryTop();
    return top > FarSegment ? std::uint32_t { static_cast<std::uint16_t>(top - FarSegment) } * 16 : 0;
}

// Each access starts at a segment of its own, at an offset under 16, so
// that no item runs past the end of a segment; a string move copies it
// (DS and ES are the program's data, FS or, while it moves, ES the far
// memory).
void PutFar(std::uint32_t At, const void* Data, std::size_t Size)
{
    auto segment = static_cast<std::uint16_t>(FarSegment + (At >> 4));
    std::uint32_t to = At & 15;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb %%ds:(%%esi), %%es:(%%edi)\n\tpopw %%es"
                 : "+S"(Data), "+D"(to), "+c"(Size)
                 : "r"(segment)
                 : "memory");
}

void GetFar(std::uint32_t At, void* Data, std::size_t Size)
{
    SetFs(static_cast<std::uint16_t>(FarSegment + (At >> 4)));
    std::uint32_t from = At & 15;
    asm volatile("rep movsb %%fs:(%%esi), %%es:(%%edi)" : "+S"(from), "+D"(Data), "+c"(Size) : : "memory");
}

namespace {

// An index's parts lie in the memory above the segments, past the held
// messages, one after another, each with room for as many items as the
// memory holds of all of them.
class FarRoom final : public IndexRoom {
public:
    std::size_t Start(const std::size_t* Sizes, std::size_t Parts) override
    {
        if (Parts > MostParts)
            return 0;
        std::uint32_t perItem = 0;
        for (std::size_t p = 0; p < Parts; ++p)
            perItem += Sizes[p];
        std::uint32_t bytes = StartFarMemory();
        std::uint32_t most = bytes > HeldMessagesSize ? (bytes - HeldMessagesSize) / perItem : 0;
        std::uint32_t at = HeldMessagesSize;
        for (std::size_t p = 0; p < Parts; ++p) {
            PartAt[p] = at;
            at += most * Sizes[p];
        }
        Most = most;
        return most;
    }
    // Each part has all of its room from the start.
    unsigned char* Grow(std::size_t, std::size_t, std::size_t& Holds) override
    {
        Holds = Most;
        return nullptr;
    }
    void Get(std::size_t P, std::size_t At, void* To, std::size_t Size) const override
    {
        GetFar(PartAt[P] + At, To, Size);
    }
    void Put(std::size_t P, std::size_t At, const void* From, std::size_t Size) override
    {
        PutFar(PartAt[P] + At, From, Size);
    }

private:
    static constexpr std::size_t MostParts = 8;
    std::uint32_t PartAt[MostParts] = {};
    std::size_t Most = 0;
};

FarRoom Room;

} // namespace

IndexRoom& OldIndexRoom()
{
    return Room;
}
