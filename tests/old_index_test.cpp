// The index of an old list's areas: every area of a tag found, in the
// list's order, and work that stays linear whatever the list holds.

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "arealist/old_index.h"
#include "platform/growing_room.h"

namespace {

// A room that meters the index's work from outside: it gives no bytes to
// reach directly, so that every item the index reads or writes goes
// through Get and Put, which it counts.
class MeteredRoom final : public IndexRoom {
public:
    std::size_t Start(const std::size_t* Sizes, std::size_t Parts) override { return Room.Start(Sizes, Parts); }
    unsigned char* Grow(std::size_t P, std::size_t Items, std::size_t& Holds) override
    {
        Room.Grow(P, Items, Holds);
        return nullptr;
    }
    void Get(std::size_t P, std::size_t At, void* To, std::size_t Size) const override
    {
        ++Accesses;
        Room.Get(P, At, To, Size);
    }
    void Put(std::size_t P, std::size_t At, const void* From, std::size_t Size) override
    {
        ++Accesses;
        Room.Put(P, At, From, Size);
    }
    mutable std::size_t Accesses = 0; // the items read and written

private:
    GrowingRoom Room;
};

// An index of areas whose tags are Tags, in their order, in Room.
OldIndex IndexOf(const std::vector<std::string>& Tags, IndexRoom& Room)
{
    OldIndex index;
    EXPECT_TRUE(index.Start(Room));
    for (std::size_t i = 0; i < Tags.size(); ++i) {
        const std::string& tag = Tags[i];
        OldArea area { static_cast<std::uint32_t>(i * 10), static_cast<std::uint32_t>(i + 1),
            FingerprintOf(tag), 0, static_cast<std::uint16_t>(tag.size()), 0, 0, 0, 0 };
        EXPECT_TRUE(index.Add(area, i % 2 == 0 ? '$' : '\0', 0));
    }
    index.Sort();
    return index;
}

// The same in a room of its own: the tests keep several at once.
OldIndex IndexOf(const std::vector<std::string>& Tags)
{
    static std::list<GrowingRoom> rooms;
    return IndexOf(Tags, rooms.emplace_back());
}

std::vector<std::size_t> Found(OldIndex& Index, const std::string& Tag)
{
    std::vector<std::size_t> found;
    Index.ForEachWith(FingerprintOf(Tag), [&](std::size_t i) {
        found.push_back(i);
        return true;
    });
    return found;
}

TEST(OldIndex, FindsEveryAreaOfATagInTheListsOrder)
{
    OldIndex index = IndexOf({ "A", "B", "A", "C", "b", "A" });
    EXPECT_EQ(Found(index, "A"), (std::vector<std::size_t> { 0, 2, 5 }));
    // Tags match in any letter case, as tossers match them.
    EXPECT_EQ(Found(index, "B"), (std::vector<std::size_t> { 1, 4 }));
    EXPECT_EQ(Found(index, "C"), (std::vector<std::size_t> { 3 }));
    EXPECT_EQ(Found(index, "D"), (std::vector<std::size_t> {}));
    // After a tag found, the next area's comes first without a search;
    // one shared with another area is still found whole.
    EXPECT_EQ(Found(index, "C"), (std::vector<std::size_t> { 3 }));
    EXPECT_EQ(Found(index, "b"), (std::vector<std::size_t> { 1, 4 }));

    index.MarkTaken(2);
    EXPECT_TRUE(index.WasTaken(2));
    EXPECT_FALSE(index.WasTaken(0));
    // Each keeps its old base mark, shared fingerprint or not.
    EXPECT_EQ(index.MarkOf(2), '$');
    EXPECT_EQ(index.MarkOf(3), '\0');
}

// 100,000 lines of one tag, or of paths without one, cost the index no
// more than 100,000 distinct areas: indexing them, and finding them as a
// source lists each tag once.
TEST(OldIndex, ItsWorkStaysLinearWhateverTheTags)
{
    constexpr std::size_t Areas = 100000;
    std::vector<std::string> distinct, repeated(Areas, "ONE.ECHO"), untagged(Areas, "");
    for (std::size_t i = 0; i < Areas; ++i)
        distinct.push_back("ECHO." + std::to_string(i));

    static std::list<MeteredRoom> rooms;
    MeteredRoom& distinctRoom = rooms.emplace_back();
    OldIndex byDistinct = IndexOf(distinct, distinctRoom);
    std::size_t distinctWork = distinctRoom.Accesses;
    // A fingerprint may be shared: the caller checks the tag itself.
    for (const std::string& tag : distinct)
        ASSERT_GE(Found(byDistinct, tag).size(), 1u);
    std::size_t distinctLookups = distinctRoom.Accesses - distinctWork;

    for (const std::vector<std::string>* tags : { &repeated, &untagged }) {
        MeteredRoom& room = rooms.emplace_back();
        OldIndex index = IndexOf(*tags, room);
        EXPECT_LE(room.Accesses, distinctWork * 2);
        std::size_t indexed = room.Accesses;
        EXPECT_EQ(Found(index, (*tags)[0]).size(), Areas);
        EXPECT_LE(room.Accesses - indexed, distinctLookups * 2);
    }
    // Linear: a few items read an area, not a search of the list for each.
    EXPECT_LE(distinctWork, Areas * 24);
    EXPECT_LE(distinctLookups, Areas * 4);
}

} // namespace
