// The index of an old list's areas, for --keep-links: a small record for
// each area, in the list's order, and the record numbers sorted by a
// fingerprint of their tags, where a tag is found by halving. A match is
// checked against the line itself, so a fingerprint may be short where
// memory is. Its parts live in the room the system gives it (IndexRoom):
// memory that grows with the list, or on DOS the conventional memory above
// the program's segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arealist/index_room.h"
#include "arealist/tag_table.h"

// Fingerprint, OrderKey (a fingerprint, then a record number) and
// NumberBits are each system's (its limits): two bytes of fingerprint
// where its data has one 64 KiB segment. Records are packed on two-byte
// bounds, as small as their fields allow.
#pragma pack(push, 2)
struct OldArea {
    std::uint32_t At;   // where its line starts in the list
    std::uint32_t Line; // its line's number, from 1
    Fingerprint Tag;
    // Where its tag and its words stand within the line, and its note,
    // which runs to the line's end (0: none).
    std::uint16_t TagAt, TagSize, WordsAt, WordsSize, NoteAt;
    // The kept comment lines right above it, which travel with it.
    std::uint16_t Above;
};
#pragma pack(pop)

// The fingerprint a tag is indexed by: its TagFingerprint, cut short.
inline Fingerprint FingerprintOf(std::string_view Tag)
{
    return static_cast<Fingerprint>(TagFingerprint(Tag));
}

class OldIndex {
public:
    // An empty index in Room; false where there is no memory for one.
    bool Start(IndexRoom& Room);
    // The areas it keeps, with as many comments: as many as its room
    // holds, and at most as many as a record number can tell.
    std::size_t MostAreas() const { return Most; }
    // What an area's line holds, beyond its base mark.
    static constexpr std::uint8_t Passthru = 16; // a passthru area
    static constexpr std::uint8_t Linked = 32;   // words after its tag: links and flags
    static constexpr std::uint8_t Commented = 64; // a dropped area, kept as a comment
    static constexpr std::uint8_t Noted = 128;    // a note after its words

    // An area, with the base mark before its path ('$', '!' or none) and
    // the flags of what its line holds (With); false, with nothing added,
    // when the index is full.
    bool Add(const OldArea& Area, char Mark, std::uint8_t With);
    // A comment line that is kept, by where it starts.
    bool AddComment(std::uint32_t At);
    // Once every area is added: sorts the record numbers by fingerprint.
    void Sort();

    std::size_t Count() const { return Areas; }
    std::size_t CommentCount() const { return Comments; }
    // The kept comments that start before At, by halving: the comments of
    // an area are the last Above of those before its line.
    std::size_t CommentsBefore(std::uint32_t At) const
    {
        std::size_t low = 0, high = Comments;
        while (low < high) {
            std::size_t mid = low + (high - low) / 2;
            if (CommentAt(mid) < At)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    // The kept comments above the first area, which stay at the top.
    std::size_t TopComments() const { return Areas == 0 ? Comments : CommentsBefore(AreaAt(0).At); }
    OldArea AreaAt(std::size_t i) const { return Item<OldArea>(Records, i); }
    std::uint32_t CommentAt(std::size_t i) const { return Item<std::uint32_t>(CommentStarts, i); }
    void MarkTaken(std::size_t i) { SetItem(Flags, i, static_cast<std::uint8_t>(FlagsOf(i) | Taken)); }
    bool WasTaken(std::size_t i) const { return (FlagsOf(i) & Taken) != 0; }
    bool Holds(std::size_t i, std::uint8_t What) const { return (FlagsOf(i) & What) != 0; }
    char MarkOf(std::size_t i) const
    {
        return (FlagsOf(i) & Squish) != 0 ? '$' : (FlagsOf(i) & Jam) != 0 ? '!' : '\0';
    }

    // The area after the one found last, where it is the only one whose
    // tag has the fingerprint Tag, else Count(): the first look of
    // ForEachWith. TookNext takes it as ForEachWith would.
    std::size_t NextIfOnly(Fingerprint Tag) const
    {
        return Next < Areas && AreaAt(Next).Tag == Tag && (FlagsOf(Next) & Shared) == 0 ? Next : Areas;
    }
    void TookNext() { ++Next; }

    // Calls Visit(i) for each area whose tag has the fingerprint Tag, in
    // the list's order, until it returns false; false then. The area after
    // the one found last is tried first, since a source mostly lists its
    // areas in the old list's order.
    template <typename Visitor>
    bool ForEachWith(Fingerprint Tag, Visitor Visit)
    {
        if (NextIfOnly(Tag) != Areas)
            return Visit(Next++);
        std::size_t low = 0, high = Areas;
        const OrderKey least = OrderKey { Tag } << NumberBits;
        while (low < high) {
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
            auto i = static_cast<std::size_t>(key & NumberMask);
            Next = i + 1;
            if (!Visit(i))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint8_t Taken = 1;  // a new area took its line
    static constexpr std::uint8_t Shared = 2; // another area has its fingerprint
    static constexpr std::uint8_t Squish = 4, Jam = 8; // its base mark
    static constexpr OrderKey NumberMask = (OrderKey { 1 } << NumberBits) - 1; // a key's record number

    // The index's parts, each an array of items: the records, their keys
    // sorted by fingerprint, the room a pass of the sort moves the keys
    // into, the records' flags, and where the kept comments start.
    enum Part { Records, Keys, SortingKeys, Flags, CommentStarts, Parts };
    // Item i of a part, copied out or in: where the room's bytes can be
    // reached, straight; a part grows as it is written.
    void Get(Part In, std::size_t i, void* To, std::size_t Size) const
    {
        if (Direct[In] != nullptr)
            std::memcpy(To, Direct[In] + i * Size, Size);
        else
            Room->Get(In, i * Size, To, Size);
    }
    void Put(Part In, std::size_t i, const void* From, std::size_t Size)
    {
        if (i >= Has[In])
            Grow(In, i + 1);
        if (Direct[In] != nullptr)
            std::memcpy(Direct[In] + i * Size, From, Size);
        else
            Room->Put(In, i * Size, From, Size);
    }
    void Grow(Part In, std::size_t Items) { Direct[In] = Room->Grow(In, Items, Has[In]); }
    template <typename T>
    T Item(Part In, std::size_t i) const
    {
        T item;
        Get(In, i, &item, sizeof item);
        return item;
    }
    template <typename T>
    void SetItem(Part In, std::size_t i, const T& Item)
    {
        Put(In, i, &Item, sizeof Item);
    }
    OrderKey KeyAt(std::size_t k) const { return Item<OrderKey>(Keys, k); }
    // Sort's radix sort on keys the index reaches straight in memory.
    // (Inline, so that DOS, which has no room for it, has none of it.)
    inline void SortInMemory();
    std::uint8_t FlagsOf(std::size_t i) const { return Item<std::uint8_t>(Flags, i); }

    std::size_t Areas = 0;
    std::size_t Comments = 0;
    std::size_t Next = 0; // the area after the one found last
    IndexRoom* Room = nullptr;
    std::size_t Most = 0;
    unsigned char* Direct[Parts] = {};
    std::size_t Has[Parts] = {}; // the items each part holds
};
