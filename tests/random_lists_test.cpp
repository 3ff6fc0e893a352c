// The streaming converter against the plain model, on many random lists
// made of the characters that matter, fed in blocks of many sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "arealist/area_list.h"
#include "support/area_list_text.h"
#include "reference_area_list.h"

namespace {

std::string RandomList(std::mt19937& random)
{
    static const std::string pieces[] = {
        "c:\\msg\\a", "TAG", "jam", "JAM", "Ja", "m", "msg", "squish", "100",
        " ", " ", "  ", "\t", "%", "@", "\r\n", "\r\n", "\r", "\n", "\x1a",
        "x", "\xe9", "J", "A", "M", std::string(1, '\0'), std::string(60, 'L'),
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(0, 120);
    std::string s;
    for (int n = count(random); n > 0; --n) {
        const std::string& piece = pieces[pick(random)];
        // Ctrl-Z ends the list; keep it rare so that most lists run long.
        if (piece == "\x1a" && random() % 8 != 0)
            continue;
        s += piece;
    }
    return s;
}

TEST(RandomLists, MatchTheModelInEveryBlockSize)
{
    std::mt19937 random(20261230);
    for (int round = 0; round < 3000; ++round) {
        std::string source = RandomList(random);
        std::vector<unsigned long> wantLong;
        std::string want = ReferenceAreaList(source, &wantLong);
        for (LineScan scan : AllLineScans()) {
            for (std::size_t block : { std::size_t { 1 } << 16, std::size_t { 1 }, std::size_t { 3 },
                     std::size_t { 7 }, std::size_t { 64 }, std::size_t { 130 }, std::size_t { 200 } }) {
                std::vector<unsigned long> gotLong;
                ASSERT_EQ(ConvertAreaListText(source, block, &gotLong, nullptr, {}, scan), want)
                    << "block " << block << ", scan " << (scan == nullptr ? "plain" : "vector")
                    << ", source " << testing::PrintToString(source);
                ASSERT_EQ(gotLong, wantLong) << "block " << block;
            }
        }
    }
}

// A sink that takes areas gets each area as a value: the same lines, in
// the same order, as the text of a plain run, and fields that make them.
TEST(RandomLists, GiveTheSameAreasAsValues)
{
    std::mt19937 random(20261231);
    for (int round = 0; round < 1500; ++round) {
        std::string source = RandomList(random);
        std::string want = ConvertAreaListText(source, 1 << 16);
        for (LineScan scan : AllLineScans()) {
            for (std::size_t block : { std::size_t { 1 } << 16, std::size_t { 1 }, std::size_t { 7 }, std::size_t { 130 } }) {
                std::string text;
                std::vector<GivenArea> areas = ConvertAreaListAreas(source, block, text, scan);
                std::string got = text;
                std::vector<std::string> seen;
                for (const GivenArea& a : areas) {
                    got.append(a.Line).append("\r\n");
                    std::string made = std::string(a.Mark != 0 ? 1 : 0, a.Mark).append(a.Path).append(" ");
                    if (!a.Tag.empty())
                        made.append(a.Tag).append(" ");
                    ASSERT_EQ(a.Line, made) << testing::PrintToString(source);
                    bool before = !a.Tag.empty() && std::find(seen.begin(), seen.end(), a.Tag) != seen.end();
                    ASSERT_EQ(a.TagSeenBefore, before) << a.Tag << " in " << testing::PrintToString(source);
                    if (!a.Tag.empty())
                        seen.push_back(a.Tag);
                }
                ASSERT_EQ(got, want) << "block " << block << ", source " << testing::PrintToString(source);
            }
        }
    }
}

} // namespace
