// Where an index keeps its parts: each part an array of items of one
// size, which grows as it is written. Each system provides one: memory
// that grows where there is a heap, and on DOS the conventional memory
// above the program, reached by copies.
#pragma once

#include <cstddef>

class IndexRoom {
public:
    // Empty room for Parts parts whose items take Sizes[p] bytes: the most
    // items each part may hold, 0 where there is no room at all.
    virtual std::size_t Start(const std::size_t* Sizes, std::size_t Parts) = 0;
    // Makes part P hold Items items at least, and tells in Holds how many
    // it holds now: its bytes, where they can be reached directly, or null
    // where each item goes through Get and Put.
    virtual unsigned char* Grow(std::size_t P, std::size_t Items, std::size_t& Holds) = 0;
    // Size bytes of part P from byte At on, copied out or in.
    virtual void Get(std::size_t P, std::size_t At, void* To, std::size_t Size) const = 0;
    virtual void Put(std::size_t P, std::size_t At, const void* From, std::size_t Size) = 0;

protected:
    ~IndexRoom() = default;
};
