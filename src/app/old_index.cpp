#include "app/old_index.h"

#include "platform/platform.h"

#if defined(QN2AREAS_DOS)
#include "app/warnings.h"

// The parts lie in the memory above the segment, past the held messages,
// one after another, each with room for MostAreas items.
bool OldIndex::Start()
{
    Areas = Comments = Next = 0;
    constexpr std::uint32_t Sizes[Parts] = { sizeof(OldArea), sizeof(OrderKey), sizeof(OrderKey), 1, sizeof(std::uint32_t) };
    std::uint32_t perArea = 0;
    for (std::uint32_t size : Sizes)
        perArea += size;
    std::uint32_t bytes = FarBytes();
    std::uint32_t most = bytes > FarHeldBytes ? (bytes - FarHeldBytes) / perArea : 0;
    MostAreas = most < NumberMask ? most : static_cast<std::uint32_t>(NumberMask);
    std::uint32_t at = FarHeldBytes;
    for (int part = 0; part < Parts; ++part) {
        PartAt[part] = at;
        at += MostAreas * Sizes[part];
    }
    return MostAreas != 0;
}

void OldIndex::Get(Part In, std::size_t i, void* To, std::size_t Size) const
{
    GetFar(PartAt[In] + i * Size, To, Size);
}

void OldIndex::Put(Part In, std::size_t i, const void* From, std::size_t Size)
{
    PutFar(PartAt[In] + i * Size, From, Size);
}
#else
bool OldIndex::Start()
{
    Areas = Comments = Next = 0;
    for (std::vector<unsigned char>& part : Room)
        part.clear();
    return true;
}
#endif

bool OldIndex::Add(const OldArea& Area, char Mark, std::uint8_t Holds)
{
#if defined(QN2AREAS_DOS)
    if (Areas == MostAreas)
        return false;
#endif
    SetItem(Flags, Areas, static_cast<std::uint8_t>(Holds | (Mark == '$' ? Squish : Mark == '!' ? Jam : 0)));
    SetItem(Records, Areas++, Area);
    return true;
}

bool OldIndex::AddComment(std::uint32_t At)
{
#if defined(QN2AREAS_DOS)
    if (Comments == MostAreas)
        return false;
#endif
    SetItem(CommentStarts, Comments++, At);
    return true;
}

void OldIndex::Sort()
{
#if !defined(QN2AREAS_DOS)
    Room[Keys].resize(Areas * sizeof(OrderKey));
    Room[SortingKeys].resize(Areas * sizeof(OrderKey));
#endif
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
        Work += Areas;
    }
    for (std::size_t k = 1; k < Areas; ++k) {
        OrderKey a = KeyAt(k - 1), b = KeyAt(k);
        if (a >> NumberBits == b >> NumberBits) {
            for (OrderKey key : { a, b })
                SetItem(Flags, static_cast<std::size_t>(key & NumberMask), static_cast<std::uint8_t>(FlagsOf(key & NumberMask) | Shared));
        }
    }
}
