// The merge of an old list's links into the new list, driven through its
// own interface: the old list's text from a string, its index made here
// line by line, the areas handed over as the conversion hands them, and
// the writer and the teller plain recorders.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arealist/link_merge.h"
#include "arealist/old_index.h"
#include "arealist/old_list.h"
#include "platform/growing_room.h"

namespace {

// The pieces, one after the other.
std::string Cat(std::initializer_list<std::string_view> Pieces)
{
    std::string text;
    for (std::string_view piece : Pieces)
        text.append(piece);
    return text;
}

// The old list, read by offset from a string.
class StringText final : public OldListText {
public:
    explicit StringText(std::string Text_)
        : Text(std::move(Text_))
    {
    }
    bool LineAt(std::uint32_t At, std::string_view& Line) override
    {
        std::size_t end = Text.find_first_of("\r\n", At);
        Line = std::string_view(Text).substr(At, end - At);
        return true;
    }
    bool TextAt(std::uint32_t At, std::size_t Size, std::string_view& Got) override
    {
        Got = std::string_view(Text).substr(At, Size);
        return true;
    }
    std::string Text;
};

// The new list, gathered; it fails from the FailAt'th write on (0: never).
class StringWriter final : public MergeWriter {
public:
    bool Write(const char* Data, std::size_t Size) override
    {
        if (++Writes >= FailAt && FailAt != 0)
            return false;
        Text.append(Data, Size);
        return true;
    }
    std::string Text;
    int FailAt = 0, Writes = 0;
};

// What the merge tells, a line each.
class Recorder final : public MergeTeller {
public:
    bool NewArea(std::string_view Tag, std::string_view Path) override { return Say("new ", Tag, " ", Path); }
    bool CameBack(std::string_view Tag, std::string_view Words) override { return Say("back ", Tag, " ", Words); }
    bool Merged(std::string_view Tag, ListCount Times, ListCount Apart) override
    {
        return Say("merged ", Tag, " ", std::to_string(Times), " ", std::to_string(Apart));
    }
    bool BaseChanges(std::string_view Tag, char From, char To) override
    {
        return Say("base ", Tag, " ", std::string(1, From == 0 ? '-' : From), std::string(1, To == 0 ? '-' : To));
    }
    bool PathChanges(std::string_view Tag, std::string_view Old, std::string_view New) override
    {
        return Say("path ", Tag, " ", Old, " ", New);
    }
    bool NoLongerListed(ListCount Line, const OldLine& Area, bool Kept) override
    {
        return Say(Kept ? "kept " : "dropped ", Area.Tag, " line ", std::to_string(Line));
    }
    std::vector<std::string> Said;

private:
    template <typename... Piece>
    bool Say(const Piece&... Pieces)
    {
        std::string line;
        (line.append(Pieces), ...);
        Said.push_back(line);
        return true;
    }
};

// An index of the old list's area lines, and of its comments, as the run
// makes one: each area with the comments right above it.
void IndexLines(const std::string& Text, OldIndex& Index)
{
    OldLineParser parser;
    std::size_t above = 0;
    std::uint32_t number = 0;
    for (std::size_t at = 0; at < Text.size();) {
        std::size_t end = Text.find("\r\n", at);
        std::string_view line = std::string_view(Text).substr(at, end - at);
        OldLine l = parser.Read(line);
        ++number;
        if (l.Kind == OldLineKind::Comment || l.Kind == OldLineKind::Blank) {
            ASSERT_TRUE(Index.AddComment(static_cast<std::uint32_t>(at)));
            ++above;
        } else if (l.Kind == OldLineKind::Area) {
            auto within = [&](std::string_view Part) { return static_cast<std::uint16_t>(Part.data() - line.data()); };
            std::uint8_t flags = (l.Words.empty() ? 0 : OldIndex::Linked) | (IsPassthru(l) ? OldIndex::Passthru : 0)
                | (l.Note.empty() ? 0 : OldIndex::Noted);
            OldArea area { static_cast<std::uint32_t>(at), number, FingerprintOf(l.Tag), within(l.Tag),
                static_cast<std::uint16_t>(l.Tag.size()), within(l.Words), static_cast<std::uint16_t>(l.Words.size()),
                l.Note.empty() ? std::uint16_t { 0 } : within(l.Note),
                static_cast<std::uint16_t>(Index.Count() == 0 ? 0 : above) };
            ASSERT_TRUE(Index.Add(area, l.Mark, flags));
            above = 0;
        }
        at = end + 2;
    }
    Index.Sort();
}

// An area as the conversion hands it over: path, tag and the mark of the
// base type its source line names, its line "PATH TAG ".
struct Given {
    char Mark;
    std::string Path, Tag;
};

struct MergeRun {
    bool Went = false; // every step returned true
    std::string List;
    std::vector<std::string> Said;
    MergeRefusal Refusal;
    KeptLinks Kept;
    int Writes = 0;
};

// Merges Old into the areas of Source, the old list's order kept where
// Ordered; the writer fails from its FailAt'th write on.
MergeRun Merge(const std::string& Old, const std::vector<Given>& Source, bool Ordered = true, MergeOptions Options = {},
    int FailAt = 0)
{
    static char out[4096], words[4 * OldLineCapacity], notes[OldLineCapacity], keptPath[OldLineCapacity];
    static char held[1 << 16];
    static HeldSpan spans[64];
    static std::uint32_t first[64], last[64], lastOfTag[128] = {};
    OrderRoom order { held, sizeof held, spans, first, last, 64, lastOfTag };
    GrowingRoom room;
    OldIndex index;
    EXPECT_TRUE(index.Start(room));
    IndexLines(Old, index);
    StringText text(Old);
    StringWriter writer;
    writer.FailAt = FailAt;
    Recorder teller;
    MergeRun run;
    {
        LinkMerge merge(text, index, writer, teller, Options,
            { out, sizeof out, words, sizeof words, notes, keptPath, Ordered && KeepsOldOrder ? &order : nullptr });
        run.Went = merge.TakeHeader(";\r\n", 3);
        for (std::size_t i = 0; run.Went && i < Source.size(); ++i) {
            const Given& g = Source[i];
            std::string line = (g.Mark != 0 ? std::string(1, g.Mark) : std::string()) + g.Path + " " + g.Tag + " ";
            ListArea area;
            area.Mark = g.Mark;
            area.Line = line;
            area.Path = std::string_view(line).substr(g.Mark != 0 ? 1 : 0, g.Path.size());
            area.Tag = std::string_view(line).substr(line.size() - 1 - g.Tag.size(), g.Tag.size());
            area.HasRest = true; // the source names each base type
            area.LineNumber = static_cast<ListCount>(i + 1);
            run.Went = merge.KeepArea(area);
        }
        run.Went = run.Went && merge.Decide(false) && merge.Finish();
        run.Refusal = merge.Refusal;
        run.Kept = merge.Kept;
    }
    run.List = writer.Text;
    run.Said = teller.Said;
    run.Writes = writer.Writes;
    return run;
}

using Said = std::vector<std::string>;

TEST(LinkMerge, GivesEachAreaItsOldWordsAndTellsWhatChanged)
{
    const std::string old = "$C:\\A ONE 1:2/3 -h ; my note\r\n"
                            "; above two\r\n"
                            "C:\\B TWO 2:5020/1\r\n"
                            "C:\\B2 two 2:5020/2\r\n"
                            "#C:\\PT PT 1:2/3\r\n"
                            "C:\\GONE GONE 1:2/4\r\n"
                            "C:\\BARE BARE\r\n";
    MergeRun run = Merge(old, { { '!', "C:\\A", "ONE" }, { 0, "C:\\NEWB", "TWO" }, { 0, "C:\\N", "NEW" } });
    ASSERT_TRUE(run.Went);
    // ONE keeps its links and note but takes the source's base; TWO's two
    // old lines merge, and the path is the source's; the passthru area
    // stays where it stood; GONE, linked, stays as a comment.
    EXPECT_EQ(run.List, ";\r\n"
                        "!C:\\A ONE 1:2/3 -h ; my note\r\n"
                        "; above two\r\n"
                        "C:\\NEWB TWO 2:5020/1 2:5020/2 \r\n"
                        "C:\\N NEW \r\n"
                        "#C:\\PT PT 1:2/3 \r\n"
                        ";dropped by qn2areas: C:\\GONE GONE 1:2/4\r\n");
    EXPECT_EQ(run.Said, (Said { "base ONE $!", "path TWO C:\\B C:\\NEWB", "merged TWO 2 0", "new NEW C:\\N",
                            "kept GONE line 6", "dropped BARE line 7" }));
    EXPECT_EQ(run.Kept.WithLinks, 2u);
    EXPECT_EQ(run.Kept.New, 1u);
    EXPECT_EQ(run.Kept.AsComments, 1u);
    EXPECT_EQ(run.Kept.Dropped, 1u);
}

// An area's old line, and the line the new list gets for it from the
// source's "C:\\A ONE": its words one blank apart with a blank after the
// last, passthru words left out, the source's path, tag and base, the
// note; whether the old line stood so already, or differs in a blank, a
// case, a mark or a path.
TEST(LinkMerge, WritesAnOldLinesAreaAsTheRulesSayWhateverItsForm)
{
    const struct {
        const char* Old;
        char Mark; // the source's base mark
        const char* Written;
        Said Told;
    } cases[] = {
        { "C:\\A ONE 1:2/3 1:2/4", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE 1:2/3 1:2/4 ", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE", 0, "C:\\A ONE ", {} },
        { "C:\\A ONE  ", 0, "C:\\A ONE ", {} },
        { "!C:\\A ONE 1:2/3", '!', "!C:\\A ONE 1:2/3 ", {} },
        { "!C:\\A ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", { "base ONE !-" } },
        { "C:\\A ONE 1:2/3", '$', "$C:\\A ONE 1:2/3 ", { "base ONE -$" } },
        { " C:\\A ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A  ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A\tONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A ONE  1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A ONE\t1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A ONE\t", 0, "C:\\A ONE ", {} },
        { "C:\\A ONE 1:2/3  1:2/4", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE 1:2/3\t1:2/4", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE 1:2/3 \t 1:2/4", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE 1:2/3 # 1:2/4", 0, "C:\\A ONE 1:2/3 1:2/4 ", {} },
        { "C:\\A ONE -0 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A ONE -h 1:2/3", 0, "C:\\A ONE -h 1:2/3 ", {} },
        { "C:\\A ONE 1:2/3 #1:2/4", 0, "C:\\A ONE 1:2/3 #1:2/4 ", {} },
        { "C:\\A ONE 2:5020/1.4 21:1/100", 0, "C:\\A ONE 2:5020/1.4 21:1/100 ", {} },
        { "C:\\A ONE 1:2/3 ; my note", 0, "C:\\A ONE 1:2/3 ; my note", {} },
        { "C:\\A ONE;my note", 0, "C:\\A ONE ;my note", {} },
        { "c:\\a ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\A one 1:2/3", 0, "C:\\A ONE 1:2/3 ", {} },
        { "C:\\AB ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", { "path ONE C:\\AB C:\\A" } },
        { "C:\\ ONE 1:2/3", 0, "C:\\A ONE 1:2/3 ", { "path ONE C:\\ C:\\A" } },
        { "C:\\A ONEX 1:2/3", 0, "C:\\A ONE \r\n;dropped by qn2areas: C:\\A ONEX 1:2/3",
            { "new ONE C:\\A", "kept ONEX line 1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Old);
        MergeRun run = Merge(std::string(c.Old) + "\r\n", { { c.Mark, "C:\\A", "ONE" } });
        ASSERT_TRUE(run.Went);
        EXPECT_EQ(run.List, std::string(";\r\n") + c.Written + "\r\n");
        EXPECT_EQ(run.Said, c.Told);
    }
}

// Paths and tags of every length up to forty, the old line's differing
// from the source's in one character at each place in turn: a path by a
// letter, told as changed, and a tag by the case of a letter; each is
// written as the source gives it.
TEST(LinkMerge, SeesAPathOrTagThatDiffersAnywhere)
{
    for (std::size_t size = 4; size <= 40; ++size) {
        const std::string path = Cat({ "C:\\", std::string(size - 3, 'A') }), tag(size, 'T');
        // Each old line, and what the merge tells of it.
        std::vector<std::pair<std::string, Said>> olds;
        olds.reserve(2 * size);
        for (std::size_t at = 3; at < size; ++at) {
            std::string oldPath = path;
            oldPath[at] = 'B';
            olds.push_back({ Cat({ oldPath, " ", tag }), { Cat({ "path ", tag, " ", oldPath, " ", path }) } });
        }
        for (std::size_t at = 0; at < size; ++at) {
            std::string oldTag = tag;
            oldTag[at] = 't';
            olds.push_back({ Cat({ path, " ", oldTag }), {} });
        }
        for (const auto& [old, told] : olds) {
            SCOPED_TRACE(old);
            MergeRun run = Merge(Cat({ old, " 1:2/3\r\n" }), { { 0, path.c_str(), tag.c_str() } });
            ASSERT_TRUE(run.Went);
            EXPECT_EQ(run.List, Cat({ ";\r\n", path, " ", tag, " 1:2/3 \r\n" }));
            EXPECT_EQ(run.Said, told);
        }
    }
}

// Runs of two to seven links, the first two of four lengths each, with
// two blanks, a tab or a flag at each place in turn: the links come out
// one blank apart, the flag where it stood.
TEST(LinkMerge, WritesLinksOneBlankApartWhereverTheyStoodOtherwise)
{
    for (std::string first : { "1:2/3", "1:2/33", "1:2/333", "1:2/3333" }) {
        for (std::string second : { "1:2/4", "1:2/44", "1:2/444", "1:2/4444" }) {
            std::string links = Cat({ first, " ", second });
            for (char node = '5'; node <= '9'; links.append(" 1:2/").push_back(node++)) {
                for (std::size_t at = links.find(' '); at != std::string::npos; at = links.find(' ', at + 1)) {
                    for (std::string other : { "  ", "\t", " -h " }) {
                        std::string old = Cat({ links.substr(0, at), other, links.substr(at + 1) });
                        SCOPED_TRACE(old);
                        MergeRun run = Merge(Cat({ "C:\\A ONE ", old, "\r\n" }), { { 0, "C:\\A", "ONE" } });
                        ASSERT_TRUE(run.Went);
                        EXPECT_EQ(run.List, Cat({ ";\r\nC:\\A ONE ", other == " -h " ? old : links, " \r\n" }));
                    }
                }
            }
        }
    }
}

TEST(LinkMerge, KeepsTheOldOrderOrTakesTheSources)
{
    const std::string old = "C:\\A ONE 1:2/3\r\n; above two\r\nC:\\B TWO 1:2/4\r\n";
    const std::vector<Given> source = { { 0, "C:\\B", "TWO" }, { 0, "C:\\A", "ONE" } };
    MergeRun ordered = Merge(old, source);
    ASSERT_TRUE(ordered.Went);
    if (KeepsOldOrder) {
        EXPECT_EQ(ordered.List, ";\r\nC:\\A ONE 1:2/3 \r\n; above two\r\nC:\\B TWO 1:2/4 \r\n");
        EXPECT_EQ(ordered.Kept.OutOfOrder, 1u);
    }
    // In the source's order, a comment travels with the area below it.
    MergeRun sources = Merge(old, source, false);
    ASSERT_TRUE(sources.Went);
    EXPECT_EQ(sources.List, ";\r\n; above two\r\nC:\\B TWO 1:2/4 \r\nC:\\A ONE 1:2/3 \r\n");
}

TEST(LinkMerge, RefusesASourceThatDropsMostOfTheLinkedAreas)
{
    std::string old;
    for (const char* tag : { "A", "B", "C", "D", "E" })
        old += std::string("C:\\") + tag + " " + tag + " 1:2/3\r\n";
    MergeRun run = Merge(old, { { 0, "C:\\A", "A" } });
    EXPECT_FALSE(run.Went);
    EXPECT_EQ(run.Refusal.Why, MergeRefusal::SourceCut);
    EXPECT_EQ(run.Refusal.Listed, 1u);
    EXPECT_EQ(run.Refusal.Linked, 5u);
    // Forced, the others are kept as comments.
    MergeOptions force;
    force.Force = true;
    MergeRun forced = Merge(old, { { 0, "C:\\A", "A" } }, true, force);
    EXPECT_TRUE(forced.Went);
    EXPECT_EQ(forced.Refusal.Why, MergeRefusal::None);
    EXPECT_EQ(forced.Kept.AsComments, 4u);
}

// A write that fails ends the merge there: no step after it goes on as if
// it had been written, and no refusal is made of it.
TEST(LinkMerge, AFailedWriteEndsTheMerge)
{
    std::string old;
    std::vector<Given> source;
    for (int i = 0; i < 1000; ++i) {
        std::string tag = "AREA." + std::to_string(i);
        old += "C:\\MSG\\" + std::to_string(i) + " " + tag + " 1:2/" + std::to_string(i) + "\r\n";
        source.push_back({ 0, "C:\\MSG\\" + std::to_string(i), tag });
    }
    MergeRun whole = Merge(old, source);
    ASSERT_TRUE(whole.Went);
    ASSERT_GT(whole.Writes, 5);
    for (int failAt : { 1, 2, 5 }) {
        MergeRun run = Merge(old, source, true, {}, failAt);
        EXPECT_FALSE(run.Went) << failAt;
        EXPECT_EQ(run.Refusal.Why, MergeRefusal::None) << failAt;
        EXPECT_LT(run.List.size(), whole.List.size()) << failAt;
        EXPECT_EQ(whole.List.substr(0, run.List.size()), run.List) << failAt;
    }
}

} // namespace
