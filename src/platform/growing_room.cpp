/*
 * Keeps each part of an index in its own heap block. Start comes first, as it sets the item sizes
 * Grow multiplies by; Get and Put check no bounds and rely on room Grow has made. Growing may move
 * a block, which ends the use of earlier pointers into it.
 */
#include "platform/growing_room.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"

GrowingRoom::~GrowingRoom()
{
    for (unsigned char* part : Part)
        std::free(part);
}

std::size_t GrowingRoom::Start(const std::size_t* Sizes, std::size_t Parts)
{
    if (Parts > MostParts)
        return 0;
    for (std::size_t p = 0; p < Parts; ++p) {
        ItemSize[p] = Sizes[p];
        Holds[p] = 0;
    }
    return ~std::size_t { 0 };
}

unsigned char* GrowingRoom::Grow(std::size_t P, std::size_t Items, std::size_t& Holding)
{
    // Twice the room once it is outgrown, so that growing stays linear;
    // pages are touched only as far as they are written.
    if (Holds[P] < Items) {
        std::size_t items = 2 * Items;
        // A need of 100 items takes room for 200. If realloc fails, Part still holds the old block
        // for the destructor to free.
        void* part = std::realloc(Part[P], items * ItemSize[P]);
        if (part == nullptr)
            throw std::bad_alloc();
        Part[P] = static_cast<unsigned char*>(part);
        Holds[P] = items;
    }
    Holding = Holds[P];
    return Part[P];
}

void GrowingRoom::Get(std::size_t P, std::size_t At, void* To, std::size_t Size) const
{
    std::memcpy(To, Part[P] + At, Size);
}

void GrowingRoom::Put(std::size_t P, std::size_t At, const void* From, std::size_t Size)
{
    std::memcpy(Part[P] + At, From, Size);
}

IndexRoom& OldIndexRoom()
{
    static GrowingRoom room;
    return room;
}
