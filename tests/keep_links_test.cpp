// --keep-links in the process, over a system in memory: tables of an old
// list, a source and options, giving the new list and the messages.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reference_link_merge.h"
#include "support/memory_platform.h"
#include "support/memory_run.h"
#include "support/squish_nodes.h"

namespace {

// One row of the table: what stands before the run, the options added to it, and what must stand
// after. An empty summary means that standard output isn't compared, so a row can't use it to
// demand that nothing was printed.
struct MergeCase {
    const char* name;
    std::string old, source;
    std::vector<std::string> options;
    int status;
    std::string list;     // the new list; the old one where the run is refused
    std::string warnings; // every line on standard error
    std::string summary = {}; // standard output, where it is checked
};

// Each row goes through one whole run, and its status, new list and messages are compared as exact
// text, so a change in the wording of a message or in a blank at a line's end shows up here.
TEST(KeepLinks, MergesTheOldListIntoTheConversion)
{
    // The first line of a list, before the header. It has the same text as the --origin option
    // given in the loop below, so a list that starts with it keeps it, and one that starts with
    // the header gains it.
    const std::string origin = Lines({ "My BBS ! Sysop" });
    // Line numbers in the messages count from the top of the old list: the origin line is 1, the
    // header takes 2 to 4, and the first area stands on 5. The 2,110 characters are 9 of path and
    // tag, 2,100 of filler and the closing blank; joined, the two lines would take 4,211, past the
    // 4,093 allowed. The note's line has 4,086 characters and fits, until a path of 24 characters
    // in place of 4 makes it 4,106.
    const MergeCase cases[] = {
        { "links and flags kept by tag in any case, the old mark where the source names no base",
            Header + Lines({ "$C:\\A one 2:5020/1 -h", "!C:\\B TWO 2:5020/2 ; their note" }),
            Lines({ "c:\\a  ONE", "c:\\b  TWO  jam", "c:\\n  NEW.AREA" }), {}, 0,
            origin + Header + Lines({ "$C:\\A ONE 2:5020/1 -h ", "!C:\\B TWO 2:5020/2 ; their note", "C:\\N NEW.AREA " }),
            "qn2areas: AREAS.BBS: Squish has no JAM: it reads the 1 JAM area with links (TWO) as *.MSG folders whose "
            "names start with \"!\", and a toss into one fails\n" },
        { "the source's base type decides the mark, and its change is named",
            origin + Header + Lines({ "C:\\A ONE 2:5020/1" }), Lines({ "c:\\a  ONE  squish" }), {}, 0,
            origin + Header + Lines({ "$C:\\A ONE 2:5020/1 " }), "",
            "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\n"
            "Areas whose base changed:\n  ONE: *.MSG to Squish\nDone!\n" },
        { "an area no longer listed is kept as a comment with its links, a passthru one as it stands; each is named",
            origin + Header + Lines({ "C:\\A ONE 1:2/3", "C:\\GONE GONE 2:5020/3", "#C:\\PT PT 1:2/3", "C:\\BARE BARE" }),
            Lines({ "c:\\a  ONE" }), {}, 0,
            origin + Header
                + Lines({ "C:\\A ONE 1:2/3 ", "#C:\\PT PT 1:2/3 ", ";dropped by qn2areas: C:\\GONE GONE 2:5020/3" }),
            "", "Kept the links of 1 area; 0 areas are new; 1 kept as a comment, 1 dropped.\n"
                "Areas no longer listed, kept as comments:\n  GONE (the old AREAS.BBS, line 6), with 2:5020/3\n"
                "Areas no longer listed, dropped:\n  BARE (the old AREAS.BBS, line 8)\nDone!\n" },
        { "an area kept as a comment comes back with its links",
            origin + Header + Lines({ "C:\\A ONE 1:2/3", ";dropped by qn2areas: C:\\B TWO 2:5020/2 -h" }),
            Lines({ "c:\\a  ONE", "c:\\b  TWO" }), {}, 0, origin + Header + Lines({ "C:\\A ONE 1:2/3 ", "C:\\B TWO 2:5020/2 -h " }),
            "", "Kept the links of 2 areas; 0 areas are new; 1 came back; 0 kept as comments, 0 dropped.\n"
                "Areas back from a comment, with the links they got back:\n  TWO: 2:5020/2 -h\nDone!\n" },
        { "a tag listed twice: its words merged, each once, and told",
            origin + Header + Lines({ "C:\\A ONE 1:2/3 -h", "C:\\A2 one 1:2/3 2:5020/9" }), Lines({ "c:\\a  ONE" }), {}, 0,
            origin + Header + Lines({ "C:\\A ONE 1:2/3 -h 2:5020/9 " }),
            "qn2areas: AREAS.BBS: area ONE is listed 2 times; their links and flags are merged\n" },
        { "the old list's order is kept, and a source in another told once",
            origin + Header + Lines({ "; top", "", "C:\\A ONE 1:2/3", "; above two", "C:\\B TWO 1:2/3" }),
            Lines({ "c:\\b  TWO", "c:\\a  ONE" }), {}, 0,
            origin + Header + Lines({ "; top", "", "C:\\A ONE 1:2/3 ", "; above two", "C:\\B TWO 1:2/3 " }), "",
            "Kept the links of 2 areas; 0 areas are new; 0 kept as comments, 0 dropped.\n"
            "The areas stay in the old list's order, which the source's differs from at 1 place (--source-order takes "
            "the source's)\nDone!\n" },
        { "with --source-order, comments travel with the area below them; those above every area stay under the header",
            origin + Header + Lines({ "; top", "", "C:\\A ONE 1:2/3", "; above two", "C:\\B TWO 1:2/3" }),
            Lines({ "c:\\b  TWO", "c:\\a  ONE" }), { "--source-order" }, 0,
            origin + Header + Lines({ "; top", "", "; above two", "C:\\B TWO 1:2/3 ", "C:\\A ONE 1:2/3 " }), "" },
        { "a new area follows the area before it in the source; one before them all goes first, under the top comments",
            origin + Header + Lines({ "; top", "C:\\A ONE 1:2/3", "; section two", "C:\\B TWO 1:2/3", "C:\\C THREE 1:2/3" }),
            Lines({ "c:\\z  FIRST", "c:\\a  ONE", "c:\\c  THREE", "c:\\n  NEW", "c:\\b  TWO" }), {}, 0,
            origin + Header + Lines({ "; top", "C:\\Z FIRST ", "C:\\A ONE 1:2/3 ", "; section two", "C:\\B TWO 1:2/3 ",
                                      "C:\\C THREE 1:2/3 ", "C:\\N NEW " }), "" },
        { "an area the source no longer lists, passthru, stays where it stood",
            origin + Header + Lines({ "C:\\A ONE 1:2/3", "#C:\\PT PT 1:2/3", "C:\\B TWO 1:2/3" }),
            Lines({ "c:\\a  ONE", "c:\\b  TWO" }), {}, 0,
            origin + Header + Lines({ "C:\\A ONE 1:2/3 ", "#C:\\PT PT 1:2/3 ", "C:\\B TWO 1:2/3 " }), "" },
        { "the comments above a dropped area stay where they stood among the others",
            origin + Header + Lines({ "C:\\A ONE 1:2/3", "; my section", "C:\\GONE GONE", "; the end" }),
            Lines({ "c:\\a  ONE" }), {}, 0, origin + Header + Lines({ "C:\\A ONE 1:2/3 ", "; my section", "; the end" }),
            "", "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 1 dropped.\n"
                "Areas no longer listed, dropped:\n  GONE (the old AREAS.BBS, line 7)\nDone!\n" },
        { "a changed path is told, and --keep-paths keeps the old one",
            origin + Header + Lines({ "C:\\OLD ONE 1:2/3" }), Lines({ "c:\\new  ONE" }), { "--keep-paths" }, 0,
            origin + Header + Lines({ "C:\\OLD ONE 1:2/3 " }), "" },
        { "a path that changes without --keep-paths is named",
            origin + Header + Lines({ "C:\\OLD ONE 1:2/3" }), Lines({ "c:\\new  ONE" }), {}, 0,
            origin + Header + Lines({ "C:\\NEW ONE 1:2/3 " }), "",
            "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\n"
            "Areas whose path changed (--keep-paths keeps the old list's):\n  ONE: C:\\OLD to C:\\NEW\nDone!\n" },
        { "the old origin line stays, and an LF list stays LF",
            "Old BBS ! Sysop\n;\n;           Quenmarel to AREAS.BBS convertor\n;\nC:\\A ONE 1:2/3\n", Lines({ "c:\\a  ONE" }),
            {}, 0, "Old BBS ! Sysop\n;\n;           Quenmarel to AREAS.BBS convertor\n;\nC:\\A ONE 1:2/3 \n", "" },
        { "a source that lists too few of the linked areas is refused",
            origin + Header + Lines({ "C:\\A A 1:2/3", "C:\\B B 1:2/3", "C:\\C C 1:2/3", "C:\\D D 1:2/3" }),
            Lines({ "c:\\a  A" }), {}, 1,
            origin + Header + Lines({ "C:\\A A 1:2/3", "C:\\B B 1:2/3", "C:\\C C 1:2/3", "C:\\D D 1:2/3" }),
            "qn2areas: QN.BBS lists 1 of the 4 areas that AREAS.BBS links; AREAS.BBS was left as it was (--force "
            "converts it anyway, keeping the others as comments)\n" },
        { "a merged line longer than a list may hold is written as two lines of the tag, which Squish reads as one area",
            origin + Header + Lines({ ("C:\\A ONE " + std::string(2100, 'x')).c_str(), ("C:\\A ONE " + std::string(2100, 'y')).c_str() }),
            Lines({ "c:\\a  ONE" }), {}, 0,
            origin + Header + Lines({ ("C:\\A ONE " + std::string(2100, 'x') + " ").c_str(), ("C:\\A ONE " + std::string(2100, 'y') + " ").c_str() }),
            "qn2areas: AREAS.BBS: area ONE is listed 2 times; their links and flags are merged\n"
            "qn2areas: AREAS.BBS: line 5: msged reads the end of the line of area ONE as an area with an empty tag: the "
            "line has 2,110 characters, more than 1,023 it reads whole\n"
            "qn2areas: AREAS.BBS: line 6: msged reads the end of the line of area ONE as an area with an empty tag: the "
            "line has 2,110 characters, more than 1,023 it reads whole\n" },
        { "a note that leaves no room on a line is refused, naming what to do",
            origin + Header + Lines({ ("C:\\A ONE 1:2/3 ;" + std::string(4070, 'n')).c_str() }),
            Lines({ ("c:\\" + std::string(21, 'a') + "  ONE").c_str() }), {}, 1,
            origin + Header + Lines({ ("C:\\A ONE 1:2/3 ;" + std::string(4070, 'n')).c_str() }),
            "qn2areas: AREAS.BBS: area ONE would take a line of 4,106 characters, and its note or its links leave no room "
            "on a line of the 4,093 a list may hold; AREAS.BBS was left as it was (shorten the note of ONE, or give its "
            "links lines of their own, and run again)\n" },
    };
    for (const MergeCase& c : cases) {
        std::vector<std::string> options = c.options;
        // rfind with position 0 asks whether the text starts so. The row whose list starts with
        // "Old BBS" is run without --origin, since it has to show that the old origin line stays;
        // the option would name another one. The row's own options follow the inserted pair.
        if (c.old.rfind("My BBS", 0) == 0 || c.old.rfind(Header, 0) == 0)
            options.insert(options.begin(), { "--origin", "My BBS ! Sysop" });
        Night n = KeepLinks(c.old, c.source, options);
        // EXPECT lets the remaining checks and rows run after a mismatch, and the row's name,
        // added to each message, tells which one failed.
        EXPECT_EQ(n.Status, c.status) << c.name << "\n" << n.Warnings;
        // For a refused run the row gives the old list here, so this also checks that a refusal
        // leaves AREAS.BBS as it was.
        EXPECT_EQ(n.List, c.list) << c.name;
        EXPECT_EQ(n.Warnings, c.warnings) << c.name;
        if (!c.summary.empty()) {
            EXPECT_EQ(n.Summary, c.summary) << c.name;
        }
    }
}

} // namespace

namespace {

// Runs one size of list twice, with the source in the old list's order and far from it, and
// measures how many bytes of the old list were read. It returns void because ASSERT_EQ leaves the
// function by a plain return; the caller then still goes on to its next size.
void ReadsTheOldListLittleMoreThanOnce(const int Areas)
{
    std::string old = Header, inOrder;
    // The source lines are kept apart so that both orders are built from the same lines, and the
    // two runs differ in nothing but order.
    std::vector<std::string> sourceLines;
    for (int i = 0; i < Areas; ++i) {
        std::string tag = "AREA." + std::to_string(i);
        // Every tag is listed once and has the same two links, so no lines are merged or split,
        // and the size of the new list can be worked out exactly below.
        old.append("C:\\MSG\\A").append(std::to_string(i)).append(" ").append(tag).append(" 2:5020/1 2:5020/2\r\n");
        sourceLines.push_back(std::string("c:\\msg\\a").append(std::to_string(i)).append("  ").append(tag).append("\r\n"));
    }
    for (const std::string& line : sourceLines)
        inOrder += line;
    // Every seventh area, from each start: far from the old list's order.
    std::string shuffled;
    // With 5,000 areas the first pass takes 0, 7, 14 and so on to 4,998, the next 1, 8, 15, and so
    // on. The seven passes take every area once; neighbours in the source stand seven lines apart
    // in the old list, and each new pass jumps back to its beginning.
    for (int start = 0; start < 7; ++start) {
        for (int i = start; i < Areas; i += 7)
            shuffled += sourceLines[static_cast<std::size_t>(i)];
    }
    for (const std::string* source : { &inOrder, &shuffled }) {
        Night n = KeepLinks(old, *source, { "--origin", "My BBS ! Sysop" });
        ASSERT_EQ(n.Status, 0) << n.Warnings;
        // The old list starts at the header, so the new one gains the origin line, 14 characters
        // and CR LF, which makes 16 bytes. Each merged area line also gains a blank at its end,
        // one byte per area: 5,000 areas add 5,016 bytes.
        EXPECT_EQ(n.List.size(), old.size() + 16 + static_cast<std::size_t>(Areas)) << "every area's line, with its links and a blank";
        // Three times the size stands for the one full read and the two more the merge may take. A
        // merge that searched the old list from its start for each area would pass this limit by
        // far, and the shuffled source is the one likely to bring that out.
        EXPECT_LT(Memory.OldListBytesRead, 3 * old.size()) << Areas << (source == &inOrder ? " in order" : " shuffled");
    }
}

// The old list is read once, and what the merge needs of it after that at
// most twice more, in whatever order the source lists its areas: a list
// of the size sysops have, held whole while it is read, and one of 60,000
// areas, past what is held, read back in a few bytes where they are out
// of order.
TEST(KeepLinks, ReadsTheOldListLittleMoreThanOnceInAnyOrder)
{
    for (int areas : { 5000, 60000 })
        ReadsTheOldListLittleMoreThanOnce(areas);
}

} // namespace

namespace {

// Random old lists and sources against the plain model of the merge.
TEST(KeepLinks, RandomListsMatchThePlainModel)
{
    // The seed is fixed and the numbers are reduced with a plain remainder, so every run makes the
    // same lists and a failing round comes back the same.
    std::mt19937 random(20261231);
    // Returning the pointer is fine although the list of choices is gone after the call: it points
    // at a string literal, which lives as long as the program. A choice written twice is drawn
    // twice as often.
    auto pick = [&](std::initializer_list<const char*> Of) { return *(Of.begin() + random() % Of.size()); };
    // Only six tags for up to eight old lines and five source areas, so that tags listed twice,
    // areas no longer listed and new areas all come up often.
    const char* tags[] = { "A", "b", "C", "d", "E", "F" };
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> old;
        // Zero lines is one of the draws, which gives an old list of nothing but its header.
        for (int n = static_cast<int>(random() % 9); n > 0; --n) {
            // One draw in five is a heading or an empty line, one in five an area kept as a
            // comment by an earlier merge, and the other three are area lines.
            switch (random() % 5) {
            case 0:
                old.emplace_back(pick({ "; a heading", "", "; another", ";" }));
                break;
            case 1:
                // These may name a tag that is also listed as an area, or that stands in another
                // such comment, with links, with a flag too, or with nothing to bring back.
                old.push_back(std::string(";dropped by qn2areas: C:\\OLD ").append(tags[random() % 6]).append(pick({ " 1:2/3", " 2:5020/1 -h", "" })));
                break;
            default: {
                std::string line = std::string(pick({ "", "$", "!", "#" }))
                                       .append("C:\\OLD\\")
                                       .append(std::to_string(random() % 3))
                                       .append(" ")
                                       .append(tags[random() % 6]);
                // Up to two words, with 1:2/3 among the choices twice, so that the same link often
                // stands twice on a line or on two lines of one tag.
                for (int w = static_cast<int>(random() % 3); w > 0; --w)
                    line.append(" ").append(pick({ "1:2/3", "2:5020/1", "-h", "-0", "1:2/3" }));
                line.append(pick({ "", "", " ; a note", " ;x" }));
                old.push_back(line);
            }
            }
        }
        // Each area drawn goes both into this table, for the model, and into the source text, for
        // the program. The two must stay in step, or the comparison would be between different
        // sources.
        std::vector<reference::SourceArea> areas;
        std::string source;
        for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            const char* tag = tags[random() % 6];
            std::string type = pick({ "", "", "jam", "squish" });
            areas.push_back({ std::string("c:\\p").append(tag), tag, type });
            // Without a type neither the separating blanks nor the word is added, so the line
            // names no base and the old mark has to decide.
            source.append("c:\\p").append(tag).append("  ").append(tag).append(type.empty() ? "" : "  ").append(type).append("\r\n");
        }
        std::string oldText = Header;
        for (const std::string& line : old)
            oldText.append(line).append("\r\n");
        // In the old list's order, and with --source-order in the source's.
        for (bool oldOrder : { true, false }) {
            // The model is given the old lines without the header and returns the whole new list,
            // origin line and header included, so nothing is put before its lines here.
            std::string want;
            for (const std::string& line : reference::MergeLinks(old, areas, "My BBS ! Sysop", oldOrder))
                want.append(line).append("\r\n");
            // A random source often lists too few of the linked areas, which a run without --force
            // refuses with status 1. The option has no part in what the model computes, but
            // without it many rounds would end before there was a list to compare.
            std::vector<std::string> options = { "--origin", "My BBS ! Sysop", "--force" };
            if (!oldOrder)
                options.emplace_back("--source-order");
            Night n = KeepLinks(oldText, source, options);
            // ASSERT ends the test at the first round that differs, and the message below carries
            // both inputs, enough to repeat the case by hand.
            ASSERT_EQ(n.Status, 0) << n.Warnings;
            ASSERT_EQ(n.List, want) << (oldOrder ? "old order" : "source order") << "\nold list:\n" << oldText << "source:\n"
                                    << source;
        }
    }
}

// Sources of 3,000 areas among 2,000 tags, many listed again, over an old
// list of a few: the table by tag that places a tag listed again after its
// last line starts small and grows twice, and every area stands where the
// plain model of the merge has it.
TEST(KeepLinks, ManyTagsListedAgainStandWhereTheModelHasThem)
{
    // 3,000 draws among 2,000 tags must repeat at least 1,000 times, whatever the seed.
    std::mt19937 random(20270103);
    for (int round = 0; round < 3; ++round) {
        // The generator is captured by reference, so each call moves it on and gives another tag;
        // a copy would start every call from the same state.
        auto tag = [&random] { return std::string("T").append(std::to_string(random() % 2000)); };
        std::vector<std::string> old;
        old.reserve(30);
        for (int n = 0; n < 30; ++n) {
            // Each old line has a path of its own, but its tag is drawn, so two of the 30 lines
            // may share one. Even lines have a link, odd ones a link and a flag.
            old.push_back(std::string("C:\\OLD\\").append(std::to_string(n)).append(" ").append(tag()).append(
                n % 2 == 0 ? " 1:2/3" : " 2:5020/1 -h"));
        }
        std::vector<reference::SourceArea> areas;
        std::string source;
        for (int n = 0; n < 3000; ++n) {
            // Drawn once and kept: the path, the tag and the model's entry must all name the same
            // area, and a second call would give another tag.
            std::string t = tag();
            areas.push_back({ std::string("c:\\p").append(t), t, "" });
            source.append("c:\\p").append(t).append("  ").append(t).append("\r\n");
        }
        std::string oldText = Header;
        for (const std::string& line : old)
            oldText.append(line).append("\r\n");
        std::string want;
        for (const std::string& line : reference::MergeLinks(old, areas, "My BBS ! Sysop", true))
            want.append(line).append("\r\n");
        // --force keeps the run from being refused when the draw leaves out too many of the old
        // list's tags.
        Night n = KeepLinks(oldText, source, { "--origin", "My BBS ! Sysop", "--force" });
        ASSERT_EQ(n.Status, 0) << n.Warnings;
        ASSERT_EQ(n.List, want);
    }
}

} // namespace


namespace {

// Random lists whose tags stand on several lines, with short links,
// points and flags: merged, every area links Squish's nodes as before.
TEST(KeepLinks, AMergeKeepsTheNodesSquishLinksEveryAreaTo)
{
    std::mt19937 rng(40);
    // The distribution includes both its ends, hence the size less one. It may draw differently in
    // another standard library, so seed 40 gives the same lists only where the library is the
    // same.
    auto pick = [&rng](std::initializer_list<const char*> Of) {
        return std::string(*(Of.begin() + std::uniform_int_distribution<std::size_t>(0, Of.size() - 1)(rng)));
    };
    for (int list = 0; list < 300; ++list) {
        // Adds the number of the list to every failure reported inside the loop.
        SCOPED_TRACE(list);
        // The old list has its origin line already, so the runs below need no --origin.
        std::string old = "My BBS ! Sysop\r\n" + Header, source;
        int tags = std::uniform_int_distribution<int>(1, 6)(rng);
        // The source lists every tag the old list can use, in the same paths, so no area is
        // dropped or turned into a comment, and the run isn't refused for listing too few.
        for (int t = 0; t < tags; ++t)
            source.append("c:\\a").append(std::to_string(t)).append("  T").append(std::to_string(t)).append("\r\n");
        int lines = std::uniform_int_distribution<int>(1, 14)(rng);
        for (int l = 0; l < lines; ++l) {
            // Lines take the tags in turn: with 3 tags and 7 lines, T0 stands on the lines
            // numbered 0, 3 and 6, apart from each other. With fewer lines than tags, the last
            // tags are new areas without links.
            std::string line = "C:\\A";
            line.append(std::to_string(l % tags)).append(" T").append(std::to_string(l % tags));
            int words = std::uniform_int_distribution<int>(0, 5)(rng);
            // A short word takes what it lacks from the words before it: 6 after 2:5020/1 is
            // 2:5020/6, but after 2:463/5 it is 2:463/6. A merge that took equal words for equal
            // links, or moved a word behind another, could so lose a node or link a wrong one.
            for (int w = 0; w < words; ++w)
                line.append(" ").append(pick({ "2:5020/1", "2:463/5", "6", "11", ".1", "463/7", "8.2", "1:2/3", "-h", "7" }));
            old.append(line).append("\r\n");
        }
        Night n = KeepLinks(old, source);
        ASSERT_EQ(n.Status, 0) << old << n.Warnings;
        // The nodes are compared and not the text, since a merge may drop or rewrite words as long
        // as each area still links the same nodes. Both lists are read by the same function, and
        // both are printed when they differ.
        EXPECT_EQ(SquishNodes(n.List), SquishNodes(old)) << old << "\n" << n.List;
    }
}

} // namespace
