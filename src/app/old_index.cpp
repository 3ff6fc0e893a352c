#include "app/old_index.h"

#include "arealist/tag_table.h"
#include "platform/platform.h"

Fingerprint FingerprintOf(const char* Tag, std::size_t Size)
{
    return static_cast<Fingerprint>(TagFingerprint({ Tag, Size }));
}

#if defined(QN2AREAS_DOS)
// The table above the segment: the records, their sorted keys, their
// flags, then the comments' starts in the room that is left.
namespace {

constexpr std::size_t KeysAt = OldIndex::MostAreas * sizeof(OldArea);
constexpr std::size_t FlagsAt = KeysAt + OldIndex::MostAreas * sizeof(OrderKey);
constexpr std::size_t CommentsAt = FlagsAt + OldIndex::MostAreas;
constexpr std::size_t TableBytes = 0xFFF0;
constexpr std::size_t MostComments = (TableBytes - CommentsAt) / sizeof(std::uint32_t);

void PutKey(std::size_t k, OrderKey Key)
{
    PutFar(KeysAt + k * sizeof Key, &Key, sizeof Key);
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

OrderKey OldIndex::KeyAt(std::size_t k) const
{
    OrderKey key;
    GetFar(KeysAt + k * sizeof key, &key, sizeof key);
    return key;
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

void OldIndex::Sort()
{
    for (std::size_t i = 0; i < Areas; ++i)
        PutKey(i, (OrderKey { AreaAt(i).Tag } << NumberBits) | static_cast<OrderKey>(i));
    // DOS has no library: a shell sort, quick enough for its 2,000 areas.
    for (std::size_t gap = Areas / 2; gap > 0; gap = gap == 2 ? 1 : gap * 5 / 11) {
        for (std::size_t i = gap; i < Areas; ++i) {
            OrderKey moving = KeyAt(i);
            std::size_t j = i;
            for (; j >= gap && (++Work, moving < KeyAt(j - gap)); j -= gap)
                PutKey(j, KeyAt(j - gap));
            PutKey(j, moving);
        }
    }
    for (std::size_t k = 1; k < Areas; ++k) {
        OrderKey a = KeyAt(k - 1), b = KeyAt(k);
        if (a >> NumberBits == b >> NumberBits) {
            SetFlags(static_cast<std::size_t>(a & 0xFFFF), Shared);
            SetFlags(static_cast<std::size_t>(b & 0xFFFF), Shared);
        }
    }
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

OrderKey OldIndex::KeyAt(std::size_t k) const
{
    return Keys[k];
}

std::uint8_t OldIndex::FlagsOf(std::size_t i) const
{
    return Flags[i];
}

void OldIndex::SetFlags(std::size_t i, std::uint8_t f)
{
    Flags[i] = f;
}

void OldIndex::Sort()
{
    Keys.resize(Areas);
    for (std::size_t i = 0; i < Areas; ++i)
        Keys[i] = (OrderKey { Records[i].Tag } << NumberBits) | i;
    // A radix sort on the fingerprint, a byte a pass: linear whatever the
    // tags, and stable, so that the areas of one fingerprint stay in the
    // list's order.
    std::vector<OrderKey> sorted(Areas);
    for (unsigned shift = NumberBits; shift < 64; shift += 8) {
        std::size_t starts[257] = {};
        for (OrderKey key : Keys)
            ++starts[((key >> shift) & 0xFF) + 1];
        for (std::size_t b = 0; b < 256; ++b)
            starts[b + 1] += starts[b];
        for (OrderKey key : Keys)
            sorted[starts[(key >> shift) & 0xFF]++] = key;
        Keys.swap(sorted);
        Work += Areas;
    }
    for (std::size_t k = 1; k < Areas; ++k) {
        if (Keys[k - 1] >> NumberBits == Keys[k] >> NumberBits) {
            Flags[Keys[k - 1] & 0xFFFFFFFF] |= Shared;
            Flags[Keys[k] & 0xFFFFFFFF] |= Shared;
        }
    }
}
#endif

void OldIndex::MarkTaken(std::size_t i)
{
    SetFlags(i, static_cast<std::uint8_t>(FlagsOf(i) | Taken));
}

bool OldIndex::WasTaken(std::size_t i) const
{
    return (FlagsOf(i) & Taken) != 0;
}
