// Each reader's model held to what the real programs do with a list: one
// row for each thing learned of them, the lines fed in their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arealist/link_node.h"
#include "arealist/reader_check.h"
#include "arealist/reader_model.h"

namespace {

// What a reader made of a list, one word a line: "-" skipped, "origin",
// or the area as "TAG@PATH" with "/jam", "/squish", "/hudson" and
// "/passthru" after it, and "+TAG" for an area a later piece makes.
std::string Readings(AreaReader r, const std::vector<std::string>& Lines)
{
    // One state serves the whole list, since what a line is read as depends on those before it:
    // whether the origin line is still looked for carries over from line to line. It is made anew
    // for each call, so no row of facts can sway the next.
    ReaderState state;
    std::string out;
    for (const std::string& line : Lines) {
        LineRead read = ReadLine(r, state, line);
        // Every line adds at least "-", "origin" or an "@", so after the first line out is never
        // empty and the words stay one to a line.
        if (!out.empty())
            out += ' ';
        if (read.Takes == LineRead::Skipped) {
            out += '-';
        } else if (read.Takes == LineRead::OriginLine) {
            out += "origin";
        } else {
            out += std::string(read.Area.Tag) + "@" + std::string(read.Area.Path);
            const ReadArea& a = read.Area;
            // A base of none of these three kinds adds nothing, so a bare "A@C:\A" also holds the
            // reader to not having taken the area for JAM, Squish or Hudson.
            out += a.Base == BaseKind::Jam ? "/jam" : a.Base == BaseKind::Squish ? "/squish" : a.Base == BaseKind::Hudson ? "/hudson" : "";
            out += a.Passthru ? "/passthru" : "";
        }
        // Asked for skipped and origin lines too, since the piece cut off a long comment can be
        // read as an area: "-+B". No blank goes before the "+", which keeps it in its line's word.
        // MoreAreas is only held against zero; a higher count would not show here.
        if (read.MoreAreas != 0) {
            out += '+';
            out += read.MoreTag;
        }
    }
    return out;
}

std::string Long(std::size_t Size, char Fill)
{
    // Parentheses, not braces: in braces the size and the character would be taken as a list of
    // two characters.
    return std::string(Size, Fill);
}

TEST(ReaderModel, EachReaderReadsTheLinesAsTheProgramDoes)
{
    struct Fact {
        const char* fact;
        AreaReader reader;
        std::vector<std::string> lines;
        std::string read;
    };
    // Long enough to be split inside an address. Path and tag take 18 characters, links 1 to 9
    // take 9 each (99) and 10 to 24 take 10 each (249), so character 254 falls within "
    // 2:5020/25". The next piece starts "20/25 2:5020/26", which reads as path "20/25" and tag
    // "2:5020/26"; hence the "+2:5020/26" expected below.
    const std::string thirty = [] {
        std::string s = "C:\\QN\\MSG\\A A.ECHO";
        for (int i = 1; i <= 30; ++i)
            s += " 2:5020/" + std::to_string(i);
        return s;
    }();
    // The order of lines within a row matters. Many Squish rows open with "C:\Z Z" to use the
    // origin up, as otherwise a "!" in the next line would make that line the origin. msged goes
    // on looking past areas until a "!" turns up, and GoldED+ stops at its first area. The lengths
    // given to Long sit right at each limit: "C:\A A " is 7 characters, so 4,086 more and a CR
    // fill a Squish read of 4,094, while 4,087 fill it without the CR and push " C:\B B" into the
    // next.
    const Fact facts[] = {
        // GoldED+
        { "GoldED+ skips its comment marks", AreaReader::Golded,
            { ";x", "-x y", "#C:\\P P", "%x y", "@x y", "P TAG 1:2/3", "PASSTHRU TAG", "C:\\A A" }, "- - - - - - - A@C:\\A" },
        { "GoldED+: an origin line only with a \"!\" after its first character", AreaReader::Golded,
            { "!C:\\A A", "C:\\B B" }, "A@C:\\A/jam B@C:\\B" },
        { "GoldED+: marks and Hudson boards", AreaReader::Golded, { "$C:\\S S", "!C:\\J J", "12 H", "201 M" },
            "S@C:\\S/squish J@C:\\J/jam H@12/hudson M@201" },
        { "GoldED+ splits a line over 254 characters, later pieces read as areas", AreaReader::Golded, { thirty },
            "A.ECHO@C:\\QN\\MSG\\A+2:5020/26" },
        { "GoldED+ splits comment lines too", AreaReader::Golded, { ";" + Long(253, 'x') + "C:\\B B" }, "-+B" },
        { "GoldED+ looks for its origin line until it has read an area", AreaReader::Golded,
            { "My BBS ! Sysop", "$C:\\QN\\SQUISH\\HOT! HOT", "C:\\A A", "C:\\B! B" },
            "origin origin A@C:\\A B@C:\\B!" },
        { "GoldED+ cuts a line at a \";\" before anything else", AreaReader::Golded,
            { "C:\\A A 1:2/3 ; ask Joe!", "C:\\QN\\MSG\\A;B AREA.B", "C:\\C C.ECHO;X" }, "A@C:\\A - C.ECHO@C:\\C" },
        { "GoldED+: a first area whose path holds a \"!\" is its origin line", AreaReader::Golded,
            { "C:\\QN\\MSG\\HOT!NEWS HOT" }, "origin" },
        // msged
        { "msged strips blanks before it skips a comment", AreaReader::Msged,
            { "  ; Important! keep LOCAL first", "!C:\\QN\\JAM\\LOCAL LOCAL 2:5020/1", "!C:\\B B" }, "- origin B@C:\\B/jam" },
        { "msged: the first line it keeps, with a \"!\" anywhere, is its origin line", AreaReader::Msged,
            { "", "C:\\A A ; ask Joe!", "!C:\\B B" }, "- origin B@C:\\B/jam" },
        { "msged: the first line with a \"!\", wherever it is", AreaReader::Msged, { "C:\\A A", "!C:\\B B", "!C:\\C C" },
            "A@C:\\A origin C@C:\\C/jam" },
        { "msged splits a line over 1,023 characters", AreaReader::Msged,
            { "C:\\A A " + Long(1010, '1') + " 2:5020/1 2:5020/3", "C:\\A A " + Long(1010, '1') }, "A@C:\\A+2:5020/3 A@C:\\A" },
        { "msged reads P and PASSTHRU lines as *.MSG areas", AreaReader::Msged, { "C:\\A A", "P TAG 1:2/3", "PASSTHRU T2" },
            "A@C:\\A TAG@P T2@PASSTHRU" },
        { "msged lists a path alone with an empty tag, and a tag twice", AreaReader::Msged, { "Origin!", "C:\\A A", "C:\\ONLY ", "C:\\A A" },
            "origin A@C:\\A @C:\\ONLY A@C:\\A" },
        { "msged keeps a \";\" inside a word", AreaReader::Msged, { "C:\\A A", "C:\\C C.ECHO;X" }, "A@C:\\A C.ECHO;X@C:\\C" },
        { "msged skips \"-\" and \"#\" lines", AreaReader::Msged, { "C:\\A A", "-x y", "#C:\\P P" }, "A@C:\\A - -" },
        // Squish on Linux
        { "Squish: a line of 4,093 characters and its CR fit one read", AreaReader::Squish,
            { "C:\\A A " + Long(4086, '1') + "\r" }, "A@C:\\A" },
        { "Squish: a longer line is cut, the rest read as the next line", AreaReader::Squish,
            { "C:\\A A " + Long(4087, '1') + " C:\\B B" }, "A@C:\\A+B" },
        { "Squish cuts at a \";\" anywhere", AreaReader::Squish, { "C:\\A A", "C:\\QN\\MSG\\A;B AREA.B", "C:\\C C.ECHO;X" },
            "A@C:\\A - C.ECHO@C:\\C" },
        { "Squish: the first line it keeps is its origin line if it holds a \"!\"", AreaReader::Squish,
            { ";x", "!C:\\A A", "!C:\\B B" }, "- origin B@!C:\\B" },
        { "Squish: a line of spaces uses the origin up", AreaReader::Squish, { "   ", "!C:\\A A" }, "- A@!C:\\A" },
        { "Squish: \"#\" and \"$\" marks in either order, and alone as words", AreaReader::Squish,
            { "C:\\Z Z", "#$C:\\A A", "$#C:\\B B", "# C:\\C C 2:5020/2", "$ C:\\D D" },
            "Z@C:\\Z A@C:\\A/squish/passthru B@C:\\B/squish/passthru C@C:\\C/passthru D@C:\\D/squish" },
        { "Squish has no JAM: a \"!\" stays in the path", AreaReader::Squish, { "C:\\Z Z", "!C:\\J J" }, "Z@C:\\Z J@!C:\\J" },
        { "Squish reads passthru from -0 and a lone #, flags from words", AreaReader::Squish,
            { "C:\\Z Z", "C:\\A A -0", "C:\\B B 1:2/3 #", "C:\\C C -$" },
            "Z@C:\\Z A@C:\\A/passthru B@C:\\B/passthru C@C:\\C/squish" },
        { "Squish reads P and PASSTHRU lines as *.MSG areas", AreaReader::Squish, { "C:\\Z Z", "P TAG 1:2/3", "PASSTHRU T2" },
            "Z@C:\\Z TAG@P T2@PASSTHRU" },
        { "Squish ignores a line without a tag; on Linux the CR is the tag", AreaReader::Squish,
            { "C:\\Z Z", "C:\\ONLY \r", "C:\\ONLY" }, "Z@C:\\Z \r@C:\\ONLY -" },
        { "Squish on Linux: a blank CR LF line is the first line and uses the origin up", AreaReader::Squish,
            { "\r", "!C:\\A A \r" }, "- A@!C:\\A" },
        { "Squish on DOS: a blank line is empty, so the first area is the origin candidate", AreaReader::SquishDos,
            { "\r", "!C:\\A A\r" }, "- origin" },
        { "Squish on Linux keeps the CR on the last word", AreaReader::Squish, { "C:\\Z Z", "C:\\A A\r", "C:\\B B \r" },
            "Z@C:\\Z A\r@C:\\A B@C:\\B" },
        { "Squish on DOS takes the CR off", AreaReader::SquishDos, { "C:\\Z Z", "C:\\A A\r" }, "Z@C:\\Z A@C:\\A" },
    };
    for (const Fact& f : facts) {
        SCOPED_TRACE(f.fact);
        EXPECT_EQ(Readings(f.reader, f.lines), f.read);
    }
}

// A blank before the CR makes it a word of its own, which Squish on Linux counts as junk. CrWord
// tells that case from a real stray word such as "hello", where Junk is set alone.
TEST(ReaderModel, SquishLogsJunkForTheLoneCrOfCrLf)
{
    ReaderState s;
    // Starts past the origin line, so that the reads below are about the words after the tag only.
    s.LooksForOrigin = false;
    LineRead bare = ReadLine(AreaReader::Squish, s, "C:\\A A 2:5020/1 \r");
    EXPECT_TRUE(bare.Junk);
    EXPECT_TRUE(bare.CrWord);
    // Here the CR stands behind the ";" and is cut away with the note, so no word is left to
    // complain of.
    EXPECT_FALSE(ReadLine(AreaReader::Squish, s, "C:\\A A 2:5020/1 ;note\r").Junk);
    EXPECT_FALSE(ReadLine(AreaReader::SquishDos, s, "C:\\A A 2:5020/1 \r").Junk);
    LineRead junk = ReadLine(AreaReader::Squish, s, "C:\\A A hello");
    EXPECT_TRUE(junk.Junk);
    EXPECT_FALSE(junk.CrWord);
}

// Resolves each word against the last one that resolved and writes them all out as
// zone:net/node.point, with "P" for a part left to the primary address. Words must hold at least
// one word, as the blank cut off at the end has to be there.
std::string Nodes(const std::vector<std::string>& Words)
{
    LinkNode before = LineStart;
    std::string out;
    auto part = [](std::int32_t p) { return p == LinkNode::Primary ? std::string("P") : std::to_string(p); };
    for (const std::string& w : Words) {
        LinkNode n;
        // A word that is refused leaves before as it was, so the next is still completed from the
        // last good address.
        if (!ResolveLink(w, before, n)) {
            out += " ?";
            continue;
        }
        for (const std::string& piece : { std::string(" "), part(n.Zone), std::string(":"), part(n.Net), std::string("/"),
                 part(n.Node), std::string("."), part(n.Point) })
            out += piece;
        before = n;
    }
    return out.substr(1);
}

// A short word replaces the parts it names and keeps the larger ones: after 1:123/999, "888" gives
// 1:123/888. The point is not kept, so "6" after 2:463/5.2 is 2:463/6.0, while ".1" alone keeps
// the node too.
TEST(LinkNode, SquishCompletesAShortAddressFromTheOneBefore)
{
    EXPECT_EQ(Nodes({ "1:123/999", "888", ".1", "2:463/5.2", "6", "463/7", "8.3" }),
        "1:123/999.0 1:123/888.0 1:123/888.1 2:463/5.2 2:463/6.0 2:463/7.0 2:463/8.3");
    // A line starts from the primary address.
    EXPECT_EQ(Nodes({ "11", "12", ".1" }), "P:P/11.0 P:P/12.0 P:P/12.1");
    EXPECT_EQ(Nodes({ ".1", "463/5" }), "P:P/P.1 P:463/5.0");
    // Refused: an address without a node, one with a domain, one with a letter for its node, and a
    // number of seven digits.
    EXPECT_EQ(Nodes({ "2:5020", "1:2/3@fidonet", "1:2/x", "1234567" }), "? ? ? ?");
}

TEST(LinkNode, AWordIsWrittenThatNamesTheSameNodeAfterAnother)
{
    struct Case {
        std::vector<std::string> before; // the words that lead to the node before
        std::string word;                // and the word that names the node after them
        std::vector<std::string> after;  // the other line, that the word moves to
        std::string written;             // empty: no word can name it there
    };
    // The shortest word that works depends on what the two lines share: "6" in the same net,
    // "463/6" once the net differs, and "2:463/6" once the zone does, even with an equal net. A
    // node whose zone or net is the primary's has no written form for it, so it can only follow a
    // node that leaves the same parts to the primary: "11" moves to an empty line but not behind
    // 2:463/5.
    const Case cases[] = {
        { { "2:463/5" }, "6", { "2:463/9" }, "6" },
        { { "2:463/5" }, "6", { "2:5020/9" }, "463/6" },
        { { "2:463/5" }, "6", { "1:463/9" }, "2:463/6" },
        { { "2:463/5" }, ".1", { "2:463/5" }, ".1" },
        { { "2:463/5" }, ".1", { "3:1/1" }, "2:463/5.1" },
        { {}, "11", { "2:463/5" }, "" },
        { {}, "11", {}, "11" },
        { {}, "463/11", { "2:1/1" }, "" },
        { {}, ".1", {}, ".1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        LinkNode from = LineStart, to = LineStart, node;
        // The same node goes in as the one before and comes out as the result, so ResolveLink must
        // bear both being one object. With no words, from stays at the start of a line.
        for (const std::string& w : c.before)
            ASSERT_TRUE(ResolveLink(w, from, from));
        for (const std::string& w : c.after)
            ASSERT_TRUE(ResolveLink(w, to, to));
        ASSERT_TRUE(ResolveLink(c.word, from, node));
        char room[48];
        std::string_view written = WriteLink(node, to, room);
        EXPECT_EQ(written, c.written);
        LinkNode again;
        // The way back: the written word, read after the other line's node, must give the very
        // node that was moved, as "463/6" after 2:5020/9 gives 2:463/6 again. This holds the
        // expected texts in the table to ResolveLink as well. An empty result has nothing to read
        // back.
        if (!written.empty()) {
            ASSERT_TRUE(ResolveLink(written, to, again));
            EXPECT_EQ(again, node);
        }
    }
}

} // namespace
