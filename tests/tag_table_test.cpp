// The fingerprints of tags, and the table of the tags a source lists, in
// which a tag listed again is found.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "arealist/tag_table.h"

namespace {

// Tags match without regard to the case of a to z, and only of those, in
// the last characters of a tag as in each whole eight.
TEST(TagFingerprint, FoldsTheCaseOfAToZOnly)
{
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const Pair pairs[] = {
        { "FIDO.GENERAL", "fido.general", true },
        { "Fido.General", "FIDO.GENERAL", true },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true },
        { "A", "a", true },
        { "TAG@", "TAG`", false },      // the characters just beside the letters
        { "TAG[", "TAG{", false },
        { "T\xc4G", "T\xe4G", false }, // 8-bit letters stay as they are
        { "FIDO.GENERAL", "FIDO.GENERAM", false },
        { "FIDO", "FIDO ", false },
    };
    for (std::uint64_t seed : { std::uint64_t { 0 }, std::uint64_t { 1 }, std::uint64_t { 0x9e3779b97f4a7c15u } }) {
        SeedTagFingerprints(seed);
        for (const Pair& p : pairs)
            EXPECT_EQ(TagFingerprint(p.a) == TagFingerprint(p.b), p.same) << p.a << " / " << p.b << " seed " << seed;
    }
    SeedTagFingerprints(0);
}

// Tags that share the 32 bits of their fingerprints that the old list's
// index keeps, found by trying tags in their hundreds of thousands, share
// them under that seed alone: a run's seed, drawn at random, is not known
// to whoever made the list, and such tags cost it no more than any.
TEST(TagFingerprint, TagsThatShareOneSeedsFingerprintDoNotShareAnothers)
{
    std::vector<std::pair<std::string, std::string>> sharing;
    SeedTagFingerprints(1);
    std::unordered_map<std::uint32_t, std::string> seen;
    for (int i = 0; i < 400000 && sharing.size() < 5; ++i) {
        std::string tag = "ECHO." + std::to_string(i);
        auto [at, fresh] = seen.emplace(static_cast<std::uint32_t>(TagFingerprint(tag)), tag);
        if (!fresh)
            sharing.emplace_back(at->second, tag);
    }
    ASSERT_FALSE(sharing.empty());
    SeedTagFingerprints(2);
    for (const auto& [a, b] : sharing)
        EXPECT_NE(static_cast<std::uint32_t>(TagFingerprint(a)), static_cast<std::uint32_t>(TagFingerprint(b))) << a << " / " << b;
    SeedTagFingerprints(0);
}

// A tag's fingerprint is of its characters alone, at every length: each
// one counts, and what stands beside the tag, before or after, never does
// (the last characters are read as words that must stay within the tag).
TEST(TagFingerprint, TakesEveryCharacterOfTheTagAndNothingBeside)
{
    const std::string tag = "FIDO.GENERAL.ECHO.1234567";
    for (std::size_t size = 0; size <= tag.size(); ++size) {
        std::uint64_t want = TagFingerprint(std::string_view(tag).substr(0, size));
        for (char beside : { ' ', 'X', '\0', '\xff' }) {
            std::string room = std::string(9, beside) + tag.substr(0, size) + std::string(9, beside);
            EXPECT_EQ(TagFingerprint(std::string_view(room).substr(9, size)), want) << size << " " << int(beside);
        }
        for (std::size_t i = 0; i < size; ++i) {
            std::string changed = tag.substr(0, size);
            changed[i] = changed[i] == '#' ? '$' : '#';
            EXPECT_NE(TagFingerprint(changed), want) << "character " << i << " of " << size;
        }
    }
}

// The table finds every tag seen before, with the line it was first seen
// on, whatever size it starts at: grown from its smallest where the
// source's length is not known or far too small a guess, started at its
// largest where the length promises more tags than it holds, and full
// once it holds as many as it can.
TEST(TagTable, FindsEveryTagSeenBeforeWhateverItStartsAt)
{
    constexpr std::size_t Capacity = 6000, MaxSlots = 16384;
    std::vector<TagKey> keys(Capacity);
    std::vector<TagLine> lines(Capacity);
    std::vector<TagSlot> slots(MaxSlots);
    for (std::uint64_t sourceBytes : { std::uint64_t { 0 }, std::uint64_t { 100 }, std::uint64_t { 60000 },
             std::uint64_t { 1 } << 40 }) {
        std::fill(slots.begin(), slots.end(), TagSlot { 1 }); // what an earlier run left
        TagTable t { keys.data(), lines.data(), slots.data(), Capacity, MaxSlots };
        t.SourceBytes = sourceBytes;
        bool full = false;
        auto tag = [](std::size_t i) { return TagFingerprint("AREA." + std::to_string(i)); };
        for (std::size_t i = 0; i < Capacity; ++i)
            ASSERT_EQ(SeeTag(t, tag(i), 10 + i, full), 0u) << i << " of a source of " << sourceBytes;
        ASSERT_FALSE(full);
        for (std::size_t i = 0; i < Capacity; ++i)
            ASSERT_EQ(SeeTag(t, tag(i), 99999, full), 10 + i) << i << " of a source of " << sourceBytes;
        EXPECT_EQ(SeeTag(t, tag(Capacity), 99999, full), 0u);
        EXPECT_TRUE(full) << sourceBytes;
    }
}

} // namespace
