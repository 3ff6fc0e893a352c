// The one rule of where a line ends, and the conversion's fast scan held
// to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "arealist/line_break.h"
#include "reference_area_list.h"
#include "support/area_list_text.h"

namespace {

// The lines of List, fed in blocks of Block bytes, each with where it
// starts: "text@offset".
std::vector<std::string> Lines(const std::string& List, std::size_t Block)
{
    // The splitter lives beside the collected lines, so End can read from it where the ending line
    // began. Text is appended piece by piece because a block boundary may cut a line; a line is
    // complete only at End, which empties the buffer for the next.
    struct Collect final : LineTaker {
        LineSplitter s;
        std::vector<std::string> lines;
        std::string line;
        void Piece(const char* p, std::size_t n) override { line.append(p, n); }
        bool End() override
        {
            lines.push_back(line + "@" + std::to_string(s.LineStart));
            line.clear();
            return true;
        }
    } c;
    // A Ctrl-Z sets Ended, and no further block is fed.
    for (std::size_t at = 0; at < List.size() && !c.s.Ended; at += Block) {
        std::size_t n = std::min(Block, List.size() - at);
        SplitLines(c.s, List.data() + at, List.data() + at + n, c);
    }
    // Text after the last line end has had no End call yet: in "x\r\ny" the y is gathered here,
    // while "x\r\n" leaves nothing to add.
    if (LastLine(c.s))
        c.End();
    return c.lines;
}

TEST(LineBreak, LinesEndAtCrLfCrLfAndCtrlZInBlocksOfAnySize)
{
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> lines;
    };
    // In "a\r\r\nb" the CR at 1 ends "a" and the CR LF at 2 and 3 is one end, hence an empty line
    // at 2 and "b" at 4.
    const Case cases[] = {
        { "every kind of end", "a\r\nb\nc\rd\r\n\r\ne\x1a" "never", { "a@0", "b@3", "c@5", "d@7", "@10", "e@12" } },
        { "an LF before a CR is two ends", "a\n\rb", { "a@0", "@2", "b@3" } },
        { "a CR CR LF is an empty line between", "a\r\r\nb", { "a@0", "@2", "b@4" } },
        { "the last line needs no end", "x\r\ny", { "x@0", "y@3" } },
        { "nothing after the last end is no line", "x\r\n", { "x@0" } },
        { "nothing before a Ctrl-Z is no line", "x\r\n\x1a" "y\r\n", { "x@0" } },
        { "a Ctrl-Z first ends an empty list", "\x1a" "x", {} },
    };
    for (const Case& c : cases) {
        // Blocks of 1 part every CR from its LF, so the splitter must remember the CR between
        // calls; 100 takes each list whole.
        for (std::size_t block : { 1, 2, 3, 5, 100 })
            EXPECT_EQ(Lines(c.list, block), c.lines) << c.name << ", block " << block;
    }
}

// The fast scan finds the lines through its own masks: each scan, in
// blocks of every size, converts exactly the lines the rule gives.
TEST(LineBreak, TheScanEndsLinesWhereTheRuleDoes)
{
    std::mt19937 random(26);
    // The run of 70 outgrows a 64-byte chunk, and two in a row pass the 128-byte cut below.
    const std::string pieces[] = { "a", "b c", " ", "\r", "\n", "\r\n", "\x1a", std::string(70, 'L') };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 80);
    for (int round = 0; round < 3000; ++round) {
        std::string list;
        for (std::size_t n = count(random); n > 0; --n) {
            const std::string& piece = pieces[pick(random)];
            // Ctrl-Z is kept once in six draws, since all text after it goes unread.
            if (piece != "\x1a" || random() % 6 == 0)
                list += piece;
        }
        std::string want = AreasHeaderText();
        // The last '@' is the one Lines added, even if the text held others.
        for (const std::string& line : Lines(list, list.size() + 1))
            want += ReferenceAreaLine(line.substr(0, std::min<std::size_t>(line.rfind('@'), 128)));
        for (LineScan scan : AllLineScans()) {
            // At most 80 pieces of 70 bytes make 5600, so 65536 always holds the whole list.
            for (std::size_t block : { 1, 7, 64, 65536 })
                ASSERT_EQ(ConvertAreaListText(list, block, nullptr, nullptr, {}, scan), want)
                    << testing::PrintToString(list) << " block " << block;
        }
    }
}

} // namespace
