// End-to-end: the options, the source named "-", usage errors, and the
// warnings about a source that does not look like an area list.

#include "e2e_support.h"

namespace {

const std::string Source = "a  A  jam\r\n";
const std::string Areas = Header + "!A A \r\n";
const std::string UsageLines = "Usage: qn2areas [--origin TEXT] [--] SOURCE\r\nTry \"qn2areas --help\" for more.\r\n";

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    std::string stdout_;
    std::string stderr_;
    int status;
    std::string areas; // AREAS.BBS afterwards
    bool onDos = true; // false: DOS can't express it, or has no --origin
};

std::string Refused(const std::string& message)
{
    return "qn2areas: " + message + "\r\n" + UsageLines;
}

std::string OriginRefused(const std::string& rule)
{
    return Refused("--origin: the origin line must " + rule);
}

TEST_F(Run, CommandLines)
{
    const std::string bangRule = "hold exactly one \"!\", as in \"My BBS ! Sysop Name\"";
    const std::string startRule = "not start with \"%\", \"@\", \"-\", \"#\" or \"P \"";
    const std::string controls = "not hold control characters";
    const CommandCase cases[] = {
        { "--origin TEXT", { "--origin", "My BBS ! John Doe", "QN.BBS" }, Title + Done, "", 0,
            "My BBS ! John Doe\r\n" + Areas, false },
        { "--origin=TEXT", { "--origin=The Keep, 2:5020/1 ! Ann", "QN.BBS" }, Title + Done, "", 0,
            "The Keep, 2:5020/1 ! Ann\r\n" + Areas, false },
        { "origin of 60 characters", { "--origin", std::string(56, 'o') + " ! S", "QN.BBS" }, Title + Done, "", 0,
            std::string(56, 'o') + " ! S\r\n" + Areas, false },
        { "options after the source are ignored", { "QN.BBS", "--origin", "A ! B" }, Title + Done, "", 0, Areas, false },
        { "no \"!\"", { "--origin", "My BBS", "QN.BBS" }, "", OriginRefused(bangRule), 2, OldList, false },
        { "two \"!\"", { "--origin", "My ! BBS ! Sysop", "QN.BBS" }, "", OriginRefused(bangRule), 2, OldList, false },
        { "empty origin", { "--origin=", "QN.BBS" }, "", OriginRefused(bangRule), 2, OldList, false },
        { "\"!\" first", { "--origin", "! Sysop", "QN.BBS" }, "", OriginRefused("not start with \"!\""), 2, OldList, false },
        { "\";\"", { "--origin", "My BBS; 2:5020/1 ! Sysop", "QN.BBS" }, "", OriginRefused("not hold \";\""), 2,
            OldList, false },
        { "61 characters", { "--origin", std::string(57, 'o') + " ! S", "QN.BBS" }, "",
            OriginRefused("not be longer than 60 characters"), 2, OldList, false },
        { "starts with %", { "--origin", "%BBS ! S", "QN.BBS" }, "", OriginRefused(startRule), 2, OldList, false },
        { "starts with @", { "--origin", "@BBS ! S", "QN.BBS" }, "", OriginRefused(startRule), 2, OldList, false },
        { "starts with -", { "--origin", "-BBS ! S", "QN.BBS" }, "", OriginRefused(startRule), 2, OldList, false },
        { "starts with #", { "--origin", "#BBS ! S", "QN.BBS" }, "", OriginRefused(startRule), 2, OldList, false },
        { "starts with P and a space", { "--origin", "P BBS ! S", "QN.BBS" }, "", OriginRefused(startRule), 2,
            OldList, false },
        { "tab", { "--origin", "My\tBBS ! S", "QN.BBS" }, "", OriginRefused(controls), 2, OldList, false },
        { "CR LF", { "--origin", "My BBS ! S\r\nC:\\X X", "QN.BBS" }, "", OriginRefused(controls), 2, OldList, false },
        { "Ctrl-Z", { "--origin", "My BBS ! S\x1a", "QN.BBS" }, "", OriginRefused(controls), 2, OldList, false },
        { "--origin without its text", { "--origin" }, "", Refused("--origin needs the text of the origin line"), 2,
            OldList, false },
        { "--origin without a source", { "--origin", "A ! B" }, "", Refused("no source list named"), 2, OldList, false },
        { "-- without a source", { "--" }, "", Refused("no source list named"), 2, OldList },
        { "empty source name", { "" }, "", Refused("the source name is empty"), 2, OldList, false },
        { "--version", { "--version" }, "qn2areas 1.1.0\r\n", "", 0, OldList },
        { "--version before a source", { "--version", "QN.BBS" }, "qn2areas 1.1.0\r\n", "", 0, OldList },
        { "a name that starts with -", { "-x.bbs" }, Title + Done, "", 0, Header + "X X \r\n" },
        { "-- and a name that starts with -", { "--", "-x.bbs" }, Title + Done, "", 0, Header + "X X \r\n" },
        { "-- then --help as a name", { "--", "--help" }, Title, "qn2areas: cannot open --help: No such file or directory\r\n",
            1, OldList },
        { "a file named - as ./-", { "./-" }, Title + Done, "", 0, Header + "D D \r\n", false },
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (RunsUnderDos() && !c.onDos)
            continue;
        fs::remove_all(Dir);
        fs::create_directory(Dir);
        WriteFile(Dir / "QN.BBS", Source);
        WriteFile(Dir / "-x.bbs", "x  X\r\n");
        WriteFile(Dir / "-", "d  D\r\n");
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert(c.args);
        EXPECT_EQ(r.Stdout, c.stdout_);
        ExpectStderr(r, c.stderr_);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.areas);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "-", "-x.bbs", "AREAS.BBS", "QN.BBS" }));
    }
}

TEST_F(Run, HelpListsEveryOptionAndTouchesNothing)
{
    WriteFile(Dir / "AREAS.BBS", OldList);
    for (const std::vector<std::string>& args : { std::vector<std::string> { "--help" },
             std::vector<std::string> { "--help", "QN.BBS" } }) {
        RunResult r = Convert(args);
        EXPECT_EQ(r.Status, 0);
        ExpectStderr(r, "");
        // DOS has no --origin: its text would need spaces.
        const std::string synopsis = RunsUnderDos() ? "Usage: qn2areas [--] SOURCE\r\n"
                                                    : "Usage: qn2areas [--origin TEXT] [--] SOURCE\r\n";
        EXPECT_EQ(r.Stdout.rfind(synopsis, 0), 0u) << r.Stdout;
        for (const char* word : { "--help", "--version", "  --  ", "\"-\" reads standard input", "Exit status: 0",
                 "1 a file", "2 the command line" })
            EXPECT_NE(r.Stdout.find(word), std::string::npos) << word;
        EXPECT_EQ(r.Stdout.find("--origin") != std::string::npos, !RunsUnderDos());
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS" }));
    }
}

TEST_F(Run, OriginLineComesFirstAndTheRestIsUnchanged)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "--origin needs spaces, which a DOS command line can't quote, so DOS has no such option";
    fs::copy_file(QN2AREAS_SAMPLE, Dir / "QN.BBS");
    ExpectSuccess(Convert({ "QN.BBS" }));
    std::string without = ReadFile(Dir / "AREAS.BBS");
    ExpectSuccess(Convert({ "--origin", "Quenmarel Point, 2:5020/1.1 ! Ann Sysop", "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Quenmarel Point, 2:5020/1.1 ! Ann Sysop\r\n" + without);
    // Not upper-cased; other letters as given. Windows takes the command
    // line as Unicode and writes the DOS code page, where "é" is 0x82.
    if (RunsUnderLauncher()) {
        ExpectSuccess(Convert({ "--origin=Trésor ! Léo", "QN.BBS" }));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Tr\x82sor ! L\x82o\r\n" + without);
        RunResult r = Convert({ "--origin=Станция ! 駅", "QN.BBS" });
        EXPECT_EQ(r.Status, 2);
        ExpectStderr(r, OriginRefused("hold only characters of the DOS code page"));
    } else {
        ExpectSuccess(Convert({ "--origin=Tr\xe9sor ! L\xe9o", "QN.BBS" }));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Tr\xe9sor ! L\xe9o\r\n" + without);
    }
}

TEST_F(Run, DashReadsStandardInput)
{
    WriteFile(Dir / "piped", "a  A  jam\r\n" + std::string(130, 'y') + "\r\nb  B\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.StdinPath = (Dir / "piped").string();
    RunResult r = Convert({ "-" }, options);
    EXPECT_EQ(r.Stdout, Title + Done);
    ExpectStderr(r,
        "qn2areas: standard input: line 2 is longer than 128 characters; only the first 128 were converted\r\n");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "!A A \r\n" + std::string(128, 'Y') + " \r\nB B \r\n");
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "piped" }));
}

TEST_F(Run, WarnsOfASourceThatIsNoAreaList)
{
    struct WarningCase {
        const char* name;
        std::string source;
        std::string stderr_;
        std::string areas;
    };
    const WarningCase cases[] = {
        { "a NUL byte, warned once", std::string("a  A\r\nb\0  B\r\n\0\r\n", 15),
            "qn2areas: QN.BBS: line 2 holds a NUL byte; is it a text file?\r\n", Header + "A A \r\n" + std::string("B\0 B \r\n\0 \r\n", 11) },
        { "a program's bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\r\n", 22),
            "qn2areas: QN.BBS: line 1 holds a NUL byte; is it a text file?\r\n",
            Header + std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0 \r\n", 23) },
        { "only comments", "% my areas\r\n@ none yet\r\n\r\n",
            "qn2areas: QN.BBS: no areas found; AREAS.BBS lists none\r\n", Header },
        { "a NUL after the Ctrl-Z is not read", std::string("a  A\r\n\x1a\0", 8), "", Header + "A A \r\n" },
        { "a NUL in a comment, and no areas", std::string("\r\n% areas\0\r\n", 12),
            "qn2areas: QN.BBS: line 2 holds a NUL byte; is it a text file?\r\n"
            "qn2areas: QN.BBS: no areas found; AREAS.BBS lists none\r\n",
            Header },
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert({ "QN.BBS" });
        EXPECT_EQ(r.Stdout, Title + Done);
        ExpectStderr(r, c.stderr_);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.areas);
    }
}

} // namespace
