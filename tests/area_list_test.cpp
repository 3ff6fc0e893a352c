/*
 * Checks the conversion of whole lists: where lines and the list end, the cut at 128 characters,
 * the numbers of long lines and of the first line with a NUL, the origin line, and areas given as
 * values. Sources are strings handed over in blocks of a chosen size. Tables and hand-made sources
 * fix the right result in one large block; other tests repeat a source in small blocks, since a
 * result must not depend on where a block ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arealist/area_list.h"
#include "support/area_list_text.h"

namespace {

// Expected even for an empty source, so every expected text is built on it.
const std::string Header = AreasHeaderText();

// 65536 is more than any source given here holds, so block boundaries play no part in these cases.
std::string Convert(const std::string& source)
{
    return ConvertAreaListText(source, 1 << 16);
}

struct Case {
    const char* name;
    std::string source;
    std::string areas; // after the header
};

TEST(AreaList, ReadsLinesAsTheSourceEndsThem)
{
    // CR LF is one line end, and so is a CR or LF by itself; the empty lines that "\n\r" or
    // "\r\r\n" make write nothing. Literals are split after \x1a where the next letter is a hex
    // digit, which would otherwise join the escape. The NUL case gives its length, 14, because a
    // plain literal would end at the NUL.
    const Case cases[] = {
        { "empty source", "", "" },
        { "Ctrl-Z first", "\x1a" "a  B  jam\r\n", "" },
        { "CR LF", "a  B  jam\r\nc  D  msg\r\n", "!A B \r\nC D \r\n" },
        { "last line without line end", "a  B\r\nc  D", "A B \r\nC D \r\n" },
        { "CR alone", "a  B\rc  D\r", "A B \r\nC D \r\n" },
        { "LF alone", "a  B\nc  D\n", "A B \r\nC D \r\n" },
        { "LF CR is two line ends", "a  B\n\rc  D", "A B \r\nC D \r\n" },
        { "CR CR LF", "a  B\r\r\nc  D", "A B \r\nC D \r\n" },
        { "Ctrl-Z ends the list", "a  B\r\n\x1a" "c  D\r\n", "A B \r\n" },
        { "Ctrl-Z inside a line", "a  B  jam\x1a" "c  D\r\n", "!A B \r\n" },
        { "Ctrl-Z after CR", "a  B\r\x1a\nc  D", "A B \r\n" },
        { "empty lines", "\r\n\r\n\na  B\r\n\r\n", "A B \r\n" },
        { "comments and descriptions", "% areas\r\n@ desc\r\na  B\r\n", "A B \r\n" },
        { "JAM then plain", "a  B  jam\r\nc  D  msg\r\n", "!A B \r\nC D \r\n" },
        { "a line holding a NUL is left out", std::string("a\0b  C\r\nd  E\r\n", 14), "D E \r\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.source), Header + c.areas) << c.name;
}

TEST(AreaList, ConvertsOnlyTheFirst128CharactersOfALine)
{
    // The start is 13 characters long, so 112 x and "jam" make exactly 128. The second line has
    // 113 x: "ja" falls on characters 127 and 128 and "m" on 129, so no mark is found.
    std::string first = "c:\\p  T  msg ";
    first += std::string(128 - first.size() - 3, 'x');
    first += "jam"; // characters 126 to 128
    std::string cutJam = "c:\\p  T  msg " + std::string(128 - 13 - 2, 'x') + "jam";
    std::vector<unsigned long> longLines;
    std::string source = first + "\r\n"               // line 1: 128, kept whole
        + cutJam + "\r\n"                               // line 2: 129, "m" cut off
        + "\r\n"                                        // line 3: empty
        + "a  B  " + std::string(300, 'j') + "\r\n"     // line 4: long
        + "c  D\r\n";
    std::string got = ConvertAreaListText(source, 1 << 16, &longLines);
    EXPECT_EQ(got, Header + "!C:\\P T \r\nC:\\P T \r\nA B \r\nC D \r\n");
    EXPECT_EQ(longLines, (std::vector<unsigned long> { 2, 4 }));
}

TEST(AreaList, LongLineStopsAtCtrlZ)
{
    std::vector<unsigned long> longLines;
    // The line has 206 characters when Ctrl-Z ends it: it is still converted from its first 128
    // and still reported, though no line end came.
    std::string source = "a  B  " + std::string(200, 'x') + "\x1a" "c  D\r\n";
    EXPECT_EQ(ConvertAreaListText(source, 1 << 16, &longLines), Header + "A B \r\n");
    EXPECT_EQ(longLines, (std::vector<unsigned long> { 1 }));
}

// Line ends, CR LF pairs and Ctrl-Z that fall across block boundaries must
// not change the result.
TEST(AreaList, BlockSizeDoesNotChangeTheResult)
{
    std::string source = "% list\r\nc:\\jam\\a  AREA.A  jam 250\r\nc:\\msg\\b\tAREA.B\tmsg\n"
                         "\r\rc:\\x  X\r\n"
        + std::string(150, 'L') + "\r\n" + std::string(128, 'M') + "\n"
        + "d  D  jam\r\x1a" + "never  READ\r\n";
    std::vector<unsigned long> wantLong;
    std::string want = ConvertAreaListText(source, 1 << 16, &wantLong);
    // The one-block result is checked against fixed text first, as the loop below uses it as its
    // measure.
    ASSERT_EQ(want, Header + "!C:\\JAM\\A AREA.A \r\nC:\\MSG\\B AREA.B \r\nC:\\X X \r\n"
            + std::string(128, 'L') + " \r\n" + std::string(128, 'M') + " \r\n!D D \r\n");
    ASSERT_EQ(wantLong, (std::vector<unsigned long> { 7 }));
    // Size 1 parts every CR from its LF; 127 to 129 put block ends around the 128-character limit.
    for (std::size_t block : { 1, 2, 3, 7, 16, 17, 127, 128, 129 }) {
        std::vector<unsigned long> gotLong;
        EXPECT_EQ(ConvertAreaListText(source, block, &gotLong), want) << "block " << block;
        EXPECT_EQ(gotLong, wantLong) << "block " << block;
    }
}

} // namespace

namespace {

TEST(AreaList, FindsTheLineOfTheFirstNulInEveryBlockSize)
{
    const std::pair<std::string, unsigned long> cases[] = {
        { "a  B\r\nc  D\r\n", 0 },
        { std::string("\0a  B\r\n", 7), 1 },
        { std::string("a  B\r\n\r\nc\0  D\r\ne\0\r\n", 18), 3 },
        { std::string("a  B\r\0\nc", 8), 2 },            // after CR: a new line
        { std::string("a  B\r\n\x1a\0", 8), 0 },         // after the end of the list
        { std::string(200, 'x') + std::string("\0\r\n", 3), 1 },
    };
    for (const auto& [source, line] : cases) {
        for (std::size_t block : { 1, 2, 3, 7, 1 << 16 }) {
            // 99 is no expected answer, so a 0 that was never written would show.
            unsigned long first = 99;
            std::string areas = ConvertAreaListText(source, block, nullptr, &first);
            EXPECT_EQ(first, line) << testing::PrintToString(source) << ", block " << block;
            // Looking for it changes nothing in the list.
            EXPECT_EQ(areas, ConvertAreaListText(source, 1 << 16));
        }
    }
}

TEST(AreaList, OriginLineComesBeforeTheHeader)
{
    // The origin line is written as given: its letters keep their case and its "!" is plain text.
    EXPECT_EQ(ConvertAreaListText("a  B\r\n", 3, nullptr, nullptr, "My BBS ! Sysop"),
        "My BBS ! Sysop\r\n" + Header + "A B \r\n");
    EXPECT_EQ(ConvertAreaListText("a  B\r\n", 3, nullptr, nullptr, std::string(60, 'o')),
        std::string(60, 'o') + "\r\n" + Header + "A B \r\n");
}

} // namespace

namespace {

// What a sink that takes areas is told beside each area's line: whether
// its source line named a base type, whether its tag came before, its
// source line's number, and its path as a map made it.
TEST(AreaList, GivesEachAreaAsAValue)
{
    std::string text;
    // The map's folder matches in any case, and what follows it keeps the source's letters:
    // "D:\FILES\d" becomes "/var/spool/d", while paths outside the map are upper-cased.
    std::vector<GivenArea> areas = ConvertAreaListAreas(
        "c:\\a  one jam\r\n\r\nc:\\b two\r\nc:\\c three %jam\r\nD:\\FILES\\d One squish\r\nc:\\e\r\n", 1 << 16, text,
        BestLineScan(), { { "d:\\files\\", "/var/spool/" } });
    // Only the header goes to the text; the area lines come in the values instead.
    EXPECT_EQ(text, AreasHeaderText());
    struct Want {
        char mark;
        const char *path, *tag;
        bool rest, repeated;
        unsigned long line;
    };
    const Want want[] = {
        { '!', "C:\\A", "ONE", true, false, 1 },
        { 0, "C:\\B", "TWO", false, false, 3 },
        { 0, "C:\\C", "THREE", false, false, 4 },
        { '$', "/var/spool/d", "ONE", true, true, 5 },
        { 0, "C:\\E", "", false, false, 6 },
    };
    // Must stop the test on failure, as the loop reads both lists by the same index.
    ASSERT_EQ(areas.size(), std::size(want));
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const GivenArea& a = areas[i];
        EXPECT_EQ(a.Mark, want[i].mark) << i;
        EXPECT_EQ(a.Path, want[i].path) << i;
        EXPECT_EQ(a.Tag, want[i].tag) << i;
        EXPECT_EQ(a.HasRest, want[i].rest) << i;
        EXPECT_EQ(a.TagSeenBefore, want[i].repeated) << i;
        EXPECT_EQ(a.LineNumber, want[i].line) << i;
    }
    // The line held in the value has its mark and closing blank but no CR LF.
    EXPECT_EQ(areas[3].Line, "$/var/spool/d ONE ");
}

} // namespace
