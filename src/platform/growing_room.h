// An index's room in memory that grows with it, where there is a heap.
#pragma once

#include "arealist/index_room.h"

class GrowingRoom final : public IndexRoom {
public:
    ~GrowingRoom();
    std::size_t Start(const std::size_t* Sizes, std::size_t Parts) override;
    unsigned char* Grow(std::size_t P, std::size_t Items, std::size_t& Holding) override;
    void Get(std::size_t P, std::size_t At, void* To, std::size_t Size) const override;
    void Put(std::size_t P, std::size_t At, const void* From, std::size_t Size) override;

private:
    static constexpr std::size_t MostParts = 8;
    unsigned char* Part[MostParts] = {};
    std::size_t ItemSize[MostParts] = {};
    std::size_t Holds[MostParts] = {};
};
