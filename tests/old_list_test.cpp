// Reading the list being replaced, as tossers read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "arealist/old_list.h"
#include "arealist/simd.h"

namespace {

// One row of the table: line and originFound go into ParseOldLine, the rest must come out. Only
// rows of kind Area have their mark, passthru, path, tag and words compared, so the other rows
// leave them zero, false or empty.
struct LineCase {
    const char* name;
    std::string line;
    // True when an origin line was met earlier in the list. A "!" inside the line then no longer
    // makes it one: "My ! BBS" becomes an area with path "My" and tag "!".
    bool originFound;
    OldLineKind kind;
    char mark;
    bool passthru;
    std::string path, tag, words;
};

TEST(OldList, TakesALineApartAsTossersDo)
{
    using K = OldLineKind;
    const LineCase cases[] = {
        { "blank", " \t ", false, K::Blank, 0, false, "", "", "" },
        { "comment", "; C:\\OLD OLD.ECHO 1:2/3", false, K::Comment, 0, false, "", "", "" },
        { "comment after blanks", "  ;x", false, K::Comment, 0, false, "", "", "" },
        { "origin line", "Harbour Lights BBS ! Joe Sysop", false, K::Origin, 0, false, "", "", "" },
        { "only the first origin line", "My ! BBS", true, K::Area, 0, false, "My", "!", "BBS" },
        { "a JAM area is no origin line", "!C:\\QN\\JAM\\A A 1:2/3", false, K::Area, '!', false, "C:\\QN\\JAM\\A", "A",
            "1:2/3" },
        { "a \"!\" after a \";\" is a comment's", "C:\\A A ; x ! y", false, K::Area, 0, false, "C:\\A", "A", "" },
        { "Squish base with links", "$C:\\SQ\\GEN FIDO.GENERAL 2:5020/1 2:5020/2", false, K::Area, '$', false,
            "C:\\SQ\\GEN", "FIDO.GENERAL", "2:5020/1 2:5020/2" },
        { "flags and tabs", "C:\\MSG\\SYSOP\tSYSOP.CHAT\t2:5020/1  -h\t", true, K::Area, 0, false, "C:\\MSG\\SYSOP",
            "SYSOP.CHAT", "2:5020/1  -h" },
        { "passthru mark", "#C:\\PASS\\FOO FOO.ECHO 2:5020/3", true, K::Area, 0, true, "C:\\PASS\\FOO", "FOO.ECHO",
            "2:5020/3" },
        { "marks in either order", "$#C:\\X X", true, K::Area, '$', true, "C:\\X", "X", "" },
        { "a lone # word is passthru", "C:\\X X 1:2/3 #", true, K::Area, 0, true, "C:\\X", "X", "1:2/3 #" },
        { "so is -0", "C:\\X X -0 1:2/3", true, K::Area, 0, true, "C:\\X", "X", "-0 1:2/3" },
        { "a comment ends the words", "C:\\X X 1:2/3 ;2:3/4", true, K::Area, 0, false, "C:\\X", "X", "1:2/3" },
        { "a path alone", "C:\\ONLY", true, K::Area, 0, false, "C:\\ONLY", "", "" },
        { "a lone # word before the path marks it", "# C:\\B B 2:5020/2", true, K::Area, 0, true, "C:\\B", "B",
            "2:5020/2" },
        { "so does a lone $, and both", "$ # C:\\B B", true, K::Area, '$', true, "C:\\B", "B", "" },
        { "a lone ! does not", "! C:\\B B", true, K::Area, '!', false, "", "C:\\B", "B" },
        // Lines longer than sixteen characters, which are looked at sixteen
        // at a time.
        { "an origin line's \"!\" in the second sixteen", "Harbour Lights BBS ! Joe Sysop of the North Coast", false,
            K::Origin, 0, false, "", "", "" },
        { "a long JAM area is no origin line", "!C:\\QN\\JAM\\LONGAREA LONG.TAG 1:2/3 1:2/4", false, K::Area, '!',
            false, "C:\\QN\\JAM\\LONGAREA", "LONG.TAG", "1:2/3 1:2/4" },
        { "a \";\" in the third sixteen, a \"!\" after it", "C:\\LONG\\PATH\\AREA AREA.TAG 1:2/3 ; x ! y and then some",
            false, K::Area, 0, false, "C:\\LONG\\PATH\\AREA", "AREA.TAG", "1:2/3" },
        { "a \";\" in the second sixteen", "C:\\QN\\MSG\\LONGAREA X;1:2/3 ! y and more words", false, K::Area, 0, false,
            "C:\\QN\\MSG\\LONGAREA", "X", "" },
        { "a \"!\" in the second sixteen, a \";\" in the third", "C:\\QN\\MSG\\LONGAREA!X X and more ; words", false,
            K::Origin, 0, false, "", "", "" },
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        OldLine l = ParseOldLine(c.line, c.originFound);
        EXPECT_EQ(l.Kind, c.kind);
        if (l.Kind != OldLineKind::Area)
            continue;
        EXPECT_EQ(l.Mark, c.mark);
        // Asked through the function, not the Passthru field: a lone "#" or a "-0" among the words
        // counts here too, while the field stands for marks before the path.
        EXPECT_EQ(IsPassthru(l), c.passthru);
        EXPECT_EQ(l.Path, c.path);
        EXPECT_EQ(l.Tag, c.tag);
        EXPECT_EQ(l.Words, c.words);
    }
}

TEST(OldList, KnowsTheLineItWritesForAPathThatStartsWithASemicolon)
{
    // The form is the path, one space, then perhaps a tag and one more space. A blank right after
    // the ";", a third word, a tab, a doubled space or a missing last space each make it an
    // ordinary comment.
    const std::pair<const char*, bool> cases[] = { { ";ODD ODD ", true }, { ";ODD ", true }, { "; my note ", false },
        { ";three words here ", false }, { ";ODD ODD", false }, { ";ODD  ODD ", false }, { ";ODD\tODD ", false },
        { "; ", false } };
    for (auto [line, ours] : cases)
        EXPECT_EQ(IsCommentedAreaLine(line), ours) << line;
}

// A tosser's reading of one line, a character at a time.
OldLine ReadAsTossersDo(std::string_view Line, bool OriginFound)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    OldLine l;
    std::size_t p = 0, end = Line.size();
    while (p < end && blank(Line[p]))
        ++p;
    // Returns l untouched, so the model relies on a new OldLine being of kind Blank.
    if (p == end)
        return l;
    if (Line[p] == ';') {
        l.Kind = OldLineKind::Comment;
        return l;
    }
    // The comment is cut off before the search for "!", so "C:\A A ; x ! y" stays an area. Without
    // a ";" find gives npos and min keeps the line's end. Line[p] is neither blank nor ";", so at
    // least one character is left after the trimming below.
    end = std::min(end, Line.find(';', p));
    while (end > p && blank(Line[end - 1]))
        --end;
    // The search starts one past the first character, as a "!" there is a base mark: "!C:\QN\JAM\A
    // A" is an area.
    if (!OriginFound && Line.substr(p + 1, end - p - 1).find('!') != std::string_view::npos) {
        l.Kind = OldLineKind::Origin;
        return l;
    }
    l.Kind = OldLineKind::Area;
    // Each turn takes a run of marks and goes round again only if the last one was a word of its
    // own. In "$ # C:\B B" the first turn sets Mark to "$", the second sets Passthru, and the
    // third finds no mark and stops at "C".
    for (;; ++p) {
        // "#" has a field of its own, so "$#" and "#$" read alike; of several "$" and "!" the last
        // one stays.
        for (; p < end && (Line[p] == '#' || Line[p] == '$' || Line[p] == '!'); ++p) {
            if (Line[p] == '#')
                l.Passthru = true;
            else
                l.Mark = Line[p];
        }
        // A word of one "#" or "$" before the path marks the path.
        bool lone = p >= 1 && (Line[p - 1] == '#' || Line[p - 1] == '$') && p < end && blank(Line[p])
            && (p == 1 || blank(Line[p - 2]));
        // After a lone "!", or a run such as "$#" with a blank behind it, p stays on that blank.
        // The path then comes out empty and the next word becomes the tag.
        if (!lone)
            break;
        // Stops on the last blank of the gap; the outer loop's ++p then steps onto the next word.
        while (p + 1 < end && blank(Line[p + 1]))
            ++p;
    }
    // Moves the shared p over a word (false) or a gap (true) and returns it, so the calls below
    // must keep their order, with from set before each.
    auto skip = [&](bool Blank) {
        while (p < end && blank(Line[p]) == Blank)
            ++p;
        return p;
    };
    std::size_t from = p;
    l.Path = Line.substr(from, skip(false) - from);
    from = skip(true);
    l.Tag = Line.substr(from, skip(false) - from);
    from = skip(true);
    // Runs to the trimmed end, so blanks between the words are kept, as in "2:5020/1  -h".
    l.Words = Line.substr(from, end - from);
    return l;
}

// Lines of every length, from pieces that matter to the reading: each is
// read as a tosser reads it, whatever way it takes through the lines.
TEST(OldList, EveryLineIsReadAsTossersReadIt)
{
    // The last piece is sixteen plain characters: it moves whatever follows on by one whole load.
    const char* pieces[] = { " ", "\t", ";", "!", "#", "$", "a", "C:\\MSG\\X", "TAG.ECHO", "1:2/3", "-0", "  ",
        "0123456789abcdef" };
    // A fixed seed, so that a failing line comes up again on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 14);
    for (int i = 0; i < 100000; ++i) {
        std::string line;
        for (std::size_t n = count(random); n > 0; --n)
            line += pieces[pick(random)];
        // Both settings take turns, so that lines with a "!" inside are also read as areas.
        bool originFound = i % 2 == 0;
        SCOPED_TRACE(line);
        OldLine got = ParseOldLine(line, originFound), want = ReadAsTossersDo(line, originFound);
        ASSERT_EQ(got.Kind, want.Kind);
        if (want.Kind != OldLineKind::Area)
            continue;
        ASSERT_EQ(got.Mark, want.Mark);
        ASSERT_EQ(got.Passthru, want.Passthru);
        // The same characters of the line, not only the same text.
        ASSERT_EQ(got.Path.data() - line.data(), want.Path.data() - line.data());
        ASSERT_EQ(got.Path.size(), want.Path.size());
        // This holds for empty parts too: after a path alone, Tag and Words must be empty views at
        // the path's end, not null ones.
        ASSERT_EQ(got.Tag.data() - line.data(), want.Tag.data() - line.data());
        ASSERT_EQ(got.Tag.size(), want.Tag.size());
        ASSERT_EQ(got.Words.data() - line.data(), want.Words.data() - line.data());
        ASSERT_EQ(got.Words.size(), want.Words.size());
    }
}

// The look for the first of two characters that the words are found by,
// in spans of every length up to three loads of sixteen: the first of
// either wherever the two stand, and End where neither does. Each span
// is a room of its own size, so that a look at a byte outside it stops
// the build with the address checks.
TEST(OldList, AWordEndsAtTheFirstOfItsTwoCharactersWhateverItsLength)
{
    for (std::size_t size = 0; size <= 48; ++size) {
        // A place equal to size means that the character is absent.
        for (std::size_t a = 0; a <= size; ++a) {
            // The second character stands where the first does (and is then left out), nowhere,
            // midway between the first and the end, or at the start. For size 10 and a 4, b is 4,
            // 10, 7 and 0, and the answers are 4, 4, 4 and 0.
            for (std::size_t b : { a, size, a + (size - a) / 2, std::size_t { 0 } }) {
                // At size 0 one byte is allocated, yet the span passed on is empty.
                std::unique_ptr<char[]> room(new char[size == 0 ? 1 : size]);
                std::fill(room.get(), room.get() + size, 'x');
                if (a < size)
                    room[a] = ' ';
                if (b < size && b != a)
                    room[b] = '\t';
                // With neither character present all three values are size, which is the offset of
                // End.
                std::size_t want = std::min({ a, b < size && b != a ? b : size, size });
                const char* got = FirstOfEither(room.get(), room.get() + size, ' ', '\t');
                ASSERT_EQ(got - room.get(), static_cast<std::ptrdiff_t>(want)) << size << " " << a << " " << b;
            }
        }
    }
}

} // namespace
