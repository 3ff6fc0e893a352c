// The index of an old list's areas, for --keep-links: a small record for
// each area, in the list's order, and the record numbers sorted by a
// fingerprint of their tags, where a tag is found by halving. A match is
// checked against the line itself, so a fingerprint may be short where
// memory is. On DOS all of it lives in the table above the program's
// segment; elsewhere in memory that grows with the list.
#pragma once

#include <cstddef>
#include <cstdint>
#if !defined(QN2AREAS_DOS)
#include <vector>
#endif

#if defined(QN2AREAS_DOS)
using Fingerprint = std::uint16_t;
using OrderKey = std::uint32_t; // a fingerprint, then a record number
constexpr unsigned NumberBits = 16;
#pragma pack(push, 2)
#endif
struct OldArea {
    std::uint32_t At;   // where its line starts in the list
    std::uint32_t Line; // its line's number, from 1
#if defined(QN2AREAS_DOS)
    Fingerprint Tag;
#else
    std::uint32_t Tag;
#endif
    // Where its tag and its words stand within the line.
    std::uint16_t TagAt, TagSize, WordsAt, WordsSize;
};
#if defined(QN2AREAS_DOS)
#pragma pack(pop)
#else
using Fingerprint = std::uint32_t;
using OrderKey = std::uint64_t;
constexpr unsigned NumberBits = 32;
#endif

Fingerprint FingerprintOf(const char* Tag, std::size_t Size);

class OldIndex {
public:
    // The areas DOS keeps: its table holds them with their comments.
#if defined(QN2AREAS_DOS)
    static constexpr std::size_t MostAreas = 2000;
#endif

    // An empty index; false where there is no memory for one (DOS).
    bool Start();
    // False, with nothing added, when the index is full (DOS).
    bool Add(const OldArea& Area);
    // A comment line that is kept, by where it starts.
    bool AddComment(std::uint32_t At);
    // Once every area is added: sorts the record numbers by fingerprint.
    void Sort();

    std::size_t Count() const { return Areas; }
    std::size_t CommentCount() const { return Comments; }
    OldArea AreaAt(std::size_t i) const;
    std::uint32_t CommentAt(std::size_t i) const;
    void MarkTaken(std::size_t i);
    bool WasTaken(std::size_t i) const;

    // Calls Visit(i) for each area whose tag has the fingerprint Tag, in
    // the list's order, until it returns false; false then. The area after
    // the one found last is tried first, since a source mostly lists its
    // areas in the old list's order.
    template <typename Visitor>
    bool ForEachWith(Fingerprint Tag, Visitor Visit)
    {
        ++Work;
        if (Next < Areas && AreaAt(Next).Tag == Tag && (FlagsOf(Next) & Shared) == 0)
            return Visit(Next++);
        std::size_t low = 0, high = Areas;
        const OrderKey least = OrderKey { Tag } << NumberBits;
        while (low < high) {
            ++Work;
            std::size_t mid = low + (high - low) / 2;
            if (KeyAt(mid) < least)
                low = mid + 1;
            else
                high = mid;
        }
        for (std::size_t k = low; k < Areas; ++k) {
            OrderKey key = KeyAt(k);
            if (key >> NumberBits != Tag)
                break;
            ++Work;
            auto i = static_cast<std::size_t>(key & ((OrderKey { 1 } << NumberBits) - 1));
            Next = i + 1;
            if (!Visit(i))
                return false;
        }
        return true;
    }

    // The steps the index took: comparisons while sorting and looking up,
    // and areas visited. Tests read it to see that the work stays linear.
    std::size_t Work = 0;

private:
    static constexpr std::uint8_t Taken = 1;  // a new area took its line
    static constexpr std::uint8_t Shared = 2; // another area has its fingerprint

    OrderKey KeyAt(std::size_t k) const { return KeyIn(false, k); }
    // The sorted keys, or the room a pass of the sort moves them into.
    OrderKey KeyIn(bool Sorting, std::size_t k) const;
    void PutKey(bool Sorting, std::size_t k, OrderKey Key);
    std::uint8_t FlagsOf(std::size_t i) const;
    void SetFlags(std::size_t i, std::uint8_t Flags);

    std::size_t Areas = 0;
    std::size_t Comments = 0;
    std::size_t Next = 0; // the area after the one found last
#if !defined(QN2AREAS_DOS)
    std::vector<OldArea> Records;
    std::vector<OrderKey> Keys, SortingKeys;
    std::vector<std::uint8_t> Flags;
    std::vector<std::uint32_t> CommentStarts;
#endif
};
