#include "app/old_index.h"

#include "arealist/tag_table.h"
#include "platform/platform.h"

Fingerprint FingerprintOf(const char* Tag, std::size_t Size)
{
    return static_cast<Fingerprint>(TagFingerprint({ Tag, Size }));
}

#if defined(QN2AREAS_DOS)
// The table above the segment: the records, their sorted keys and the
// room the sort moves them through, their flags, then the comments'
// starts in the room that is left.
namespace {

constexpr std::size_t KeysAt = OldIndex::MostAreas * sizeof(OldArea);
constexpr std::size_t SortingAt = KeysAt + OldIndex::MostAreas * sizeof(OrderKey);
constexpr std::size_t FlagsAt = SortingAt + OldIndex::MostAreas * sizeof(OrderKey);
constexpr std::size_t CommentsAt = FlagsAt + OldIndex::MostAreas;
constexpr std::size_t TableBytes = 0xFFF0;
constexpr std::size_t MostComments = (TableBytes - CommentsAt) / sizeof(std::uint32_t);

std::size_t KeysOf(bool Sorting)
{
    return Sorting ? SortingAt : KeysAt;
}

} // namespace

bool OldIndex::Start()
{
    Areas = Comments = Next = 0;
    return MakeFarTable(TableBytes);
}

bool OldIndex::Add(const OldArea& Area)
{
    if (Areas == MostAreas)
        return false;
    PutFar(Areas * sizeof Area, &Area, sizeof Area);
    SetFlags(Areas++, 0);
    return true;
}

bool OldIndex::AddComment(std::uint32_t At)
{
    if (Comments == MostComments)
        return false;
    PutFar(CommentsAt + Comments++ * sizeof At, &At, sizeof At);
    return true;
}

OldArea OldIndex::AreaAt(std::size_t i) const
{
    OldArea a;
    GetFar(i * sizeof a, &a, sizeof a);
    return a;
}

std::uint32_t OldIndex::CommentAt(std::size_t i) const
{
    std::uint32_t at;
    GetFar(CommentsAt + i * sizeof at, &at, sizeof at);
    return at;
}

OrderKey OldIndex::KeyIn(bool Sorting, std::size_t k) const
{
    OrderKey key;
    GetFar(KeysOf(Sorting) + k * sizeof key, &key, sizeof key);
    return key;
}

void OldIndex::PutKey(bool Sorting, std::size_t k, OrderKey Key)
{
    PutFar(KeysOf(Sorting) + k * sizeof Key, &Key, sizeof Key);
}

std::uint8_t OldIndex::FlagsOf(std::size_t i) const
{
    std::uint8_t f;
    GetFar(FlagsAt + i, &f, 1);
    return f;
}

void OldIndex::SetFlags(std::size_t i, std::uint8_t Flags)
{
    PutFar(FlagsAt + i, &Flags, 1);
}

#else
bool OldIndex::Start()
{
    *this = {};
    return true;
}

bool OldIndex::Add(const OldArea& Area)
{
    Records.push_back(Area);
    Flags.push_back(0);
    ++Areas;
    return true;
}

bool OldIndex::AddComment(std::uint32_t At)
{
    CommentStarts.push_back(At);
    ++Comments;
    return true;
}

OldArea OldIndex::AreaAt(std::size_t i) const
{
    return Records[i];
}

std::uint32_t OldIndex::CommentAt(std::size_t i) const
{
    return CommentStarts[i];
}

OrderKey OldIndex::KeyIn(bool Sorting, std::size_t k) const
{
    return (Sorting ? SortingKeys : Keys)[k];
}

void OldIndex::PutKey(bool Sorting, std::size_t k, OrderKey Key)
{
    (Sorting ? SortingKeys : Keys)[k] = Key;
}

std::uint8_t OldIndex::FlagsOf(std::size_t i) const
{
    return Flags[i];
}

void OldIndex::SetFlags(std::size_t i, std::uint8_t f)
{
    Flags[i] = f;
}

#endif

void OldIndex::Sort()
{
#if !defined(QN2AREAS_DOS)
    Keys.resize(Areas);
    SortingKeys.resize(Areas);
#endif
    for (std::size_t i = 0; i < Areas; ++i)
        PutKey(false, i, (OrderKey { AreaAt(i).Tag } << NumberBits) | static_cast<OrderKey>(i));
    // A radix sort on the fingerprint, a byte a pass: linear whatever the
    // tags, and stable, so that the areas of one fingerprint stay in the
    // list's order. The passes are even in number: the keys end where they
    // started.
    bool from = false;
    for (unsigned shift = NumberBits; shift < sizeof(OrderKey) * 8; shift += 8) {
        std::size_t starts[257] = {};
        for (std::size_t k = 0; k < Areas; ++k)
            ++starts[((KeyIn(from, k) >> shift) & 0xFF) + 1];
        for (std::size_t b = 0; b < 256; ++b)
            starts[b + 1] += starts[b];
        for (std::size_t k = 0; k < Areas; ++k) {
            OrderKey key = KeyIn(from, k);
            PutKey(!from, starts[(key >> shift) & 0xFF]++, key);
        }
        from = !from;
        Work += Areas;
    }
    constexpr OrderKey Number = (OrderKey { 1 } << NumberBits) - 1;
    for (std::size_t k = 1; k < Areas; ++k) {
        OrderKey a = KeyAt(k - 1), b = KeyAt(k);
        if (a >> NumberBits == b >> NumberBits) {
            SetFlags(static_cast<std::size_t>(a & Number), Shared);
            SetFlags(static_cast<std::size_t>(b & Number), Shared);
        }
    }
}

void OldIndex::MarkTaken(std::size_t i)
{
    SetFlags(i, static_cast<std::uint8_t>(FlagsOf(i) | Taken));
}

bool OldIndex::WasTaken(std::size_t i) const
{
    return (FlagsOf(i) & Taken) != 0;
}
