// End-to-end: regenerating a list that a tosser reads, without losing
// what the sysop added to it (--keep-links), the refusal to lose it
// unseen, and --backup.

#include "e2e_support.h"

#include "support/squish_nodes.h"

namespace {

const std::string HeaderLf = ";\n;           Quenmarel to AREAS.BBS convertor\n;\n";

const std::string Linked =
    "Harbour Lights BBS ! Joe Sysop\r\n"
    "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 2:5020/1 2:5020/2\r\n"
    "C:\\QN\\MSG\\SYSOP SYSOP.CHAT 2:5020/1 -h\r\n"
    "#C:\\PASSTHRU\\FOO FOO.ECHO 2:5020/3 2:5020/4\r\n"
    ";C:\\QN\\MSG\\OLD OLD.ECHO 2:5020/5\r\n"
    "C:\\QN\\MSG\\GONE GONE.ECHO 2:5020/9\r\n";

// Keeps two areas, adds one and drops one.
const std::string Source =
    "c:\\qn\\squish\\fidogen  FIDO.GENERAL  squish\r\n"
    "c:\\qn\\msg\\sysop  SYSOP.CHAT  msg\r\n"
    "c:\\qn\\jam\\new  NEW.ECHO  jam\r\n";

const std::string Regenerated =
    "Harbour Lights BBS ! Joe Sysop\r\n" + Header
    + "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 2:5020/1 2:5020/2 \r\n"
      "C:\\QN\\MSG\\SYSOP SYSOP.CHAT 2:5020/1 -h \r\n"
      "!C:\\QN\\JAM\\NEW NEW.ECHO \r\n"
      "#C:\\PASSTHRU\\FOO FOO.ECHO 2:5020/3 2:5020/4 \r\n"
      ";C:\\QN\\MSG\\OLD OLD.ECHO 2:5020/5\r\n"
      ";dropped by qn2areas: C:\\QN\\MSG\\GONE GONE.ECHO 2:5020/9\r\n";

const std::string KeptAsComment = "Areas no longer listed, kept as comments:\r\n"
                                  "  GONE.ECHO (the old AREAS.BBS, line 6), with 2:5020/9\r\n";

TEST_F(Run, KeepLinksRegeneratesATosserList)
{
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "AREAS.BBS", Linked);
    RunResult r = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 2 areas; 1 area is new; 1 kept as a comment, 0 dropped.\r\nNew areas, to link:\r\n"
                            "  NEW.ECHO\r\n" + KeptAsComment + Done);
    ExpectStderr(r, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Regenerated);
    // A second run finds everything in place: nothing more is dropped.
    r = Convert({ "QN.BBS", "--keep-links", "-q" });
    EXPECT_EQ(r.Stdout, "");
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Regenerated);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, KeepLinksWithoutAnOldListIsAPlainConversion)
{
    WriteFile(Dir / "QN.BBS", Source);
    RunResult r = Convert({ "--keep-links", "QN.BBS" });
    ExpectSuccess(r, OriginTaken("AREAS.BBS", "NEW.ECHO", false, 6));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"),
        Header + "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL \r\nC:\\QN\\MSG\\SYSOP SYSOP.CHAT \r\n!C:\\QN\\JAM\\NEW NEW.ECHO \r\n");
}

TEST_F(Run, KeepLinksReadsTheOldListAsTossersDo)
{
    struct KeepCase {
        const char* name;
        std::string oldList;
        std::string source;
        std::vector<std::string> options;
        std::string list;     // the new list
        std::string warnings; // on standard error
    };
    const KeepCase cases[] = {
        { "tags match in any case", "C:\\A Fido.Gen 1:2/3\r\n", "c:\\a  FIDO.GEN\r\n", {},
            Header + "C:\\A FIDO.GEN 1:2/3 \r\n", "" },
        { "LF line ends, tabs: LF line ends again", "C:\\A\tA\t1:2/3\t-h\nC:\\B B 1:2/4\n", "a  A\r\nb  B\r\n", {},
            HeaderLf + "A A 1:2/3 -h \nB B 1:2/4 \n", "" },
        { "--crlf writes CR LF whatever the old list had", "C:\\A A 1:2/3\nC:\\B B 1:2/4", "a  A\r\nb  B\r\n",
            { "--crlf" }, Header + "A A 1:2/3 \r\nB B 1:2/4 \r\n", "" },
        { "one CR LF keeps CR LF", "C:\\A A 1:2/3\r\nC:\\B B 1:2/4\n", "a  A\r\nb  B\r\n", {},
            Header + "A A 1:2/3 \r\nB B 1:2/4 \r\n", "" },
        { "--lf writes LF, the origin line and comments too", "My BBS ! Sysop\r\n; mine\r\nC:\\A A 1:2/3\r\n#P P\r\n",
            "a  A\r\n", { "--lf" }, "My BBS ! Sysop\n" + HeaderLf + "; mine\nA A 1:2/3 \n#P P \n", "" },
        { "CR line ends", "C:\\A A 1:2/3\rC:\\B B 1:2/4\r", "a  A\r\nb  B\r\n", {},
            Header + "A A 1:2/3 \r\nB B 1:2/4 \r\n", "" },
        { "a note after the links is kept as it stands", "C:\\A A 1:2/3 ; was 1:2/9\r\n", "a  A\r\n", {},
            Header + "A A 1:2/3 ; was 1:2/9\r\n", "" },
        { "no origin line", "C:\\A A 1:2/3\r\n", "a  A\r\n", {}, Header + "A A 1:2/3 \r\n", "" },
        { "--origin wins over the old one", "Old BBS ! Old Sysop\r\nC:\\A A 1:2/3\r\n", "a  A\r\n",
            { "--origin", "New BBS ! Sysop" }, "New BBS ! Sysop\r\n" + Header + "A A 1:2/3 \r\n", "" },
        { "a tag listed twice: its links merged", "C:\\A A 1:2/3 1:2/4\r\nC:\\A2 A 1:2/4 1:2/5 -h\r\n", "a  A\r\n", {},
            Header + "A A 1:2/3 1:2/4 1:2/5 -h \r\n",
            "qn2areas: AREAS.BBS: area A is listed 2 times; their links and flags are merged\r\n" },
        { "the base mark kept where the source names no base type", "$C:\\A A 1:2/3\r\n!C:\\B B\r\n",
            "a  A\r\nb  B  @JAM once\r\n", {}, Header + "$A A 1:2/3 \r\n!B B \r\n", OriginTaken("AREAS.BBS", "B", false, 5) },
        { "a base type in the source decides the mark, with a word",
            "$C:\\A A 1:2/3\r\n!C:\\B B\r\n$C:\\C C\r\n", "a  A  jam\r\nb  B  msg 100\r\nc  C  squish\r\n", {},
            Header + "!A A 1:2/3 \r\nB B \r\n$C C \r\n",
            OriginTaken("AREAS.BBS", "A") + JamForSquish("AREAS.BBS", "A")
                + "qn2areas: base changed: A: Squish to JAM\r\nqn2areas: base changed: B: JAM to *.MSG\r\n" },
        { "a base that moves from Squish to *.MSG, told also with -q", "$C:\\QN\\GEN FIDO.GENERAL 2:5020/1\r\n",
            "c:\\qn\\gen FIDO.GENERAL msg 1\r\n", { "-q" }, Header + "C:\\QN\\GEN FIDO.GENERAL 2:5020/1 \r\n",
            "qn2areas: base changed: FIDO.GENERAL: Squish to *.MSG\r\n" },
        { "a passthru area the source lists: its passthru words go",
            "#C:\\P P 1:2/3 -0\r\nC:\\Q Q 1:2/4 #\r\n", "p  P\r\nq  Q\r\n", {}, Header + "P P 1:2/3 \r\nQ Q 1:2/4 \r\n",
            PassthruWords("AREAS.BBS", 1, "P") },
        { "passthru areas stay where they stood, a comment at the top stays there, one above an area goes with it",
            "; my list\r\n#C:\\P2 P2 1:2/3\r\nC:\\A A\r\n; note\r\nC:\\P1 P1 -0 1:2/4\r\n", "a  A\r\n", {},
            Header
                + (RunsUnderDos() ? "; my list\r\nA A \r\n#C:\\P2 P2 1:2/3 \r\n; note\r\nC:\\P1 P1 -0 1:2/4 \r\n" // the source's order
                                  : "; my list\r\n#C:\\P2 P2 1:2/3 \r\nA A \r\n; note\r\nC:\\P1 P1 -0 1:2/4 \r\n"),
            "" },
        { "passthru in the forms P TAG and PASSTHRU TAG, kept, or taken by an area of their tag",
            "P ONE.ECHO 1:2/3\r\npassthru TWO.ECHO 1:2/4\r\nP THREE 1:2/5\r\n", "c:\\three  THREE  msg\r\n", {},
            Header
                + (RunsUnderDos() ? "C:\\THREE THREE 1:2/5 \r\nP ONE.ECHO 1:2/3 \r\npassthru TWO.ECHO 1:2/4 \r\n"
                                  : "P ONE.ECHO 1:2/3 \r\npassthru TWO.ECHO 1:2/4 \r\nC:\\THREE THREE 1:2/5 \r\n"),
            PassthruWords("AREAS.BBS", 2, "ONE.ECHO") },
        { "an area dropped without links", "C:\\A A\r\nC:\\B B\r\n", "a  A\r\n", {}, Header + "A A \r\n",
            "qn2areas: no longer listed, dropped: B (the old AREAS.BBS, line 2)\r\n" },
        { "an area --exclude leaves out is named as its doing", "C:\\N NETMAIL 2:5020/1\r\nC:\\A A 1:2/3\r\n",
            "c:\\n  NETMAIL\r\nc:\\a  A\r\n", { "--exclude", "netmail" },
            Header + "C:\\A A 1:2/3 \r\n;dropped by qn2areas: C:\\N NETMAIL 2:5020/1\r\n",
            "qn2areas: no longer listed, kept as a comment: NETMAIL (the old AREAS.BBS, line 1), left out by --exclude, "
            "with 2:5020/1\r\n" },
        { "a line without a tag is told as tagless, not as no longer listed", "C:\\A A 1:2/3\r\nC:\\ONLY \r\n",
            "a  A\r\nc:\\only\r\n", {}, Header + "A A 1:2/3 \r\nC:\\ONLY \r\n",
            "qn2areas: QN.BBS: line 2: C:\\ONLY has no area tag\r\n" + TaglessRead("AREAS.BBS", 5, "C:\\ONLY") },
        { "an area dropped with a note alone: kept as a comment", "C:\\A A\r\nC:\\B B ; ask Joe\r\n", "a  A\r\n", {},
            Header + "A A \r\n;dropped by qn2areas: C:\\B B ; ask Joe\r\n",
            "qn2areas: no longer listed, kept as a comment: B (the old AREAS.BBS, line 2), with its note\r\n" },
        { "our own header is written anew", Header + "C:\\A A 1:2/3\r\n", "a  A\r\n", {},
            Header + "A A 1:2/3 \r\n", "" },
        { "our header, edited by hand, is still ours: written anew, not twice",
            ";  \r\n;   quenmarel to AREAS.BBS Convertor (do not edit)\r\n; \r\nC:\\A A 1:2/3\r\n", "a  A\r\n", {},
            Header + "A A 1:2/3 \r\n", "" },
        { "the line of an area whose path starts with \";\" is written once, not kept as a comment too, and is no area to link",
            ";ODD ODD \r\nC:\\A A 1:2/3\r\n", ";odd  ODD\r\na  A\r\n", {}, Header + ";ODD ODD \r\nA A 1:2/3 \r\n",
            "qn2areas: QN.BBS: line 1: the path ;ODD starts with \";\", so every reader skips area ODD as a comment\r\n" },
        { "so too with the mark of a Squish base, and a line of a path alone written again",
            "$;ODD ODD \r\nC:\\A A 1:2/3\r\n#PATH \r\n", ";odd  ODD  squish\r\na  A\r\n#path\r\n", {},
            Header + "$;ODD ODD \r\nA A 1:2/3 \r\n#PATH \r\n",
            "qn2areas: QN.BBS: line 3: #PATH has no area tag\r\nqn2areas: AREAS.BBS: line 4: area ODD is lost to GoldED+ "
            "and Squish, which cut the line at the \";\" in its path or tag\r\nqn2areas: AREAS.BBS: line 6: Squish lists "
            "path PATH as an area with an empty tag (Squish on Linux: a CR, left of CR LF)\r\n" },
        { "a line without a tag that has a note is kept as a comment, and said so", "C:\\A A\r\nC:\\ONLYPATH ; remember this\r\n",
            "a  A\r\n", {}, Header + "A A \r\n;dropped by qn2areas: C:\\ONLYPATH ; remember this\r\n",
            "qn2areas: no longer listed, kept as a comment: C:\\ONLYPATH (the old AREAS.BBS, line 2), which has no area tag, "
            "with its note\r\n" },
        { "a UTF-8 byte order mark before the old list is read past", "\xEF\xBB\xBF" + Header + "C:\\A A 1:2/3\r\n",
            "a  A\r\n", {}, Header + "A A 1:2/3 \r\n", "" },
        { "a kept line ends in a blank, so that Squish finds no CR on its last word",
            "C:\\A A 1:2/1\r\n#C:\\P P 1:2/3 -$\nP BAR.ECHO 1:2/4 ; ask\r\n", "a  A\r\n", {},
            Header + "A A 1:2/1 \r\n#C:\\P P 1:2/3 -$ \r\nP BAR.ECHO 1:2/4 ; ask\r\n",
            PassthruWords("AREAS.BBS", 1, "BAR.ECHO") },
        { "msged skips an indented comment with a \"!\", then takes the JAM area after it for its origin line",
            "   ; do not edit!\r\n!C:\\A A 1:2/1\r\n", "a  A\r\n", {}, Header + "   ; do not edit!\r\n!A A 1:2/1 \r\n",
            OriginTaken("AREAS.BBS", "A", false, 5) + JamForSquish("AREAS.BBS", "A") },
        { "a note with a \"!\" on the first area: msged loses it, GoldED+ and Squish cut the note first",
            "C:\\A A 1:2/1 ; ask Joe!\r\n", "a  A\r\n", {}, Header + "A A 1:2/1 ; ask Joe!\r\n",
            OriginTaken("AREAS.BBS", "A", false) },
        { "a first area whose path holds a \"!\" is lost by every reader", "", "c:\\qn\\msg\\hot!news  HOT\r\n", {},
            Header + "C:\\QN\\MSG\\HOT!NEWS HOT \r\n",
            "qn2areas: AREAS.BBS: line 4: area HOT is lost to GoldED+, msged and Squish, which take its line for the origin "
            "line; --origin gives the list an origin line of its own\r\nqn2areas: new area, to link: HOT\r\n" },
        { "a section heading and the blank line after it travel with the section",
            "C:\\A A 1:2/1\r\n\r\n; ==== Backbone ====\r\n\r\nC:\\B B 1:2/2\r\nC:\\C C 1:2/3\r\n",
            "a  A\r\nb  B\r\nc  C\r\n", {},
            Header + "A A 1:2/1 \r\n\r\n; ==== Backbone ====\r\n\r\nB B 1:2/2 \r\nC C 1:2/3 \r\n", "" },
        { "the sysop's own \";\" lines at the top stay; only this program's three are written anew",
            "; Fido areas\r\n;\r\n; linked by hand\r\nC:\\A A 1:2/1\r\n", "a  A\r\n", {},
            Header + "; Fido areas\r\n;\r\n; linked by hand\r\nA A 1:2/1 \r\n", "" },
        { "this program's header, and the sysop's lines under it", Header + ";\r\n; mine\r\nC:\\A A 1:2/1\r\n",
            "a  A\r\n", {}, Header + ";\r\n; mine\r\nA A 1:2/1 \r\n", "" },
        { "--keep-paths gives an area that was passthru the source's path, not its passthru folder",
            "# C:\\PASS\\E E.ECHO 2:5020/1\r\n", "c:\\qn\\msg\\e  E.ECHO\r\n", { "--keep-paths" },
            Header + "C:\\QN\\MSG\\E E.ECHO 2:5020/1 \r\n",
            "qn2areas: AREAS.BBS: area E.ECHO was passthru, in C:\\PASS\\E; the BBS holds it now, so --keep-paths gives it "
            "the source's path\r\n" },
        { "a blank line first: Squish on Linux reads its CR as a line and reads every area, msged and Squish on DOS "
          "take the JAM area after it for the origin line",
            "\r\n!C:\\A A 1:2/1\r\n", "a  A\r\n", {}, Header + "\r\n!A A 1:2/1 \r\n",
            "qn2areas: AREAS.BBS: line 5: area A is lost to msged and Squish on DOS, which take its line for the origin "
            "line; --origin gives the list an origin line of its own\r\n" + JamForSquish("AREAS.BBS", "A") },
        { "a lone # word before the path marks it, as Squish reads it", "# C:\\B B 2:5020/2\r\n", "b  B\r\n", {},
            Header + "B B 2:5020/2 \r\n", "" },
        { "LF line ends, and a CR after the Ctrl-Z that ends the list", "C:\\A A 1:2/3\n\x1a\r\n", "a  A\r\n", {},
            HeaderLf + "A A 1:2/3 \n", "" },
        { "an area further down whose path holds a ! is an area, links and all",
            "C:\\A A 2:5020/1\r\nC:\\MSG\\HI!THERE HI 2:5020/7\r\n", "a  A\r\nc:\\msg\\hi!there  HI\r\n", {},
            Header + "A A 2:5020/1 \r\nC:\\MSG\\HI!THERE HI 2:5020/7 \r\n",
            OriginTaken("AREAS.BBS", "HI", false, 5) },
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        WriteFile(Dir / "AREAS.BBS", c.oldList);
        std::vector<std::string> args = c.options;
        args.push_back("--keep-links");
        args.push_back("QN.BBS");
        if (RunsUnderDos() && !c.options.empty() && c.options[0] == "--origin")
            continue; // an origin line with spaces
        // Quiet, so that what to act on comes on standard error with the
        // warnings, one line each.
        if (std::find(args.begin(), args.end(), "-q") == args.end())
            args.insert(args.begin(), "-q");
        RunResult r = Convert(args);
        // Most of these sources give short paths where the old lists have
        // long ones: the words of a path that changes are tested on their
        // own, below, and left out here.
        std::string told;
        for (std::size_t at = 0, end; at < r.Stderr.size(); at = end) {
            end = std::min(r.Stderr.find('\n', at), r.Stderr.size() - 1) + 1;
            std::string line = r.Stderr.substr(at, end - at);
            if (line.rfind("qn2areas: path changed", 0) != 0)
                told += line;
        }
        r.Stderr = told;
        ExpectStderr(r, c.warnings);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.list);
    }
}

TEST_F(Run, WhatTheSysopAddedIsNeverDroppedUnseen)
{
    WriteFile(Dir / "QN.BBS", Source);
    struct RefusalCase {
        const char* name;
        std::string oldList;
        std::vector<std::string> options;
        std::string message; // empty: converted
    };
    const std::string Links = "AREAS.BBS links 1 area to other nodes, which converting would drop; use --keep-links "
                              "to keep them, or --drop-links to drop them";
    const std::string Origin = "AREAS.BBS begins with an origin line, which converting would drop; use --keep-links "
                               "to keep it, --origin to give one, or --drop-links to drop it";
    const RefusalCase cases[] = {
        { "links", "C:\\A A 1:2/3\r\nC:\\B B\r\n", {}, Links },
        { "an origin line", "My BBS ! Sysop\r\nC:\\A A\r\n", {}, Origin },
        { "an origin line, and --origin", "My BBS ! Sysop\r\nC:\\A A\r\n", { "--origin=MyBBS!Sysop" }, "" },
        { "a plain list of this program's", Header + "C:\\A A \r\n", {}, "" },
        { "--force does not drop them", "C:\\A A 1:2/3\r\n", { "--force" }, Links },
        { "--drop-links drops them", "C:\\A A 1:2/3\r\n", { "--drop-links" }, "" },
        { "and the origin line", "My BBS ! Sysop\r\nC:\\A A\r\n", { "--drop-links" }, "" },
        // Long lines are looked at sixteen characters a step: a link in the
        // first step, in a later one, and in the last, which overlaps.
        { "a link in the first sixteen", "C:\\AB FIDO 1:2/3\r\n", {}, Links },
        { "a link past them", "C:\\QN\\MSG\\FIDOGEN FIDO.GENERAL 1:2/3\r\n", {}, Links },
        { "a link in the last, overlapping step", "C:\\AAAAAAAAAAAAAAA B c\r\n", {}, Links },
        { "two long words are no link", Header + "  C:\\QN\\MSG\\FIDOGEN   FIDO.GENERAL   \r\n", {}, "" },
        { "a long origin line", Header + "C:\\QN\\MSG\\GENERAL!SYSOP FIDO.GENERAL\r\n", {}, Origin },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "AREAS.BBS", c.oldList);
        std::vector<std::string> args = c.options;
        args.push_back("QN.BBS");
        RunResult r = Convert(args);
        if (c.message.empty()) {
            EXPECT_EQ(r.Status, 0);
            EXPECT_NE(ReadFile(Dir / "AREAS.BBS"), c.oldList);
        } else {
            ExpectRefusedAndUntouched(r, c.message, Dir / "AREAS.BBS", c.oldList, Dir, { "AREAS.BBS", "QN.BBS" });
        }
    }
}

// The refusal is all that is said: the source's own warnings would come
// later, and do not come at all, however large the source.
TEST_F(Run, TheRefusalComesBeforeAnyWarning)
{
    for (std::size_t areas : { std::size_t { 1 }, std::size_t { 60000 } }) {
        SCOPED_TRACE(areas);
        std::string source = "c:\\notag\r\n" + std::string(300, 'x') + "\r\n";
        for (std::size_t i = 0; i < areas; ++i)
            source.append("c:\\a").append(std::to_string(i)).append("  A").append(std::to_string(i)).append("\r\n");
        WriteFile(Dir / "QN.BBS", source);
        WriteFile(Dir / "AREAS.BBS", "C:\\A A 1:2/3\r\n");
        ExpectRefusedAndUntouched(Convert({ "QN.BBS" }),
            "AREAS.BBS links 1 area to other nodes, which converting would drop; use --keep-links to keep them, or "
            "--drop-links to drop them",
            Dir / "AREAS.BBS", "C:\\A A 1:2/3\r\n", Dir, { "AREAS.BBS", "QN.BBS" });
    }
}

TEST_F(Run, BackupKeepsTheReplacedList)
{
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "AREAS.BBS", Linked);
    WriteFile(Dir / "AREAS.BAK", "an older backup\r\n");
    RunResult r = Convert({ "--keep-links", "--backup", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    // A line of the old list is named where it is after the run.
    ExpectStderr(r, "");
    EXPECT_NE(r.Stdout.find("\r\n  GONE.ECHO (AREAS.BAK: line 6), with 2:5020/9\r\n"), std::string::npos) << r.Stdout;
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Regenerated);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), Linked);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BAK", "AREAS.BBS", "QN.BBS" }));
    // With -o, beside that list, its extension replaced.
    fs::create_directory(Dir / "SUB");
    WriteFile(Dir / "SUB" / "NEW.LST", "C:\\A A\r\n");
    EXPECT_EQ(Convert({ "--backup", "-o", "SUB/NEW.LST", "QN.BBS" }).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "SUB" / "NEW.BAK"), "C:\\A A\r\n");
    EXPECT_EQ(Names(Dir / "SUB"), (std::set<std::string> { "NEW.BAK", "NEW.LST" }));
    // A first list has nothing to back up.
    fs::remove(Dir / "SUB" / "NEW.LST");
    fs::remove(Dir / "SUB" / "NEW.BAK");
    EXPECT_EQ(Convert({ "--backup", "-o", "SUB/NEW.LST", "QN.BBS" }).Status, 0);
    EXPECT_EQ(Names(Dir / "SUB"), (std::set<std::string> { "NEW.LST" }));
}

// Lines of one tag merged: every link names the node it named before, for
// Squish, which completes short links line by line. Where only lines of
// their own keep that, they stay apart, and the run says so.
TEST_F(Run, AMergeOfLinesKeepsEveryLinksNode)
{
    const std::string old = Header
        + "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 2:463/5 6\r\n"
          "C:\\B B 2:463/7 8\r\n"
          "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 11 12 .1\r\n"
          "C:\\B B 2:5020/9 10 8\r\n"
          "C:\\E E 2:5020/9 2:463/1\r\n"
          "C:\\E E 2:5020/9 10 -h\r\n";
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", "c:\\qn\\squish\\fidogen  FIDO.GENERAL  squish\r\nc:\\b  B\r\nc:\\e  E\r\n");
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    const std::string list = ReadFile(Dir / "AREAS.BBS");
    EXPECT_EQ(list, Header
            + "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 2:463/5 6 \r\n"
              "$C:\\QN\\SQUISH\\FIDOGEN FIDO.GENERAL 11 12 .1 \r\n"
              "C:\\B B 2:463/7 8 2:5020/9 10 8 \r\n"
              "C:\\E E 2:5020/9 2:463/1 5020/10 -h \r\n");
    EXPECT_EQ(SquishNodes(list), SquishNodes(old));
    ExpectStderr(r, "qn2areas: AREAS.BBS: area FIDO.GENERAL is listed 2 times; their links and flags are merged, but a "
                    "line whose first link is short stays a line of its own: Squish starts each line's short links from "
                    "the system's own address, and on one line they would name other nodes\r\n"
                    "qn2areas: AREAS.BBS: area B is listed 2 times; their links and flags are merged\r\n"
                    "qn2areas: AREAS.BBS: area E is listed 2 times; their links and flags are merged\r\n");
    // The next run changes nothing.
    r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), list);
}

// A line that grows past what msged reads whole (1,023 characters) is
// told, with the line and its length, as it is for GoldED+ (254).
TEST_F(Run, ALineThatGrowsPastWhatAReaderReadsWholeIsTold)
{
    std::string line = "C:\\A A";
    for (int i = 100; line.size() + 9 <= 1007; ++i)
        line += " 2:5020/" + std::to_string(i);
    line += " 2:5020/1";
    ASSERT_EQ(line.size(), 1016u);
    WriteFile(Dir / "AREAS.BBS", line + "\r\n");
    WriteFile(Dir / "QN.BBS", "c:\\aaaaaaaaaaaa  A\r\n");
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: AREAS.BBS: line 4: GoldED+ reads the end of the line of area A as an area, 2:5020/122: the "
                    "line has 1,028 characters, more than 254 it reads whole\r\n"
                    "qn2areas: AREAS.BBS: line 4: msged reads the end of the line of area A as an area with an empty tag: "
                    "the line has 1,028 characters, more than 1,023 it reads whole\r\n"
                    "qn2areas: path changed (--keep-paths keeps the old): A: C:\\A to C:\\AAAAAAAAAAAA\r\n");
    // Named for the readers given only.
    WriteFile(Dir / "AREAS.BBS", line + "\r\n");
    r = Convert({ "-q", "--keep-links", "--reader", "squish", "QN.BBS" });
    ExpectStderr(r, "qn2areas: path changed (--keep-paths keeps the old): A: C:\\A to C:\\AAAAAAAAAAAA\r\n");
}

// A tag the source lists twice: what the old list holds goes to its first
// line only, and the counts count areas, not lines; runs again change
// nothing.
TEST_F(Run, ATagListedTwiceInTheSourceTakesItsLinksOnce)
{
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\a2  A\r\nc:\\n  N\r\nc:\\n2  N\r\n");
    WriteFile(Dir / "AREAS.BBS", "; about A\r\nC:\\A A 1:2/1\r\n");
    const std::string want = Header + "; about A\r\nC:\\A A 1:2/1 \r\nC:\\A2 A \r\nC:\\N N \r\nC:\\N2 N \r\n";
    const std::string again = "qn2areas: QN.BBS: line 2: area A is listed again (first on line 1): GoldED+ keeps the "
                              "first line's path, Squish the last's and msged lists both\r\nqn2areas: QN.BBS: line 4: "
                              "area N is listed again (first on line 3): GoldED+ keeps the first line's path, Squish the "
                              "last's and msged lists both\r\n";
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        RunResult r = Convert({ "--keep-links", "QN.BBS" });
        EXPECT_EQ(r.Status, 0);
        std::string summary = Title;
        summary.append(run == 0 ? "Kept the links of 1 area; 1 area is new; 0 kept as comments, 0 dropped.\r\nNew areas, to link:\r\n  N\r\n"
                                : "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\r\nAREAS.BBS is unchanged\r\n");
        EXPECT_EQ(r.Stdout, summary.append(Done));
        ExpectStderr(r, again);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), want);
    }
}

// A line longer than GoldED+ reads whole (254 characters) that the old list
// did not hold at that length is warned of once for the run; the next run,
// which finds it so already, names it in the summary only.
TEST_F(Run, ALongerLineThanReadersTakeWholeIsToldOnce)
{
    std::string first, second;
    for (int i = 0; i < 20; ++i) {
        first.append(" 2:5020/").append(std::to_string(100 + i));
        second.append(" 2:5021/").append(std::to_string(100 + i));
    }
    WriteFile(Dir / "QN.BBS", "c:\\hub  TOP.HUB\r\nc:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", "C:\\HUB TOP.HUB" + first + "\r\nC:\\HUB2 TOP.HUB" + second + "\r\nC:\\A A 1:2/3\r\n");
    const std::size_t length = std::string("C:\\HUB TOP.HUB ").size() + first.size() + second.size();
    ASSERT_GT(length, 254u);
    char n[32];
    std::snprintf(n, sizeof n, "%zu", length);
    RunResult r = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    // GoldED+ makes an area of the rest of the line, told on every run.
    const std::string piece = "qn2areas: AREAS.BBS: line 4: GoldED+ reads the end of the line of area TOP.HUB as an "
                              "area, 2:5021/102: the line has " + std::string(n) + " characters, more than 254 it "
                              "reads whole\r\n";
    ExpectStderr(r, "qn2areas: AREAS.BBS: area TOP.HUB is listed 2 times; their links and flags are merged\r\n" + piece);
    r = Convert({ "--keep-links", "QN.BBS" });
    ExpectStderr(r, piece);
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 2 areas; 0 areas are new; 0 kept as comments, 0 dropped.\r\n"
                    "1 line is longer than GoldED+ reads whole (254 characters), as in the old list; the first area "
                    "TOP.HUB's (" + std::string(n) + ")\r\nAREAS.BBS is unchanged\r\n" + Done);
}

// A run that would write the list it replaces, byte for byte, touches no
// file: the backup keeps the last real change.
TEST_F(Run, AnUnchangedListIsLeftAlone)
{
    const std::string edited = "C:\\A A 2:5020/1\r\nD:\\B B 2:5020/1\r\n";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\b  B\r\n");
    WriteFile(Dir / "AREAS.BBS", edited);
    RunResult r = Convert({ "-q", "--keep-links", "--backup", "--log", "RUN.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    const std::string written = ReadFile(Dir / "AREAS.BBS");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), edited);
    // The next night nothing changes: nothing is written, the backup stays.
    struct stat before {}, after {};
    ASSERT_EQ(stat((Dir / "AREAS.BBS").c_str(), &before), 0);
    r = Convert({ "--keep-links", "--backup", "--log", "RUN.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 2 areas; 0 areas are new; 0 kept as comments, 0 dropped.\r\nAREAS.BBS is unchanged\r\n" + Done);
    ASSERT_EQ(stat((Dir / "AREAS.BBS").c_str(), &after), 0);
    if (!RunsUnderLauncher()) { // Linux's inode: the very file, not a copy
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), written);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), edited);
    EXPECT_NE(ReadFile(Dir / "RUN.LOG").find("AREAS.BBS is unchanged"), std::string::npos);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BAK", "AREAS.BBS", "QN.BBS", "RUN.LOG" }));
    // A plain run too; and a list one byte longer or shorter is a change.
    WriteFile(Dir / "AREAS.BBS", Header + "C:\\A A \r\nC:\\B B \r\n");
    EXPECT_EQ(Convert({ "QN.BBS" }).Stdout, Title + "AREAS.BBS is unchanged\r\n" + Done);
    for (const std::string& other : { Header + "C:\\A A \r\nC:\\B B \r\n\r\n", Header + "C:\\A A \r\nC:\\B B \r" }) {
        WriteFile(Dir / "AREAS.BBS", other);
        EXPECT_EQ(Convert({ "--backup", "QN.BBS" }).Stdout, Title + Done);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), other);
    }
}

// --backup and names of the user's own: a file named like the backup's
// temporary is never touched, a backup that is a link of the list leaves
// nothing behind, and a list whose backup name is its own is refused.
TEST_F(Run, BackupLeavesEveryOtherNameAlone)
{
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "LIST.BAK", Linked);
    RunResult own = Convert({ "--keep-links", "--backup", "-o", "LIST.BAK", "QN.BBS" });
    ExpectRefusedAndUntouched(own,
        "LIST.BAK is its own backup name, which --backup would replace; LIST.BAK was left as it was",
        Dir / "LIST.BAK", Linked, Dir, { "LIST.BAK", "QN.BBS" });
    if (RunsUnderDos())
        return; // no name of more than one dot, no links
    fs::remove(Dir / "LIST.BAK");
    WriteFile(Dir / "AREAS.BBS", Linked);
    WriteFile(Dir / "AREAS.BAK.new", "the user's own\r\n");
    EXPECT_EQ(Convert({ "--keep-links", "--backup", "QN.BBS" }).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK.new"), "the user's own\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), Linked);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BAK", "AREAS.BAK.new", "AREAS.BBS", "QN.BBS" }));
    if (RunsUnderLauncher())
        return;
    fs::remove(Dir / "AREAS.BAK.new");
    fs::remove(Dir / "AREAS.BAK");
    WriteFile(Dir / "AREAS.BBS", Linked);
    fs::create_hard_link(Dir / "AREAS.BBS", Dir / "AREAS.BAK");
    EXPECT_EQ(Convert({ "--keep-links", "--backup", "QN.BBS" }).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Regenerated);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), Linked);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BAK", "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, BackupOfALinkedListIsBesideTheFileItLeadsTo)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links";
    fs::create_directory(Dir / "lists");
    WriteFile(Dir / "lists" / "areas.txt", "C:\\A A\r\n");
    fs::create_symlink("lists/areas.txt", Dir / "AREAS.BBS");
    WriteFile(Dir / "QN.BBS", Source);
    EXPECT_EQ(Convert({ "--backup", "QN.BBS" }).Status, 0);
    EXPECT_TRUE(fs::is_symlink(Dir / "AREAS.BBS"));
    EXPECT_EQ(ReadFile(Dir / "lists" / "areas.BAK"), "C:\\A A\r\n");
    EXPECT_EQ(Names(Dir / "lists"), (std::set<std::string> { "areas.BAK", "areas.txt" }));
}

// DOS keeps the index in the conventional memory above its segment: far
// more areas than the segment could hold, and a refusal, with the number,
// beyond what there is.
TEST_F(Run, DosKeepsTheLinksOf10000Areas)
{
    if (!RunsUnderDos())
        GTEST_SKIP() << "the memory of the DOS program";
    std::string old, source, kept = Header;
    for (int i = 0; i < 10000; ++i) {
        std::string n = std::to_string(i);
        old.append("C:\\A").append(n).append(" A").append(n).append(" 1:2/").append(n).append("\r\n");
        source.append("a").append(n).append("  A").append(n).append("\r\n");
        kept.append("A").append(n).append(" A").append(n).append(" 1:2/").append(n).append(" \r\n");
    }
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", source);
    EXPECT_EQ(Convert({ "--keep-links", "-q", "QN.BBS" }).Status, 0);
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == kept);
    // Comments count with the areas: a list far larger than memory holds.
    std::string huge = old;
    while (huge.size() < std::size_t { 900 } * 1024)
        huge += ";\r\n";
    WriteFile(Dir / "AREAS.BBS", huge);
    RunResult r = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Stdout, Title);
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == huge);
}

} // namespace

namespace {

// The first 4 MiB of a large old list are looked at: a link anywhere in
// them is found, and none past a Ctrl-Z, which ends the list.
TEST_F(Run, LinksAreFoundAnywhereInTheFirstFourMiB)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "a list of megabytes takes DOSBox minutes";
    WriteFile(Dir / "QN.BBS", Source);
    std::string own = Header;
    while (own.size() < (std::size_t { 7 } << 19)) // 3.5 MiB
        own.append(own.size() % 3 == 0 ? "!" : "").append("C:\\BBS\\A").append(std::to_string(own.size())).append(" A \r\n");
    struct Case {
        const char* name;
        std::size_t at; // where the line goes in
        std::string line;
        bool refused;
    };
    const Case cases[] = {
        { "a list of this program's", 0, "", false },
        { "a link near the start", 100000, "C:\\X X 1:2/3\r\n", true },
        { "a link past 1.5 MiB", (std::size_t { 3 } << 19) + 7, "C:\\X X 1:2/3\r\n", true },
        { "a link near the end", (std::size_t { 13 } << 18) + 3, "C:\\X X 1:2/3\r\n", true },
        { "an origin line past 2.5 MiB", (std::size_t { 5 } << 19), "Harbour ! Joe\r\n", true },
        { "a link past a Ctrl-Z", (std::size_t { 3 } << 19), "\x1a" "C:\\X X 1:2/3\r\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string old = own;
        // Just after a line end, so that the line stands as given.
        std::size_t at = c.at == 0 ? old.size() : old.find("\r\n", c.at) + 2;
        old.insert(at, c.line);
        WriteFile(Dir / "AREAS.BBS", old);
        RunResult r = Convert({ "QN.BBS" });
        if (c.refused) {
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), old);
        } else {
            EXPECT_EQ(r.Status, 0) << r.Stderr;
        }
    }
}

// An old list of megabytes and a large source: what is kept, dropped and
// told is what a short list gives, from a file as from standard input.
TEST_F(Run, AnOldListOfMegabytesIsKeptAsAShortOneIs)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "a list of megabytes takes DOSBox minutes";
    const char* ends[] = { "\r\n", "\n", "\r" };
    std::string old = Header, source, kept, after, dropped, commented;
    int droppedCount = 0;
    std::string origin = "Far Away BBS ! Joe Sysop";
    std::size_t lines = 3, longLine = 0;
    auto add = [&](const std::string& line, std::size_t i) {
        old.append(line).append(ends[i % 7 == 0 ? 2 : i % 5 == 0 ? 1 : 0]);
        ++lines;
    };
    bool comment = false;
    for (std::size_t i = 0; old.size() < std::size_t { 2300 } << 10; ++i) {
        std::string n = std::to_string(i), tag = "ECHO." + n;
        std::string words = std::string("1:2/").append(n).append(" 1:3/").append(n).append(" -x");
        // A path with a "!" after the origin line is an area's.
        std::string path = (i == 33000 ? "A!" : "A") + n;
        std::string line = std::string("C:\\MSG\\").append(path).append(" ").append(tag).append(" ").append(words);
        if (i == 0) // the origin line, below the header: the first line that is no comment
            add(origin, i);
        if (i == 36000) { // a passthru area the source doesn't list: it stays where it stood
            std::string passthru = std::string("#C:\\PT\\P").append(n).append(" PT.ECHO 1:9/").append(n);
            add(passthru, i);
            kept.append(passthru).append(" \r\n");
        }
        // A comment such as the header's lines, far below it: the first
        // line past 1.5 MiB. With the blank line after it, it travels with
        // the area below.
        std::string above;
        if (!comment && old.size() >= std::size_t { 3 } << 19) {
            add(";           Quenmarel to AREAS.BBS convertor", i);
            add("", i);
            above = ";           Quenmarel to AREAS.BBS convertor\r\n\r\n";
            comment = true;
        }
        if (i == 40000) // a tag far above again
            add("C:\\MSG\\A30000 ECHO.30000 1:4/4 1:2/30000", i);
        if (i == 37000)
            longLine = lines + 1;
        add(line, i);
        if (i % 1000 == 999) {
            // The console names the first 20 of them.
            if (droppedCount++ < 20)
                dropped.append("  ").append(tag).append(" (the old AREAS.BBS, line ").append(std::to_string(lines)).append("), with ")
                    .append(words).append("\r\n");
            commented.append(above).append(";dropped by qn2areas: ").append(line).append("\r\n");
            continue;
        }
        source.append("c:\\msg\\").append(path).append("  ").append(tag).append("  msg\r\n");
        kept.append(above).append(line).append(i == 30000 ? " 1:4/4" : "").append(" \r\n");
        if (i % 1500 == 0) { // an area the old list does not have
            source.append("c:\\msg\\new").append(n).append("  NEW.").append(n).append("  msg\r\n");
            kept.append("C:\\MSG\\NEW").append(n).append(" NEW.").append(n).append(" \r\n");
        }
    }
    // What a Ctrl-Z ends is no part of the list.
    old += "\x1a";
    for (int i = 0; i < 40000; ++i)
        old.append("C:\\MSG\\Z").append(std::to_string(i)).append(" ZZ.").append(std::to_string(i)).append(" 1:1/1\r\n");
    ASSERT_GT(source.size(), std::size_t { 1 } << 20);
    const std::string regenerated = origin + "\r\n" + Header + kept + after + commented;
    const std::string told = "qn2areas: AREAS.BBS: area ECHO.30000 is listed 2 times; their links and flags are merged\r\n"
        + CrLfNote("AREAS.BBS", "49,237 lines");
    dropped = "Areas no longer listed, kept as comments:\r\n" + dropped + "  and " + std::to_string(droppedCount - 20) + " more\r\n";

    WriteFile(Dir / "QN.BBS", source);
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "ONE.BBS", old);
    RunResult file = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(file.Status, 0);
    EXPECT_EQ(file.Stderr, told);
    EXPECT_NE(file.Stdout.find(dropped), std::string::npos) << file.Stdout;
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == regenerated);
    // From standard input, on one thread: the same list and the same words.
    RunOptions piped;
    piped.StdinPath = (Dir / "QN.BBS").string();
    RunResult one = Convert({ "--keep-links", "-o", "ONE.BBS", "-" }, piped);
    EXPECT_EQ(one.Status, 0);
    EXPECT_TRUE(ReadFile(Dir / "ONE.BBS") == regenerated);
    std::string warnings = one.Stderr, summary = one.Stdout;
    for (std::string* text : { &warnings, &summary }) {
        for (auto [from, to] : { std::pair<std::string, std::string> { "ONE.BBS", "AREAS.BBS" }, { "standard input", "QN.BBS" } })
            for (std::size_t at = 0; (at = text->find(from, at)) != std::string::npos; at += to.size())
                text->replace(at, from.size(), to);
    }
    EXPECT_EQ(warnings, told);
    EXPECT_EQ(summary, file.Stdout);

#if defined(QN2AREAS_SHORT_READS)
    // Read back by offsets where every read is short: a short read is no
    // end of the list, and the same list comes of it.
    if (!RunsUnderLauncher()) {
        WriteFile(Dir / "AREAS.BBS", old);
        RunOptions shortReads;
        shortReads.Program = "/usr/bin/env";
        const std::string preload = std::string("LD_PRELOAD=") + QN2AREAS_SHORT_READS;
        RunResult halved = Convert({ preload, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
                                       ProgramCommand().back(), "--keep-links", "QN.BBS" },
            shortReads);
        EXPECT_EQ(halved.Status, 0);
        EXPECT_EQ(halved.Stderr, told);
        EXPECT_EQ(halved.Stdout, file.Stdout);
        EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == regenerated);
    }
#endif

    // A line too long to keep is named by its number in the whole list.
    WriteFile(Dir / "AREAS.BBS", old.insert(old.find("C:\\MSG\\A37000 "), "C:\\LONG " + std::string(5000, 'x') + "\r\n"));
    RunResult refused = Convert({ "--keep-links", "QN.BBS" });
    ExpectFailure(refused, "AREAS.BBS: line " + std::to_string(longLine)
            + " is longer than 4,093 characters, more than --keep-links keeps; AREAS.BBS was left as it was");
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == old);
}

// A Ctrl-Z ends a large source: nothing after it takes an old area, so
// the passthru area and the dropped area that only lines past it name are
// kept and told as from standard input, in the same order.
TEST_F(Run, NothingPastACtrlZTakesAnOldArea)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "a list of megabytes takes DOSBox minutes";
    std::string source, old = Header, kept;
    for (int i = 0; i < 3000; ++i) {
        std::string n = std::to_string(i);
        source.append("c:\\msg\\a").append(n).append("  ECHO.").append(n).append("  msg\r\n");
        old.append("C:\\MSG\\A").append(n).append(" ECHO.").append(n).append(" 1:2/").append(n).append("\r\n");
        kept.append("C:\\MSG\\A").append(n).append(" ECHO.").append(n).append(" 1:2/").append(n).append(" \r\n");
    }
    old += "#C:\\PT\\PASS PASS.ECHO 1:9/9\r\nC:\\MSG\\GONE GONE.ECHO 1:9/8\r\n";
    source += "\x1a";
    for (int i = 0; i < 1500; ++i)
        source += i == 700 ? "c:\\pt\\pass  PASS.ECHO  msg\r\n" : i == 800 ? "c:\\msg\\gone  GONE.ECHO  msg\r\n"
                                                                       : "c:\\msg\\late  LATE.ECHO  msg\r\n";
    source += std::string(std::size_t { 1100 } * 1000, 'x') + "\r\n";
    WriteFile(Dir / "QN.BBS", source);
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "ONE.BBS", old);

    RunResult file = Convert({ "--keep-links", "QN.BBS" });
    RunOptions piped;
    piped.StdinPath = (Dir / "QN.BBS").string();
    RunResult one = Convert({ "--keep-links", "-o", "ONE.BBS", "-" }, piped);
    const std::string want
        = Header + kept + "#C:\\PT\\PASS PASS.ECHO 1:9/9 \r\n;dropped by qn2areas: C:\\MSG\\GONE GONE.ECHO 1:9/8\r\n";
    EXPECT_EQ(file.Status, 0);
    EXPECT_EQ(one.Status, 0);
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == want);
    EXPECT_TRUE(ReadFile(Dir / "ONE.BBS") == want);
    ExpectStderr(file, "");
    ExpectStderr(one, "");
    const std::string counts = "Kept the links of 3,000 areas; 0 areas are new; 1 kept as a comment, 0 dropped.\r\n"
                               "Areas no longer listed, kept as comments:\r\n";
    EXPECT_EQ(file.Stdout, Title + counts + "  GONE.ECHO (the old AREAS.BBS, line 3005), with 1:9/8\r\n" + Done);
    EXPECT_EQ(one.Stdout, Title + counts + "  GONE.ECHO (the old ONE.BBS, line 3005), with 1:9/8\r\n" + Done);
}

// Each line stays within what its readers read whole: an area too long for one line of 4,093 characters
// is written on lines of its tag, which Squish reads as one area, and a
// dropped area's comment on comments of at most 254 characters, which
// GoldED+ reads whole; every link names the node it named.
std::size_t LongestLine(const std::string& List)
{
    std::size_t longest = 0, at = 0;
    for (std::size_t end; (end = List.find("\r\n", at)) != std::string::npos; at = end + 2)
        longest = std::max(longest, end - at);
    return longest;
}

TEST_F(Run, NoLineLongerThanAListMayHoldIsWritten)
{
    const std::size_t most = 4093;
    auto links = [](int From, int Count) {
        std::string words;
        for (int i = From; i < From + Count; ++i)
            words.append(words.empty() ? "" : " ").append(i == From ? "1:2/" : "").append(std::to_string(i));
        return words;
    };
    // One old line a little short of the limit, which a long path makes
    // too long: two lines of the tag, each link on one of them.
    std::string words = links(100, 985);
    std::string old = Header + "C:\\A LONG.ECHO " + words + " ; keep\r\n";
    ASSERT_LE(old.size() - Header.size() - 2, most);
    std::string path = "c:\\" + std::string(100, 'p');
    WriteFile(Dir / "QN.BBS", path + "  LONG.ECHO  msg\r\n");
    WriteFile(Dir / "AREAS.BBS", old);
    // DOS has no room for that, and refuses, naming what to edit.
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
    std::string list = ReadFile(Dir / "AREAS.BBS");
    if (RunsUnderDos()) {
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(list, old);
    } else {
        EXPECT_EQ(r.Status, 0);
        EXPECT_LE(LongestLine(list), most);
        EXPECT_EQ(SquishNodes(list), SquishNodes(old));
        const std::string head = "C:\\" + std::string(100, 'P') + " LONG.ECHO ";
        EXPECT_EQ(list.rfind(Header + head + "1:2/100 101 ", 0), 0u);
        EXPECT_NE(list.find("\r\n" + head + "1:2/"), std::string::npos);
        EXPECT_EQ(list.substr(list.size() - 9), " ; keep\r\n");
    }

    // The same line, no longer listed, is kept as comments that GoldED+
    // reads whole (on DOS, as one), and comes back whole once the source
    // lists it again.
    WriteFile(Dir / "QN.BBS", "c:\\a  OTHER.ECHO\r\n");
    WriteFile(Dir / "AREAS.BBS", old);
    r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    list = ReadFile(Dir / "AREAS.BBS");
    EXPECT_LE(LongestLine(list), RunsUnderDos() ? most : 254u);
    EXPECT_EQ(list.rfind(Header + "C:\\A OTHER.ECHO \r\n;dropped by qn2areas: C:\\A LONG.ECHO 1:2/100 101 ", 0), 0u);
    WriteFile(Dir / "QN.BBS", "c:\\a  LONG.ECHO\r\n");
    r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    list = ReadFile(Dir / "AREAS.BBS");
    EXPECT_EQ(list.rfind(Header + "C:\\A LONG.ECHO 1:2/100 101 ", 0), 0u);
    EXPECT_LE(LongestLine(list), most);
    EXPECT_EQ(list.find("dropped"), std::string::npos);
    EXPECT_EQ(SquishNodes(list), SquishNodes(old));
    EXPECT_EQ(list.substr(list.size() - 9), " ; keep\r\n");

    // Two old lines of one tag whose links, merged, would not fit one line:
    // two lines, where there is room to gather them; DOS refuses, naming
    // what to do.
    int each = 700;
    old = Header + "C:\\A TWICE " + links(100, each) + "\r\nC:\\B TWICE " + links(2000, each) + "\r\n";
    WriteFile(Dir / "QN.BBS", "c:\\a  TWICE  msg\r\n");
    WriteFile(Dir / "AREAS.BBS", old);
    r = Convert({ "-q", "--keep-links", "QN.BBS" });
    if (RunsUnderDos()) {
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), old);
    } else {
        EXPECT_EQ(r.Status, 0);
        list = ReadFile(Dir / "AREAS.BBS");
        EXPECT_LE(LongestLine(list), most);
        EXPECT_EQ(SquishNodes(list), SquishNodes(old));
        EXPECT_NE(r.Stderr.find("area TWICE is listed 2 times; their links and flags are merged"), std::string::npos)
            << r.Stderr;
    }
}

// An area the source drops is kept as a comment with what the sysop added
// to it, and comes back with it once the source lists it again.
TEST_F(Run, ADroppedAreaComesBackWithItsLinks)
{
    const std::string old = "A A 1:2/1\r\n$B B 1:2/2 -h\r\nC C\r\n";
    const std::string once = Header + "A A 1:2/1 \r\n;dropped by qn2areas: $B B 1:2/2 -h\r\n";
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    RunResult r = Convert({ "--keep-links", "-q", "QN.BBS" });
    ExpectStderr(r, "qn2areas: no longer listed, kept as a comment: B (the old AREAS.BBS, line 2), with 1:2/2 -h\r\n"
                    "qn2areas: no longer listed, dropped: C (the old AREAS.BBS, line 3)\r\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), once);
    // Still not listed: the comment stays, without a word.
    r = Convert({ "--keep-links", "-q", "QN.BBS" });
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), once);
    // Its links count as links: a run that would drop them is refused; so
    // does a note alone, on an area or on such a comment.
    for (const std::string& noted :
        { std::string("C:\\A A ; Joe: ask before unlinking\r\n"), std::string(";dropped by qn2areas: C:\\OLD OLD ; keep this\r\n") }) {
        WriteFile(Dir / "AREAS.BBS", noted);
        ExpectFailure(Convert({ "QN.BBS" }), "AREAS.BBS holds notes on 1 area that converting would drop; use "
                                             "--keep-links to keep them, or --drop-links to drop them");
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), noted);
    }
    WriteFile(Dir / "AREAS.BBS", once);
    ExpectFailure(Convert({ "QN.BBS" }), "AREAS.BBS links 2 areas to other nodes, which converting would drop; use "
                                         "--keep-links to keep them, or --drop-links to drop them");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), once);
    // Listed again: back with its words and its mark, and the comment goes;
    // it is named, also with -q, since the uplink may have unlinked it.
    WriteFile(Dir / "QN.BBS", "a  A\r\nb  B\r\n");
    r = Convert({ "--keep-links", "-q", "QN.BBS" });
    ExpectStderr(r, "qn2areas: back from a comment, with the links it got back: B: 1:2/2 -h\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A 1:2/1 \r\n$B B 1:2/2 -h \r\n");

    // A live line of the tag wins over such a comment, which stays as it
    // is, so that nothing it holds is lost.
    WriteFile(Dir / "AREAS.BBS", ";dropped by qn2areas: B B 1:2/2\r\nB B 1:2/9\r\n");
    r = Convert({ "--keep-links", "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\nB B 1:2/9 \r\n;dropped by qn2areas: B B 1:2/2\r\n");
    // --drop-links keeps none.
    WriteFile(Dir / "AREAS.BBS", once);
    EXPECT_EQ(Convert({ "--drop-links", "-q", "QN.BBS" }).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\nB B \r\n");
    EXPECT_EQ(Convert({ "--drop-links", "--keep-links", "QN.BBS" }).Status, 2);
}

// A source cut short, as by a crash while it was saved, is refused where
// it would drop most of the linked areas; forced, it keeps them as
// comments, and the whole source brings them back.
TEST_F(Run, ACutSourceIsRefusedAndThenForced)
{
    std::string old, full, whole = Header;
    for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(i);
        old.append("C:\\M\\A").append(n).append(" ECHO.").append(n).append(" 2:5020/").append(n).append("\r\n");
        full.append("c:\\m\\a").append(n).append("  ECHO.").append(n).append("\r\n");
        whole.append("C:\\M\\A").append(n).append(" ECHO.").append(n).append(" 2:5020/").append(n).append(" \r\n");
    }
    const std::string cut = full.substr(0, full.find("ECHO.3") - 9);
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", cut + "c:\\m\\new  NEW.ECHO  " + std::string(200, 'x') + "\r\n");
    const std::string refusal = "QN.BBS lists 3 of the 20 areas that AREAS.BBS links; AREAS.BBS was left as it was "
                                "(--force converts it anyway, keeping the others as comments)";
    // The refusal alone: no long line, no dropped area, no summary.
    ExpectRefusedAndUntouched(Convert({ "--keep-links", "QN.BBS" }), refusal,
        Dir / "AREAS.BBS", old, Dir, { "AREAS.BBS", "QN.BBS" });
    // A preview of it writes nothing.
    RunResult r = Convert({ "--keep-links", "-o", "-", "QN.BBS" });
    EXPECT_EQ(r.Stdout, "");
    ExpectStderr(r, "qn2areas: QN.BBS lists 3 of the 20 areas that AREAS.BBS links; nothing was written to standard "
                    "output (--force converts it anyway, keeping the others as comments)\r\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    // Two dropped are not a cut source, nor is half of them.
    WriteFile(Dir / "QN.BBS", full.substr(0, full.find("ECHO.18") - 9));
    EXPECT_EQ(Convert({ "--keep-links", "-o", "TWO.BBS", "QN.BBS" }).Status, 0);
    WriteFile(Dir / "QN.BBS", full.substr(0, full.find("ECHO.10") - 9));
    EXPECT_EQ(Convert({ "--keep-links", "-o", "HALF.BBS", "QN.BBS" }).Status, 0);
    // But a source cut at 60%, its last line without a line end and its
    // type word cut short, is: a few areas dropped are enough then.
    const std::string sixty = full.substr(0, full.find("ECHO.12") - 9) + "c:\\m\\a12  ECHO.12  ja";
    WriteFile(Dir / "QN.BBS", sixty);
    fs::copy_file(Dir / "AREAS.BBS", Dir / "SIXTY.BBS");
    ExpectFailure(Convert({ "--keep-links", "-o", "SIXTY.BBS", "QN.BBS" }),
        "QN.BBS lists 13 of the 20 areas that SIXTY.BBS links, and its last line has no line end, as a file cut "
        "short; SIXTY.BBS was left as it was (--force converts it anyway, keeping the others as comments)");
    EXPECT_EQ(ReadFile(Dir / "SIXTY.BBS"), old);
    // Whole, with its line end, the same 60% is a choice of the sysop's.
    WriteFile(Dir / "QN.BBS", sixty + "m\r\n");
    RunResult forced = Convert({ "--keep-links", "-q", "-o", "SIXTY.BBS", "QN.BBS" });
    EXPECT_EQ(forced.Status, 0) << forced.Stderr;

    WriteFile(Dir / "QN.BBS", cut);
    r = Convert({ "--keep-links", "--force", "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    std::string list = ReadFile(Dir / "AREAS.BBS");
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(list.find(" ECHO." + std::to_string(i) + " 2:5020/" + std::to_string(i)), std::string::npos) << i;
    // The same cut source again drops nothing new: the comments an earlier
    // run made are not counted again, and the list stays as it is.
    r = Convert({ "--keep-links", "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), list);
    WriteFile(Dir / "QN.BBS", full);
    r = Convert({ "--keep-links", "QN.BBS" });
    std::string back = "Areas back from a comment, with the links they got back:\r\n";
    for (int i = 3; i < 20; ++i)
        back.append("  ECHO.").append(std::to_string(i)).append(": 2:5020/").append(std::to_string(i)).append("\r\n");
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 20 areas; 0 areas are new; 17 came back; 0 kept as comments, 0 dropped.\r\n"
            + back + Done);
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), whole);
}

// The cut-source guard counts what a source is expected to list: linked
// areas that are neither passthru nor kept as comments by an earlier run.
TEST_F(Run, ACutSourceCountsOnlyTheAreasASourceShouldList)
{
    struct GuardCase {
        const char* name;
        std::string oldList, source;
        std::string refusal; // empty: the run goes through
    };
    std::string tenLinked, passthru, commented;
    for (int i = 0; i < 10; ++i) {
        std::string n = std::to_string(i);
        tenLinked.append("C:\\M\\A").append(n).append(" ECHO.").append(n).append(" 2:5020/").append(n).append("\r\n");
    }
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i);
        passthru.append("#C:\\P\\P").append(n).append(" PASS.").append(n).append(" 2:5020/9\r\n");
    }
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        commented.append(";dropped by qn2areas: C:\\D").append(n).append(" GONE.").append(n).append(" 2:5020/7\r\n");
    }
    const GuardCase cases[] = {
        { "passthru areas do not dilute the guard", tenLinked + passthru, "c:\\m\\a0  ECHO.0\r\n",
            "QN.BBS lists 1 of the 10 areas that AREAS.BBS links; AREAS.BBS was left as it was (--force converts it "
            "anyway, keeping the others as comments)" },
        { "nor do areas an earlier run kept as comments",
            tenLinked + commented + "C:\\X X 2:5020/1\r\nC:\\Y Y 2:5020/1\r\n", "c:\\m\\a0  ECHO.0\r\n",
            "QN.BBS lists 1 of the 12 areas that AREAS.BBS links; AREAS.BBS was left as it was (--force converts it "
            "anyway, keeping the others as comments)" },
        { "comments an earlier run made are no new drop",
            "C:\\A A 2:5020/1\r\nC:\\B B 2:5020/2\r\n" + commented, "c:\\a  A\r\nc:\\b  B\r\n", "" },
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "AREAS.BBS", c.oldList);
        WriteFile(Dir / "QN.BBS", c.source);
        RunResult r = Convert({ "--keep-links", "-q", "QN.BBS" });
        if (c.refusal.empty()) {
            EXPECT_EQ(r.Status, 0) << r.Stderr;
            std::string want = Header;
            want.append("C:\\A A 2:5020/1 \r\nC:\\B B 2:5020/2 \r\n").append(commented);
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), want);
        } else {
            EXPECT_EQ(r.Status, 1);
            ExpectStderr(r, "qn2areas: " + c.refusal + "\r\n");
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.oldList);
        }
    }
}

// A refusal is never cut, however long the names it gives.
TEST_F(Run, ARefusalIsShownWholeWhateverItsNames)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS names are 8.3";
    const std::string list = std::string(200, 'L') + ".BBS";
    std::string old;
    for (int i = 0; i < 4; ++i)
        old.append("C:\\M\\A").append(std::to_string(i)).append(" ECHO.").append(std::to_string(i)).append(" 2:5020/1\r\n");
    WriteFile(Dir / list, old);
    WriteFile(Dir / "QN.BBS", "c:\\m\\a0  ECHO.0\r\n");
    ExpectFailure(Convert({ "--keep-links", "-o", list, "QN.BBS" }),
        "QN.BBS lists 1 of the 4 areas that " + list + " links; " + list
            + " was left as it was (--force converts it anyway, keeping the others as comments)");
    EXPECT_EQ(ReadFile(Dir / list), old);
}

// Each refusal's hint, followed as it stands, ends in a list that has
// every link of the old one.
TEST_F(Run, EveryRefusalsHintEndsWithNoLinkLost)
{
    const std::string old = "Harbour BBS ! Joe\r\nC:\\A A 2:5020/1\r\nC:\\B B 2:5020/2\r\nC:\\C C 2:5020/3\r\n";
    const std::string links[] = { "Harbour BBS ! Joe", "A 2:5020/1", "B 2:5020/2", "C 2:5020/3" };
    struct Step {
        std::vector<std::string> args;
        std::string hint; // in the refusal; empty: converted
    };
    struct HintCase {
        const char* name;
        std::string source;
        std::vector<Step> steps;
    };
    const HintCase cases[] = {
        { "links, without --keep-links", "a  A\r\nb  B\r\nc  C\r\n",
            { { {}, "use --keep-links to keep them" }, { { "--keep-links" }, "" } } },
        // No hint is offered: a source with NUL bytes is no list. Forced
        // anyway, it still loses no link unseen.
        { "NUL bytes, then links", std::string("a\0  A\r\n", 7),
            { { {}, "so it is not a text list; AREAS.BBS was left as it was\r\n" },
                { { "--force" }, "use --keep-links to keep them" }, { { "--force", "--keep-links" }, "" } } },
        { "no areas, then links", "\r\n\r\n",
            { { {}, "(--force empties it anyway)" }, { { "--force" }, "use --keep-links to keep them" },
                { { "--force", "--keep-links" }, "" } } },
        { "no areas, with --keep-links", "",
            { { { "--keep-links" }, "(--force keeps its areas as comments)" }, { { "--keep-links", "--force" }, "" } } },
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "AREAS.BBS", old);
        WriteFile(Dir / "QN.BBS", c.source);
        for (const Step& step : c.steps) {
            std::vector<std::string> args = step.args;
            args.push_back("QN.BBS");
            RunResult r = Convert(args);
            if (step.hint.empty()) {
                EXPECT_EQ(r.Status, 0);
                continue;
            }
            EXPECT_EQ(r.Stdout, Title);
            EXPECT_EQ(r.Status, 1);
            if (!RunsUnderDos()) {
                EXPECT_NE(r.Stderr.find(step.hint), std::string::npos) << r.Stderr;
                EXPECT_EQ(r.Stderr.find('\n'), r.Stderr.size() - 1) << "one line only";
            }
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), old);
        }
        std::string list = ReadFile(Dir / "AREAS.BBS");
        for (const std::string& link : links)
            EXPECT_NE(list.find(link), std::string::npos) << link;
    }
}

// What the sysop must act on is named, and what the sysop wrote stays
// where it was written: the comment above an area that is dropped too.
TEST_F(Run, TheSummaryNamesWhatToActOnAndCommentsKeepTheirPlace)
{
    std::string old = "; top of my list\r\n$C:\\A A 1:2/1\r\n\r\n; the sysops' echo\r\n; do not unlink\r\n"
                      "C:\\B B 1:2/2 ; Joe: ask before unlinking\r\n; an old one\r\nC:\\C C 1:2/3\r\n"
                      "; gone for good\r\nC:\\D D\r\n\r\n; the end\r\n";
    std::string source = "c:\\moved\\a  A\r\nc:\\b  B\r\n";
    for (int i = 0; i < 22; ++i)
        source += "c:\\n" + std::to_string(i) + "  N" + std::to_string(i) + "\r\n";
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", source);
    RunResult r = Convert({ "--keep-links", "--log", "RUN.LOG", "QN.BBS" });
    // The console names 20 new areas; the log names all of them, a line
    // each, as with -q.
    const std::string log = ReadFile(Dir / "RUN.LOG");
    for (int i = 0; i < 22; ++i)
        EXPECT_NE(log.find(" QN2A new area, to link: N" + std::to_string(i) + (RunsUnderLauncher() ? "\r\n" : "\n")),
            std::string::npos) << i;
    EXPECT_EQ(log.find("and 2 more"), std::string::npos);
    EXPECT_EQ(log.find("New areas, to link:"), std::string::npos);
    // What to act on is marked "*" there: a path that changes, an area
    // kept as a comment or dropped.
    for (const char* act : { " QN2A path changed (--keep-paths keeps the old): A: C:\\A to C:\\MOVED\\A",
             " QN2A no longer listed, kept as a comment: C (the old AREAS.BBS, line 8), with 1:2/3",
             " QN2A no longer listed, dropped: D (the old AREAS.BBS, line 10)" }) {
        std::size_t at = log.find(act);
        ASSERT_NE(at, std::string::npos) << act << "\n" << log;
        EXPECT_EQ(log[log.rfind('\n', at) + 1], '*') << act;
    }
    fs::remove(Dir / "RUN.LOG");
    std::string named = "New areas, to link:\r\n";
    std::string areas;
    for (int i = 0; i < 22; ++i) {
        if (i < 20)
            named += "  N" + std::to_string(i) + "\r\n";
        areas += "C:\\N" + std::to_string(i) + " N" + std::to_string(i) + " \r\n";
    }
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 2 areas; 22 areas are new; 1 kept as a comment, 1 dropped.\r\n" + named
            + "  and 2 more\r\nAreas no longer listed, kept as comments:\r\n  C (the old AREAS.BBS, line 8), with 1:2/3\r\n"
              "Areas no longer listed, dropped:\r\n  D (the old AREAS.BBS, line 10)\r\n"
              "Areas whose path changed (--keep-paths keeps the old list's):\r\n  A: C:\\A to C:\\MOVED\\A\r\n"
            + Done);
    ExpectStderr(r, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"),
        Header + "; top of my list\r\n$C:\\MOVED\\A A 1:2/1 \r\n\r\n; the sysops' echo\r\n; do not unlink\r\n"
                 "C:\\B B 1:2/2 ; Joe: ask before unlinking\r\n"
            + areas + "; gone for good\r\n\r\n; the end\r\n; an old one\r\n;dropped by qn2areas: C:\\C C 1:2/3\r\n");
    // Run again: everything is where it was put.
    std::string once = ReadFile(Dir / "AREAS.BBS");
    r = Convert({ "--keep-links", "-q", "QN.BBS" });
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), once);

    // Paths are compared in any case, unless --keep-case.
    WriteFile(Dir / "AREAS.BBS", "C:\\Msg\\A A 1:2/1\r\n");
    WriteFile(Dir / "QN.BBS", "C:\\Msg\\A  A\r\n");
    EXPECT_EQ(Convert({ "--keep-links", "QN.BBS" }).Stdout,
        Title + "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\r\n" + Done);
    WriteFile(Dir / "AREAS.BBS", "C:\\msg\\A A 1:2/1\r\n");
    if (!RunsUnderDos()) { // DOS names have no case
        r = Convert({ "--keep-links", "--keep-case", "-q", "QN.BBS" });
        EXPECT_EQ(r.Stdout, "");
        ExpectStderr(r, "qn2areas: path changed (--keep-paths keeps the old): A: C:\\msg\\A to C:\\Msg\\A\r\n");
    }

    // --keep-paths keeps the old path, hand-edited or moved, of every kept
    // area; a new area takes the source's.
    WriteFile(Dir / "AREAS.BBS", "D:\\B B 2:5020/1\r\n");
    WriteFile(Dir / "QN.BBS", "c:\\b  B\r\nc:\\n  N\r\n");
    r = Convert({ "--keep-links", "--keep-paths", "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: new area, to link: N\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "D:\\B B 2:5020/1 \r\nC:\\N N \r\n");

    // Many names of one kind never crowd those of another out: 1,500
    // bases that change and 5 new areas name all 5.
    old.clear();
    source.clear();
    std::string newNames, bases = "Areas whose base changed:\r\n";
    for (int i = 0; i < 1500; ++i) {
        std::string n = std::to_string(i);
        if (i < 20)
            bases.append("  SQ.ECHO.").append(n).append(": Squish to *.MSG\r\n");
        old.append("$C:\\S").append(n).append(" SQ.ECHO.").append(n).append(" 1:2/").append(n).append("\r\n");
        source.append("c:\\s").append(n).append("  SQ.ECHO.").append(n).append("  msg\r\n");
    }
    for (int i = 0; i < 5; ++i) {
        source.append("c:\\fresh").append(std::to_string(i)).append("  FRESH.AREA.OF.A.LONGER.NAME.").append(std::to_string(i)).append("\r\n");
        newNames += "  FRESH.AREA.OF.A.LONGER.NAME." + std::to_string(i) + "\r\n";
    }
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", source);
    r = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 1,500 areas; 5 areas are new; 0 kept as comments, 0 dropped.\r\nNew areas, to link:\r\n"
            + newNames + bases + "  and 1,480 more\r\n" + Done);
    // The log names every one, also where memory holds few of them (DOS):
    // those it can't hold are logged as they are found.
    WriteFile(Dir / "AREAS.BBS", old);
    r = Convert({ "--keep-links", "-q", "--log", "RUN.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    const std::string every = ReadFile(Dir / "RUN.LOG");
    for (int i = 0; i < 1500; ++i)
        EXPECT_NE(every.find(" QN2A base changed: SQ.ECHO." + std::to_string(i) + ": Squish to *.MSG"), std::string::npos) << i;
    EXPECT_EQ(every.find(" more"), std::string::npos);
}

} // namespace

namespace {

// An AREAS.BBS given as the source (one tab away from AREAS.BAK) is
// refused, with what gave it away, and no --force is offered: it would
// make areas of its header and origin line, and mark its paths twice.
TEST_F(Run, AnAreasBbsGivenAsTheSourceIsRefused)
{
    const std::string old = Header + "C:\\A A 2:5020/1 \r\n";
    struct SourceCase {
        const char* name;
        std::string source;
        std::string why;
    };
    const SourceCase cases[] = {
        { "a list this program wrote, origin line and all",
            "My BBS ! Sysop\r\n" + Header + "!C:\\QN\\JAM\\LOCAL LOCAL 2:5020/1 \r\nC:\\QN\\MSG\\A A 2:5020/1 \r\n",
            "this program's header title is its line 3" },
        { "a tosser's list, its paths marked", "$C:\\SQ\\A A 2:5020/1\r\n!C:\\JAM\\B B\r\n#C:\\PASS\\C C 2:5020/2\r\n",
            "3 of its areas have a base mark before the path or a link after the tag" },
        { "links after the tags", "C:\\A A 2:5020/1\r\nC:\\B B 2:5020/2 2:5020/3\r\nC:\\C C msg\r\n",
            "2 of its areas have a base mark before the path or a link after the tag" },
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "AREAS.BBS", old);
        WriteFile(Dir / "OTHER.BBS", c.source);
        for (const char* keep : { "--keep-links", "--drop-links" }) {
            ExpectFailure(Convert({ keep, "OTHER.BBS" }),
                "OTHER.BBS is an AREAS.BBS, not a Quenmarel list: " + c.why + "; AREAS.BBS was left as it was");
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), old);
        }
    }
    // A Quenmarel list with one odd path is no AREAS.BBS.
    WriteFile(Dir / "QN.BBS", "c:\\a  A  msg\r\n$c:\\b  B\r\nc:\\c  C  jam\r\n");
    fs::remove(Dir / "AREAS.BBS");
    EXPECT_EQ(Convert({ "-q", "QN.BBS" }).Status, 0);
}

} // namespace

namespace {

// A list holding NUL bytes is no text any reader of it reads: refused,
// the list named as what to mend, whatever the source, and no hint leads
// to a list with NUL bytes.
TEST_F(Run, AListNoReaderReadsAsTextIsRefused)
{
    const std::string nul = std::string("C:\\A A 2:5020/1\r\nC:\\B B\0 2:5020/2\r\n", 34);
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\b  B\r\n");
    for (const std::vector<std::string>& args : { std::vector<std::string> { "--keep-links", "QN.BBS" },
             { "QN.BBS" }, { "--keep-links", "--force", "QN.BBS" } }) {
        SCOPED_TRACE(args.size());
        WriteFile(Dir / "AREAS.BBS", nul);
        ExpectFailure(Convert(args), "AREAS.BBS: line 2 holds NUL bytes, which no reader of it reads; mend it and run "
                                     "again; AREAS.BBS was left as it was");
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), nul);
    }
}

// A list saved as UTF-16 (Notepad's "Unicode"), with a byte order mark or
// without, in either order, is read as the source is: its links and its
// origin line are kept, and the new list is 8-bit text, as its readers
// read it. DOS, which can't hold it whole, refuses it.
TEST_F(Run, AListSavedAsUtf16IsReadAsTheSourceIs)
{
    auto utf16 = [](const std::string& Text, bool Little, bool Mark) {
        std::string wide = Mark ? (Little ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (char c : Text)
            wide.append(Little ? std::string { c, '\0' } : std::string { '\0', c });
        return wide;
    };
    const std::string text = "My BBS ! Sysop\r\nC:\\A A 2:5020/1\r\nC:\\B B 2:5020/2\r\n";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\b  B\r\n");
    const std::string kept = "My BBS ! Sysop\r\n" + Header + "C:\\A A 2:5020/1 \r\nC:\\B B 2:5020/2 \r\n";
    for (bool little : { true, false }) {
        for (bool mark : { true, false }) {
            SCOPED_TRACE(testing::Message() << (little ? "little" : "big") << (mark ? ", marked" : ""));
            const std::string wide = utf16(text, little, mark);
            WriteFile(Dir / "AREAS.BBS", wide);
            RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
            if (RunsUnderDos()) {
                EXPECT_EQ(r.Status, 1);
                EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), wide);
                continue;
            }
            EXPECT_EQ(r.Status, 0);
            ExpectStderr(r, "qn2areas: AREAS.BBS: read as UTF-16 text (an editor's \"Unicode\"); the new list is 8-bit "
                            "text, as its readers read it\r\n");
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), kept);
            // Without --keep-links, its links are not lost unseen either.
            WriteFile(Dir / "AREAS.BBS", wide);
            ExpectFailure(Convert({ "QN.BBS" }), "AREAS.BBS links 2 areas to other nodes, which converting would drop; use "
                                                 "--keep-links to keep them, or --drop-links to drop them");
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), wide);
        }
    }
}

} // namespace

// --keep TAG keeps the areas the source doesn't list, that its patterns
// name, as they stand: an echo the tosser made (autocreate) or the sysop
// added by hand. They are not counted as dropped, so that the guard
// against a cut source leaves them out too.
TEST_F(Run, KeepKeepsAreasTheSourceDoesNotList)
{
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    const std::string old = Header + "C:\\A A 1:2/3\r\n; made by the tosser\r\nC:\\AUTO\\X FIDO.AUTO 2:5020/1\r\n"
                                     "C:\\AUTO\\Y OTHER.ECHO 2:5020/1\r\n";
    WriteFile(Dir / "AREAS.BBS", old);
    RunResult r = Convert({ "-q", "--keep-links", "--keep", "fido.*", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: no longer listed, kept as a comment: OTHER.ECHO (the old AREAS.BBS, line 7), with 2:5020/1\r\n");
    const std::string kept = Header + "C:\\A A 1:2/3 \r\n; made by the tosser\r\nC:\\AUTO\\X FIDO.AUTO 2:5020/1 \r\n"
                                      ";dropped by qn2areas: C:\\AUTO\\Y OTHER.ECHO 2:5020/1\r\n";
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), kept);
    // The next run leaves it as it is.
    r = Convert({ "-q", "--keep-links", "--keep=FIDO.*", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), kept);
    // A source that lists it again takes it, with its links.
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\qn\\x  FIDO.AUTO\r\n");
    r = Convert({ "-q", "--keep-links", "--keep", "FIDO.*", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(ReadFile(Dir / "AREAS.BBS").find("\r\nC:\\QN\\X FIDO.AUTO 2:5020/1 \r\n"), std::string::npos);

    // Areas kept so are not dropped: no cut source is seen.
    std::string many = Header, kept10;
    for (int i = 0; i < 10; ++i) {
        std::string line = "C:\\T\\" + std::to_string(i) + " TOSSER." + std::to_string(i) + " 2:5020/1";
        many.append(line).append("\r\n");
        kept10.append(line).append(" \r\n");
    }
    WriteFile(Dir / "AREAS.BBS", many);
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    EXPECT_EQ(Convert({ "-q", "--keep-links", "QN.BBS" }).Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), many);
    r = Convert({ "-q", "--keep-links", "--keep", "TOSSER.?", "QN.BBS" });
    EXPECT_EQ(r.Status, 0) << r.Stderr;
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n" + kept10);

    // It reads the old list, so it needs --keep-links.
    r = Convert({ "--keep", "FIDO.*", "QN.BBS" });
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Stdout, "");
    ExpectStderr(r, "qn2areas: --keep works only with --keep-links, which reads the old list\r\nUsage: qn2areas "
                    "[OPTION]... SOURCE\r\nTry \"qn2areas --help\" for more.\r\n");
}

// A tag renamed in the BBS, the path kept, is a new area and one no
// longer listed: the second names the first, and the links to move.
TEST_F(Run, ARenameIsToldWithTheLinksToMove)
{
    WriteFile(Dir / "AREAS.BBS", Header + "C:\\QN\\A A 2:5020/9\r\nC:\\QN\\R46 R46.SYSOP 2:5020/1\r\nC:\\QN\\OLD OLD\r\n");
    WriteFile(Dir / "QN.BBS", "c:\\qn\\a  A\r\nc:\\qn\\r46  R46.SYSOPS\r\nc:\\qn\\old  NEW.NAME\r\nc:\\qn\\b  B\r\n");
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: new area, to link: R46.SYSOPS\r\nqn2areas: new area, to link: NEW.NAME\r\n"
                    "qn2areas: new area, to link: B\r\n"
                    "qn2areas: no longer listed, kept as a comment: R46.SYSOP (the old AREAS.BBS, line 5), with "
                    "2:5020/1; likely renamed R46.SYSOPS, the new area of its path: move its links there\r\n"
                    "qn2areas: no longer listed, dropped: OLD (the old AREAS.BBS, line 6); likely renamed NEW.NAME, the "
                    "new area of its path\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\QN\\A A 2:5020/9 \r\nC:\\QN\\R46 R46.SYSOPS \r\nC:\\QN\\OLD NEW.NAME \r\n"
                                               "C:\\QN\\B B \r\n;dropped by qn2areas: C:\\QN\\R46 R46.SYSOP 2:5020/1\r\n");
}

// A list sorted by hand keeps its order: each area stays where the old
// list has it, a heading with the areas under it, and a new area goes
// after the area before it in the source. The summary says once that the
// source's order differs; --source-order takes the source's.
TEST_F(Run, TheOldListsOrderIsKept)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS has no room to hold the new list: its areas take the source's order";
    const std::string old = Header + "; Local\r\nC:\\Z LOCAL.Z 1:2/3\r\nC:\\A LOCAL.A\r\n; Fido\r\nC:\\F FIDO.B 2:5020/1\r\n"
                                     "C:\\E FIDO.A 2:5020/1\r\n";
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "QN.BBS", "c:\\a  LOCAL.A\r\nc:\\n  LOCAL.NEW\r\nc:\\z  LOCAL.Z\r\nc:\\e  FIDO.A\r\nc:\\f  FIDO.B\r\n");
    RunResult r = Convert({ "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 3 areas; 1 area is new; 0 kept as comments, 0 dropped.\r\n"
                            "The areas stay in the old list's order, which the source's differs from at 2 places "
                            "(--source-order takes the source's)\r\nNew areas, to link:\r\n  LOCAL.NEW\r\n" + Done);
    const std::string kept = Header + "; Local\r\nC:\\Z LOCAL.Z 1:2/3 \r\nC:\\A LOCAL.A \r\nC:\\N LOCAL.NEW \r\n; Fido\r\n"
                                      "C:\\F FIDO.B 2:5020/1 \r\nC:\\E FIDO.A 2:5020/1 \r\n";
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), kept);
    // It settles: the next run changes nothing.
    r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), kept);
    // The source's order, asked for: a heading goes with the area below
    // it, and the first stays at the top.
    WriteFile(Dir / "AREAS.BBS", old);
    r = Convert({ "-q", "--keep-links", "--source-order", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "; Local\r\nC:\\A LOCAL.A \r\nC:\\N LOCAL.NEW \r\nC:\\Z LOCAL.Z 1:2/3 \r\n"
                                                    "C:\\E FIDO.A 2:5020/1 \r\n; Fido\r\nC:\\F FIDO.B 2:5020/1 \r\n");
}

// A list as the releases before this one wrote it (its passthru lines
// without a blank before the line end, which Squish on Linux reads with
// the CR on the last word) is taken over cleanly: the one blank is added,
// nothing else changes, and the next run changes nothing.
TEST_F(Run, AListAnEarlierReleaseWroteIsTakenOverCleanly)
{
    const std::string earlier = "My BBS ! Me\r\n" + Header + "C:\\QN\\A A 2:5020/1 2:5020/2 \r\n!C:\\QN\\B B \r\n$C:\\QN\\C C \r\n"
                                                              "#C:\\PT PT 2:5020/1\r\n; mine\r\n;dropped by qn2areas: C:\\QN\\GONE GONE 2:5020/9\r\n";
    WriteFile(Dir / "AREAS.BBS", earlier);
    WriteFile(Dir / "QN.BBS", "c:\\qn\\a  A\r\nc:\\qn\\b  B  jam\r\nc:\\qn\\c  C  squish\r\n");
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "");
    std::string now = earlier;
    now.insert(now.find("2:5020/1\r\n; mine") + 8, " ");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), now);
    r = Convert({ "-q", "--keep-links", "--check", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), now);
}
