#include "arealist/old_index.h"

#include <cstddef>

bool OldIndex::Start(IndexRoom& Room_)
{
    Room = &Room_;
    Areas = Comments = Next = 0;
    constexpr std::size_t Sizes[Parts] = { sizeof(OldArea), sizeof(OrderKey), sizeof(OrderKey), 1, sizeof(std::uint32_t) };
    Most = Room->Start(Sizes, Parts);
    Most = Most < NumberMask ? Most : static_cast<std::size_t>(NumberMask);
    for (std::size_t& has : Has)
        has = 0;
    for (unsigned char*& direct : Direct)
        direct = nullptr;
    return Most != 0;
}

bool OldIndex::Add(const OldArea& Area, char Mark, std::uint8_t With)
{
    if (Areas == Most)
        return false;
    SetItem(Flags, Areas, static_cast<std::uint8_t>(With | (Mark == '$' ? Squish : Mark == '!' ? Jam : 0)));
    SetItem(Records, Areas++, Area);
    return true;
}

bool OldIndex::AddComment(std::uint32_t At)
{
    if (Comments == Most)
        return false;
    SetItem(CommentStarts, Comments++, At);
    return true;
}

void OldIndex::Sort()
{
    Grow(Keys, Areas);
    Grow(SortingKeys, Areas);
    if (QuickPaths && Direct[Records] != nullptr && Direct[Keys] != nullptr && Direct[SortingKeys] != nullptr) {
        SortInMemory();
    } else {
        for (std::size_t i = 0; i < Areas; ++i)
            SetItem(Keys, i, (OrderKey { AreaAt(i).Tag } << NumberBits) | static_cast<OrderKey>(i));
        // A radix sort on the fingerprint, a byte a pass: linear whatever the
        // tags, and stable, so that the areas of one fingerprint stay in the
        // list's order. The passes are even in number: the keys end where they
        // started.
        Part from = Keys, to = SortingKeys;
        for (unsigned shift = NumberBits; shift < sizeof(OrderKey) * 8; shift += 8) {
            std::size_t starts[257] = {};
            for (std::size_t k = 0; k < Areas; ++k)
                ++starts[((Item<OrderKey>(from, k) >> shift) & 0xFF) + 1];
            for (std::size_t b = 0; b < 256; ++b)
                starts[b + 1] += starts[b];
            for (std::size_t k = 0; k < Areas; ++k) {
                auto key = Item<OrderKey>(from, k);
                SetItem(to, starts[(key >> shift) & 0xFF]++, key);
            }
            Part was = from;
            from = to;
            to = was;
        }
    }
    // The areas whose fingerprint another has, next to each other now.
    for (std::size_t k = 1; k < Areas; ++k) {
        OrderKey a = KeyAt(k - 1), b = KeyAt(k);
        if (a >> NumberBits == b >> NumberBits) {
            for (OrderKey key : { a, b })
                SetItem(Flags, static_cast<std::size_t>(key & NumberMask), static_cast<std::uint8_t>(FlagsOf(key & NumberMask) | Shared));
        }
    }
}

// The same sort on keys the index reaches straight in memory, where the
// code has room for it beside the one through the room's items.
inline void OldIndex::SortInMemory()
{
    if constexpr (QuickPaths) {
        auto* from = reinterpret_cast<OrderKey*>(Direct[Keys]);
        auto* to = reinterpret_cast<OrderKey*>(Direct[SortingKeys]);
        for (std::size_t i = 0; i < Areas; ++i) {
            Fingerprint tag;
            std::memcpy(&tag, Direct[Records] + i * sizeof(OldArea) + offsetof(OldArea, Tag), sizeof tag);
            from[i] = (OrderKey { tag } << NumberBits) | static_cast<OrderKey>(i);
        }
        // Where each byte's keys start, for every pass, in one count.
        constexpr unsigned Passes = sizeof(Fingerprint);
        static_assert(NumberBits + 8 * Passes == 8 * sizeof(OrderKey) && Passes % 2 == 0);
        std::size_t starts[Passes][257] = {};
        for (std::size_t k = 0; k < Areas; ++k) {
            for (unsigned pass = 0; pass < Passes; ++pass)
                ++starts[pass][((from[k] >> (NumberBits + 8 * pass)) & 0xFF) + 1];
        }
        for (unsigned pass = 0; pass < Passes; ++pass) {
            for (std::size_t b = 0; b < 256; ++b)
                starts[pass][b + 1] += starts[pass][b];
            unsigned shift = NumberBits + 8 * pass;
            for (std::size_t k = 0; k < Areas; ++k)
                to[starts[pass][(from[k] >> shift) & 0xFF]++] = from[k];
            OrderKey* was = from;
            from = to;
            to = was;
        }
    }
}
