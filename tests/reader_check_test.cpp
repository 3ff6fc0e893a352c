// The check of a list against its readers: random lists, fed in pieces of
// any size, give exactly the differences that each reader's model finds
// line by line, and nothing the models do not justify.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "arealist/reader_check.h"

namespace {

struct Told {
    std::uint64_t line;
    ReaderSet who;
    Misreading::Kind what;
    std::string read;
    bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* os)
{
    *os << "line " << t.line << " readers " << t.who << " kind " << static_cast<int>(t.what) << " read \"" << t.read << "\"";
}

struct Recorder final : ReaderTeller {
    std::vector<Told> told;
    bool Misread(std::uint64_t Line, ReaderSet Who, const MeantLine&, const Misreading& How, std::size_t) override
    {
        told.push_back({ Line, Who, How.What, std::string(How.Read) });
        return true;
    }
};

// What the models say of each line, read one after another, grouped by
// readers that read a line alike: the plain way, with no shortcut.
std::vector<Told> Expected(const std::vector<std::string>& Lines, ReaderSet Who, bool OriginFirst, ReaderNotes& Notes)
{
    std::vector<Told> told;
    ReaderState states[ReaderCount];
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        MeantLine meant = MeaningOf(Lines[i], OriginFirst && i == 0);
        Misreading how[ReaderCount];
        LineRead read[ReaderCount];
        for (int r = 0; r < ReaderCount; ++r) {
            if ((Who & ReaderBit(ReaderNumber(r))) == 0)
                continue;
            read[r] = ReadLine(ReaderNumber(r), states[r], Lines[i]);
            how[r] = Compare(ReaderNumber(r), meant, read[r]);
        }
        auto linked = [](std::string_view Words) {
            for (std::size_t at = 0; at < Words.size(); ++at) {
                if ((at == 0 || Words[at - 1] == ' ') && IsLinkWord(Words.substr(at)))
                    return true;
            }
            return false;
        };
        if (meant.Is == MeantLine::AreaLine && (Who & SquishEither) != 0 && meant.Area.Base == BaseKind::Jam
            && linked(meant.Area.Words))
            ++Notes.JamLinked;
        if (meant.Is == MeantLine::AreaLine && (Who & (SquishEither | ReaderBit(AreaReader::Msged))) != 0 && meant.PassthruWord)
            ++Notes.PassthruWords;
        if ((Who & ReaderBit(AreaReader::Squish)) != 0 && read[NumberOf(AreaReader::Squish)].CrWord && linked(read[NumberOf(AreaReader::Squish)].Area.Words))
            ++Notes.Junk;
        ReaderSet done = 0;
        for (int r = 0; r < ReaderCount; ++r) {
            ReaderSet bit = ReaderBit(ReaderNumber(r));
            if ((Who & bit) == 0 || (done & bit) != 0 || how[r].What == Misreading::None)
                continue;
            ReaderSet same = 0;
            for (int o = r; o < ReaderCount; ++o) {
                if ((Who & ReaderBit(ReaderNumber(o))) != 0 && how[o] == how[r])
                    same |= ReaderBit(ReaderNumber(o));
            }
            done |= same;
            told.push_back({ i + 1, same, how[r].What, std::string(how[r].Read) });
        }
    }
    return told;
}

// A line of a random list; a Clean one holds none of what makes a block
// other than clean (";", "#", tabs, "!" past a line's start, "-" or "/"
// after a blank), as most of what a run writes is: its lines are read
// the quick way.
std::string RandomLine(std::mt19937& rng, bool Clean)
{
    auto pick = [&rng](std::initializer_list<const char*> Of) {
        return std::string(*(Of.begin() + std::uniform_int_distribution<std::size_t>(0, Of.size() - 1)(rng)));
    };
    auto chance = [&rng](int Percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < Percent; };
    if (Clean) {
        std::string line = pick({ "", "", "!", "$" });
        line += pick({ "C:\\QN\\MSG\\A", "C:\\QN\\JAM\\LOCAL", "/bbs/qn/x", "12", "C:\\QN-X\\Y", "P", "%x" });
        if (chance(5))
            return line.append(pick({ "", " " }));
        line += pick({ " ", " ", "  " });
        line += pick({ "FIDO.GENERAL", "LOCAL", "NETMAIL", "R46.SYSOP", "" });
        int words = chance(50) ? 0 : std::uniform_int_distribution<int>(1, 4)(rng);
        if (chance(3))
            words = 80; // past what GoldED+ reads whole
        for (int i = 0; i < words; ++i)
            line.append(pick({ " ", " ", "  " })).append(pick({ "2:5020/1", "2:463/5", "6", ".1", "463/7", "junk" }));
        if (chance(70))
            line += " ";
        return line;
    }
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
    case 0:
        return pick({ "", " ", "   ", ";", "; a comment", "  ; Important! keep LOCAL first", ";dropped by qn2areas: C:\\X X 1:2/3",
            "% x", "-x y", "@x y" });
    case 1:
        return pick({ "P TAG 1:2/3", "PASSTHRU T2", "p low 1:2/3", "# C:\\B B 2:5020/2", "#$C:\\S S", "$ C:\\D D" });
    default:
        break;
    }
    std::string line = pick({ "", "", "", "!", "$", "#", "$#" });
    line += pick({ "C:\\QN\\MSG\\A", "C:\\QN\\JAM\\LOCAL", "C:\\QN\\SQUISH\\HOT!", "C:\\QN\\MSG\\A;B", "/bbs/qn/x", "12",
        "C:\\QN-X\\Y" });
    if (chance(5))
        return line.append(pick({ "", " " }));
    line += pick({ " ", " ", "\t", "  " });
    line += pick({ "FIDO.GENERAL", "LOCAL", "C.ECHO;X", "A!B", "NETMAIL", "R46.SYSOP" });
    int words = std::uniform_int_distribution<int>(0, 6)(rng);
    if (chance(3))
        words = 80; // past what GoldED+ reads whole
    if (chance(1))
        words = 260; // past msged
    for (int i = 0; i < words; ++i)
        line.append(" ").append(pick({ "2:5020/1", "2:463/5", "6", "11", ".1", "463/7", "-h", "-0", "/0", "-$", "#", "junk" }));
    if (chance(15))
        line += pick({ " ; ask Joe!", " ;note", ";x" });
    if (chance(60))
        line += " ";
    return line;
}

TEST(ReaderCheck, RandomListsGiveWhatTheModelsReadLineByLine)
{
    std::mt19937 rng(20270103);
    for (int list = 0; list < 800; ++list) {
        SCOPED_TRACE(list);
        // Every other list is clean past its header and origin line: the
        // pieces fed after them are read the quick way.
        bool clean = list % 2 == 1;
        bool origin = list % 3 == 0;
        std::vector<std::string> lines;
        if (origin)
            lines.push_back("My BBS ! Sysop");
        for (const char* h : { ";", ";           Quenmarel to AREAS.BBS convertor", ";" })
            lines.push_back(h);
        int count = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int i = 0; i < count; ++i)
            lines.push_back(RandomLine(rng, clean));
        bool crlf = list % 4 < 2;
        ReaderSet who = list % 5 == 0 ? ReaderBit(ReaderNumber(list % 4)) | ReaderBit(AreaReader::Golded) : AllReaders;
        std::string text;
        for (std::string& l : lines) {
            if (crlf)
                l += '\r';
            text.append(l).append("\n");
        }
        if (list % 7 == 0) {
            // A last line without a line end.
            text.pop_back();
        }
        ReaderNotes want;
        std::vector<Told> expected = Expected(lines, who, origin, want);
        Recorder got;
        auto check = std::make_unique<ReaderCheck>();
        StartCheck(*check, who, origin, got);
        // A clean list's first piece ends with its header; the pieces after
        // it may hold long lines whole.
        std::size_t headerEnd = 0;
        for (int i = 0; i < (origin ? 4 : 3); ++i)
            headerEnd = text.find('\n', headerEnd) + 1;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t n = std::uniform_int_distribution<std::size_t>(1, clean ? 2000 : 300)(rng);
            n = clean && at == 0 ? headerEnd : std::min(n, text.size() - at);
            ASSERT_TRUE(CheckWritten(*check, text.data() + at, n));
            at += n;
        }
        ASSERT_TRUE(EndCheck(*check));
        EXPECT_EQ(got.told, expected) << [&] {
            std::string missing;
            for (const Told& t : expected) {
                if (std::find(got.told.begin(), got.told.end(), t) == got.told.end())
                    missing += "not told: line " + std::to_string(t.line) + ": " + lines[t.line - 1] + "\n";
            }
            for (const Told& t : got.told) {
                if (std::find(expected.begin(), expected.end(), t) == expected.end())
                    missing += "told: line " + std::to_string(t.line) + ": " + lines[t.line - 1] + "\n";
            }
            return missing;
        }();
        EXPECT_EQ(check->Notes.JamLinked, want.JamLinked);
        EXPECT_EQ(check->Notes.PassthruWords, want.PassthruWords);
        EXPECT_EQ(check->Notes.Junk, want.Junk);
    }
}

// A flag after a blank ("/0", "-h") makes a piece of lines with links no
// longer clean wherever it stands among them, past the "/" of every link
// before it, at any place within sixteen bytes: its line is told as the
// models tell it.
TEST(ReaderCheck, AFlagAmongLinksIsSeenWhereverItStands)
{
    for (const char* flag : { " /0", " -h" }) {
        for (int at = 0; at < 40; ++at) {
            SCOPED_TRACE(std::string(flag) + " on line " + std::to_string(at));
            std::vector<std::string> lines = { ";", ";           Quenmarel to AREAS.BBS convertor", ";" };
            for (int i = 0; i < 40; ++i) {
                std::string line = "!C:\\QN\\JAM\\A" + std::string(static_cast<std::size_t>(i % 16), 'X') + " TAG"
                    + std::to_string(i) + " 2:5020/1 2:5020/2";
                lines.push_back(i == at ? line + flag + " " : line + " ");
            }
            std::string header, body;
            for (std::size_t i = 0; i < lines.size(); ++i)
                (i < 3 ? header : body).append(lines[i]).append("\r\n");
            ReaderNotes want;
            for (std::string& l : lines)
                l += '\r';
            std::vector<Told> expected = Expected(lines, AllReaders, false, want);
            Recorder got;
            auto check = std::make_unique<ReaderCheck>();
            StartCheck(*check, AllReaders, false, got);
            ASSERT_TRUE(CheckWritten(*check, header.data(), header.size()));
            ASSERT_TRUE(CheckWritten(*check, body.data(), body.size()));
            ASSERT_TRUE(EndCheck(*check));
            EXPECT_EQ(got.told, expected);
            if (flag[1] == '/') {
                EXPECT_FALSE(expected.empty()); // Squish reads "/0" on a JAM line as no link
            }
        }
    }
}

TEST(ReaderCheck, AListEveryReaderReadsAsMeantGivesNothing)
{
    const std::string list = "My BBS ! Sysop\r\n;\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\n"
                             "!C:\\QN\\JAM\\LOCAL LOCAL \r\n$C:\\QN\\SQUISH\\GEN FIDO.GENERAL 2:5020/1 2:5020/2 \r\n"
                             "C:\\QN\\MSG\\SYSOP SYSOP.CHAT 2:5020/1 -h ; Joe's\r\n#C:\\PASS\\FOO FOO.ECHO 2:5020/3 \r\n";
    Recorder got;
    auto check = std::make_unique<ReaderCheck>();
    StartCheck(*check, AllReaders, true, got);
    ASSERT_TRUE(CheckWritten(*check, list.data(), list.size()));
    ASSERT_TRUE(EndCheck(*check));
    EXPECT_TRUE(got.told.empty());
    EXPECT_EQ(check->Notes.JamLinked, 0u);
    EXPECT_EQ(check->Notes.Junk, 2u); // the two lines with links that end in a blank before CR LF
}

} // namespace
