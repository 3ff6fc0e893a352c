// End-to-end: the options, the source named "-", usage errors, and the
// warnings about a source that does not look like an area list.

#include "e2e_support.h"

#include <cctype>

namespace {

// The smallest source whose area gets a mark: a path, a tag and the word that makes it a JAM base,
// with blanks between them.
const std::string Source = "a  A  jam\r\n";
// What Source turns into: the path upper-cased, "!" in front for JAM, the type word gone and one
// blank after the tag. That "!" can be taken for an origin line, so the rows below that convert
// Source without --origin expect the OriginTaken warning as well.
const std::string Areas = Header + "!A A \r\n";
// The tail of a usage error, which goes with status 2. A failure after the command line was
// accepted, such as a source that can't be opened, has status 1 and comes without these lines.
const std::string UsageLines = "Usage: qn2areas [OPTION]... SOURCE\r\nTry \"qn2areas --help\" for more.\r\n";

// One command line with everything it must leave behind: both outputs, the exit status and the
// list. The underscores keep stdout_ and stderr_ clear of the standard macros stdout and stderr,
// which can't serve as portable member names.
struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    std::string stdout_;
    std::string stderr_;
    int status;
    std::string areas; // AREAS.BBS afterwards
    // Defaults to true and stands last, so that a row has to name it only to be left out on DOS.
    bool onDos = true; // false: DOS can't express it, or has no --origin
};

// Builds the whole of standard error for a usage error, so a row holds just the words that differ.
// Refused("unknown option -x") gives the program's name, that message, a CR LF and then the two
// usage lines.
std::string Refused(const std::string& message)
{
    return "qn2areas: " + message + "\r\n" + UsageLines;
}

// Narrows Refused to the origin line's rules: a row passes what follows "must", and the usage
// lines still come at the end.
std::string OriginRefused(const std::string& rule)
{
    return Refused("the origin line must " + rule);
}

TEST_F(Run, CommandLines)
{
    // Expected for no "!", for two of them and for an empty text alike, since all three break the
    // same count.
    const std::string bangRule = "hold exactly one \"!\", as in \"My BBS ! Sysop\"";
    // One message covers all five forbidden starts, so each start has a row of its own below; a
    // check that lost one of them would fail just that row. A "!" in front has a different
    // message.
    const std::string startRule = "not start with \"%\", \"@\", \"-\", \"#\" or \"P \"";
    const std::string controls = "not hold control characters";
    // The length limit is tested from both sides: 56 letters and " ! S" make 60 characters, which
    // pass, and 57 make 61, which are refused. Refused rows expect OldList, so a usage error must
    // leave the list alone. After "--" a word is a name even if it looks like an option: "--help"
    // is then a source that can't be opened, with the title already printed and status 1 instead
    // of 2. The CR in a --map-path text must show as \r in the message.
    const CommandCase cases[] = {
        { "--origin TEXT", { "--origin", "My BBS ! John Doe", "QN.BBS" }, Title + Done, "", 0,
            "My BBS ! John Doe\r\n" + Areas, false },
        { "--origin=TEXT", { "--origin=The Keep, 2:5020/1 ! Ann", "QN.BBS" }, Title + Done, "", 0,
            "The Keep, 2:5020/1 ! Ann\r\n" + Areas, false },
        { "origin of 60 characters", { "--origin", std::string(56, 'o') + " ! S", "QN.BBS" }, Title + Done, "", 0,
            std::string(56, 'o') + " ! S\r\n" + Areas, false },
        { "options after the source", { "QN.BBS", "--origin", "A ! B" }, Title + Done, "", 0, "A ! B\r\n" + Areas, false },
        { "--origin with a text of one word, as DOS has it", { "--origin", "MyBBS!Sysop", "QN.BBS" }, Title + Done, "", 0,
            "MyBBS!Sysop\r\n" + Areas },
        { "--origin=TEXT of one word", { "QN.BBS", "--origin=MyBBS!Sysop" }, Title + Done, "", 0, "MyBBS!Sysop\r\n" + Areas },
        { "-q", { "-q", "QN.BBS" }, "", OriginTaken("AREAS.BBS", "A"), 0, Areas },
        { "--quiet after the source", { "QN.BBS", "--quiet" }, "", OriginTaken("AREAS.BBS", "A"), 0, Areas },
        { "bundled -qf", { "-qf", "QN.BBS" }, "", OriginTaken("AREAS.BBS", "A"), 0, Areas },
        { "an unknown option", { "--verbose", "QN.BBS" }, "", Refused("unknown option --verbose"), 2, OldList },
        { "no abbreviations", { "QN.BBS", "--back" }, "", Refused("unknown option --back"), 2, OldList },
        { "options have one spelling", { "--Help" }, "", Refused("unknown option --Help"), 2, OldList },
        { "an unknown letter in a bundle", { "-qx", "QN.BBS" }, "", Refused("unknown option -x"), 2, OldList },
        { "a long option with one \"-\" is named as it was meant", { "-keep-links", "QN.BBS" }, "",
            Refused("unknown option -keep-links (did you mean --keep-links?)"), 2, OldList },
        { "and with its text", { "-exclude=NETMAIL", "QN.BBS" }, "",
            Refused("unknown option -exclude=NETMAIL (did you mean --exclude=NETMAIL?)"), 2, OldList },
        { "--quiet takes no text", { "--quiet=yes", "QN.BBS" }, "", Refused("unknown option --quiet=yes"), 2, OldList },
        { "-o without a name", { "QN.BBS", "-o" }, "", Refused("-o needs the name of the new list"), 2, OldList },
        { "--output without a name", { "QN.BBS", "--output" }, "", Refused("--output needs the name of the new list"), 2,
            OldList },
        { "--output= empty", { "QN.BBS", "--output=" }, "", Refused("the name of the new list is empty"), 2, OldList },
        { "--exclude without a tag", { "QN.BBS", "--exclude" }, "",
            Refused("--exclude needs the tag of the area to leave out"), 2, OldList },
        { "--exclude= empty", { "QN.BBS", "--exclude=" }, "", Refused("the tag of --exclude is empty"), 2, OldList },
        { "--map-path without TO", { "QN.BBS", "--map-path", "C:\\QN" }, "",
            Refused("--map-path takes FROM=TO, TO at most 128 characters with no blank, \";\" or control character: "
                    "C:\\QN"), 2, OldList },
        { "--map-path with a CR in TO, which would end its lines", { "QN.BBS", "--map-path", "C:\\QN\\=D:\\\rX\\" }, "",
            Refused("--map-path takes FROM=TO, TO at most 128 characters with no blank, \";\" or control character: "
                    "C:\\QN\\=D:\\\\rX\\"), 2, OldList, false },
        { "--map-path with a TO that readers take for a mark", { "QN.BBS", "--map-path", "C:\\QN\\=-/bbs/" }, "",
            Refused("--map-path: TO may not start with \"-\", \"#\", \"!\", \"$\", \";\", \"%\" or \"@\", which "
                    "readers take for a mark or a comment: C:\\QN\\=-/bbs/"), 2, OldList },
        { "--reader with a name it does not know", { "QN.BBS", "--reader", "fastecho" }, "",
            Refused("--reader takes golded, msged, squish or squish-dos, not fastecho"), 2, OldList },
        { "a second source", { "QN.BBS", "OUT.BBS" }, "", Refused("one source only: OUT.BBS (use -o to name the new list)"),
            2, OldList },
        { "a second source after --", { "--", "QN.BBS", "-x.bbs" }, "",
            Refused("one source only: -x.bbs (use -o to name the new list)"), 2, OldList },
        { "an option after --", { "QN.BBS", "--", "-q" }, "", Refused("one source only: -q (use -o to name the new list)"),
            2, OldList },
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
        { "a name that starts with - is an option", { "-x.bbs" }, "", Refused("unknown option -x"), 2, OldList },
        { "a name that starts with - as ./-x.bbs", { "./-x.bbs" }, Title + Done, "", 0, Header + "X X \r\n", false },
        { "-- and a name that starts with -", { "--", "-x.bbs" }, Title + Done, "", 0, Header + "X X \r\n" },
        { "-- then --help as a name", { "--", "--help" }, Title, "qn2areas: cannot open --help: No such file or directory\r\n",
            1, OldList },
        { "a file named - as ./-", { "./-" }, Title + Done, "", 0, Header + "D D \r\n", false },
    };
    for (const CommandCase& c : cases) {
        // Adds the row's name to any failure inside the loop; without it a failed check would not
        // tell which of the many rows it was.
        SCOPED_TRACE(c.name);
        if (RunsUnderDos() && !c.onDos)
            continue;
        // Every row starts from an empty directory, because the row before may have replaced
        // AREAS.BBS.
        fs::remove_all(Dir);
        fs::create_directory(Dir);
        WriteFile(Dir / "QN.BBS", Source);
        // This file and the next one exist in every row. So "-x.bbs" given plainly is refused for
        // its form, as an option, and not because there is no such file, while "--" or "./" in
        // front reaches it.
        WriteFile(Dir / "-x.bbs", "x  X\r\n");
        WriteFile(Dir / "-", "d  D\r\n");
        // The old list is there before each run, so a refusal can be told from a run that wrote
        // nothing because of an empty directory.
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert(c.args);
        EXPECT_EQ(r.Stdout, c.stdout_);
        ExpectStderr(r, c.stderr_);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.areas);
        // The full set of names is compared, so a temporary file, a backup or a list under another
        // name left in the directory fails the row, for conversions as for refusals.
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "-", "-x.bbs", "AREAS.BBS", "QN.BBS" }));
    }
}

// A name may hold any byte: none may drive the terminal or forge a line.
TEST_F(Run, NamesInMessagesShowTheirControlCharacters)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "a DOS command line ends a word at any control character";
    // Windows refuses such a name outright, in words of its own.
    const std::string why = RunsUnderLauncher() ? "Invalid argument" : "No such file or directory";
    // The name carries an escape sequence that sets a terminal's title, a bell, and a CR LF
    // followed by text that looks like a message of the program's own.
    RunResult r = Convert({ "x\x1b]0;pwned\a\r\nqn2areas: fake message" });
    // ESC comes out as \e, the bell as \x07 and the line end as \r\n in letters. The forged text
    // thus stays inside the one real message line instead of starting a line of its own.
    ExpectFailure(r, "cannot open x\\e]0;pwned\\x07\\r\\nqn2areas: fake message: " + why);
    // The same must hold for option names, which are refused on another path than file names: this
    // one holds the sequence that clears a screen.
    r = Convert({ "--\x1b[2J" });
    EXPECT_EQ(r.Status, 2);
    // The first 32 characters are the message up to and including "\e[2J": 25 for "qn2areas:
    // unknown option ", 2 for the dashes and 5 for the sequence as shown. What follows is left out
    // of the comparison.
    EXPECT_EQ(r.Stderr.substr(0, 32), "qn2areas: unknown option --\\e[2J");
}

TEST_F(Run, HelpListsEveryOptionAndTouchesNothing)
{
    // QN.BBS is deliberately absent from the directory in this test, so the commands that name it
    // succeed only if help is answered before the source is opened.
    WriteFile(Dir / "AREAS.BBS", OldList);
    // Help is asked for in its long and short form, before a source, after one and without any,
    // since it has to win wherever it stands.
    std::vector<std::vector<std::string>> asks = { { "--help" }, { "--help", "QN.BBS" }, { "-h" }, { "QN.BBS", "-h" } };
    // DOS and Windows tools answer "/?" too.
    if (RunsUnderLauncher())
        asks.push_back({ "/?" });
    for (const std::vector<std::string>& args : asks) {
        SCOPED_TRACE(args[0]);
        RunResult r = Convert(args);
        EXPECT_EQ(r.Status, 0);
        ExpectStderr(r, "");
        // rfind with position 0 can match at the very start alone, so this is a "starts with"
        // test; the 0u matches the unsigned type that rfind returns.
        EXPECT_EQ(r.Stdout.rfind("Usage: qn2areas [OPTION]... SOURCE\r\n", 0), 0u) << r.Stdout;
        // Each word is looked for by itself, so the help text may be laid out anew, but an option,
        // an exit status or an example dropped from it is named in the failure.
        for (const char* word : { "-h, --help", "-V, --version", "\"-\" reads standard input", "-o, --output FILE",
                 "--origin", "--keep-links", "--backup", "--keep-case", "-f, --force", "-q, --quiet", "--check",
                 "Every night, from ", "--keep-links --backup", "Exit status: 0", "1 failed, the old list kept",
                 "2 wrong command line", "3 --check", "4 replaced", "--keep-paths", "--map-path FROM=TO", "--exclude TAG",
                 "--keep TAG", "--source-order", "--reader NAME", "--drop-links", "--lf", "--crlf", "--log FILE" })
            EXPECT_NE(r.Stdout.find(word), std::string::npos) << word;
        // It fits a 25-line screen with the prompt, and each line an
        // 80-column one, with room for the cursor.
        std::size_t lines = 0;
        // Walks the text from one CR LF to the next: end - at is the line's width without its line
        // end, and end + 2 is where the next line starts. Text after the last CR LF would not be
        // counted as a line.
        for (std::size_t at = 0, end; (end = r.Stdout.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
            EXPECT_LE(end - at, 79u) << r.Stdout.substr(at, end - at);
        EXPECT_LE(lines, 24u) << r.Stdout;
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS" }));
    }
}

TEST_F(Run, OriginLineComesFirstAndTheRestIsUnchanged)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "an origin line with spaces, which a DOS command line can't quote";
    // The sample holds many kinds of lines, so the comparison below covers a list of real size and
    // not just one area.
    fs::copy_file(QN2AREAS_SAMPLE, Dir / "QN.BBS");
    ExpectSuccess(Convert({ "QN.BBS" }), NetmailWarning(3) + OriginTaken("AREAS.BBS", "LOCAL", false, 5));
    // The list without an origin line is the yardstick for the runs that follow: each must give
    // the origin line, a CR LF and then exactly these bytes.
    std::string without = ReadFile(Dir / "AREAS.BBS");
    ExpectSuccess(Convert({ "--origin", "Quenmarel Point, 2:5020/1.1 ! Ann Sysop", "QN.BBS" }), NetmailWarning(3));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Quenmarel Point, 2:5020/1.1 ! Ann Sysop\r\n" + without);
    // Not upper-cased; other letters as given. Windows takes the command
    // line as Unicode and writes the DOS code page, where "é" is 0x82.
    if (RunsUnderLauncher()) {
        // This source text is UTF-8, while the list must hold one byte for each "é", so the test
        // shows a real conversion and not a copy of bytes.
        ExpectSuccess(Convert({ "--origin=Trésor ! Léo", "QN.BBS" }), NetmailWarning(3));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Tr\x82sor ! L\x82o\r\n" + without);
        RunResult r = Convert({ "--origin=Станция ! 駅", "QN.BBS" });
        EXPECT_EQ(r.Status, 2);
        // The refusal names the code page by its number (437 or 850, in
        // which "é" is 0x82).
        const std::string said = "qn2areas: the origin line must hold only characters of code page ";
        EXPECT_EQ(r.Stderr.substr(0, said.size()), said);
        // The size is tested first because the character after the expected text is read next. The
        // cast is needed since isdigit is undefined for a negative char other than EOF.
        EXPECT_TRUE(r.Stderr.size() > said.size() && std::isdigit(static_cast<unsigned char>(r.Stderr[said.size()])))
            << r.Stderr;
    } else {
        // Here the argument is plain bytes. A lone 0xE9 is not valid UTF-8, yet it must reach the
        // list unchanged, with no conversion or refusal.
        ExpectSuccess(Convert({ "--origin=Tr\xe9sor ! L\xe9o", "QN.BBS" }), NetmailWarning(3));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "Tr\xe9sor ! L\xe9o\r\n" + without);
    }
}

// --version names the version, and where the build is of a checkout,
// the commit of its sources, with "-dirty" where they differed from it.
TEST_F(Run, VersionNamesTheBuildsCommit)
{
    WriteFile(Dir / "AREAS.BBS", OldList);
    // As with help, the version is asked for with and without a source that does not exist, in
    // both spellings and on either side of it.
    for (const std::vector<std::string>& args :
        { std::vector<std::string> { "--version" }, { "--version", "QN.BBS" }, { "-V" }, { "QN.BBS", "-V" } }) {
        RunResult r = Convert(args);
        EXPECT_EQ(r.Status, 0);
        ExpectStderr(r, "");
        std::string shown = r.Stdout;
        // An ASSERT, because the cuts below rely on these 14 characters being there: substr throws
        // when its start lies past the end of the string.
        ASSERT_EQ(shown.rfind("qn2areas 1.1.0", 0), 0u) << shown;
        // What stands between the version and the final CR LF: nothing, or a blank and the commit
        // in brackets. The 14 is the length of "qn2areas 1.1.0", the 2 that of the line end.
        std::string commit = shown.substr(14, shown.size() - 14 - 2);
        EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
        // The accepted form is " (", twelve hex digits and ")", which makes 15 characters, or the
        // same with "-dirty" before the bracket. Searching from position 2 for the first character
        // that is no hex digit must give 14, which proves that positions 2 to 13 hold exactly
        // twelve digits. The test of the size comes first and keeps the later substr calls within
        // the string.
        bool named = commit.size() >= 15 && commit.substr(0, 2) == " (" && commit.back() == ')'
            && commit.find_first_not_of("0123456789abcdef", 2) == 14
            && (commit.size() == 15 || commit.substr(14) == "-dirty)");
        // Nothing after the version is right too: a build that is not made from a checkout has no
        // commit to name.
        EXPECT_TRUE(commit.empty() || named) << commit;
    }
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
}

TEST_F(Run, DashReadsStandardInput)
{
    // The second line is 130 characters with no blank in it, so it is both too long and without a
    // tag, and one line sets off two different warnings.
    WriteFile(Dir / "piped", "a  A  jam\r\n" + std::string(130, 'y') + "\r\nb  B\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.StdinPath = (Dir / "piped").string();
    RunResult r = Convert({ "-" }, options);
    EXPECT_EQ(r.Stdout, Title + Done);
    ExpectStderr(r,
        "qn2areas: standard input: line 2 is longer than 128 characters; only the first 128 were converted\r\n"
        "qn2areas: standard input: line 2: " + std::string(128, 'Y') + " has no area tag\r\n"
            + OriginTaken("AREAS.BBS", "A") + TaglessRead("AREAS.BBS", 5, std::string(128, 'Y')));
    EXPECT_EQ(r.Status, 0);
    // The line without a tag is kept, cut to 128 characters and upper-cased, with the blank that
    // would otherwise stand before and after a tag. The line after it is converted as usual, so
    // the rest of the long line must not spill over into it.
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "!A A \r\n" + std::string(128, 'Y') + " \r\nB B \r\n");
    // "-" must mean the input stream and nothing else, so no file of that name may turn up.
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "piped" }));
}

TEST_F(Run, WarnsOfASourceThatIsNoAreaList)
{
    // Sources with a NUL byte are built with an explicit length, because a string made from the
    // bare literal would end at the first NUL. "\x7f" stands apart from "ELF" since E is a hex
    // digit and would be read as part of the escape.
    struct WarningCase {
        const char* name;
        std::string source;
        std::string stderr_;
        std::string areas;
    };
    // With --force, which converts what would be refused.
    const WarningCase cases[] = {
        { "a NUL byte: each line that holds one is left out", std::string("a  A\r\nb\0  B\r\n\0\r\nc  C\r\n", 21),
            "qn2areas: QN.BBS: line 2 holds a NUL byte; it was left out\r\n"
            "qn2areas: QN.BBS: line 3 holds a NUL byte; it was left out\r\n",
            Header + "A A \r\nC C \r\n" },
        { "a program's bytes", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\r\n", 22),
            "qn2areas: QN.BBS: line 1 holds a NUL byte; it was left out\r\n"
            "qn2areas: QN.BBS: no areas found\r\n",
            Header },
        { "only comments", "% my areas\r\n@ none yet\r\n\r\n",
            "qn2areas: QN.BBS: no areas found\r\n", Header },
        { "a NUL after the Ctrl-Z is not read", std::string("a  A\r\n\x1a\0", 8), "", Header + "A A \r\n" },
        { "a NUL in a comment, and no areas", std::string("\r\n% areas\0\r\n", 12),
            "qn2areas: QN.BBS: line 2 holds a NUL byte; it was left out\r\n"
            "qn2areas: QN.BBS: no areas found\r\n",
            Header },
    };
    // Each row puts the old list back first, so a row that expects the header alone also shows
    // that --force replaces a good list with an empty one.
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert({ "--force", "QN.BBS" });
        EXPECT_EQ(r.Stdout, Title + Done);
        // The whole of standard error is compared, so a warning too many fails as well. That
        // matters for the NUL after the Ctrl-Z, where nothing may be said because the text ends at
        // the Ctrl-Z.
        ExpectStderr(r, c.stderr_);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.areas);
    }
}

// Counterpart of the test above without --force: what was a warning there is a refusal here, as
// long as there is something to refuse for.
TEST_F(Run, AWrongSourceNeverReplacesAGoodList)
{
    // Two fields use the empty string as a sign: an empty oldList means that the file is not made
    // at all, and an empty message that the run must succeed. An old list that exists but has no
    // bytes can't be expressed here.
    struct RefusalCase {
        const char* name;
        std::string source;
        std::string oldList; // empty: none
        std::string message;  // empty: converted
    };
    const std::string nul = "QN.BBS holds NUL bytes, so it is not a text list; AREAS.BBS was left as it was";
    // The "1" is the number of areas in OldList, so this text goes only with rows that start from
    // that list.
    const std::string empty = "QN.BBS gives no areas, while AREAS.BBS lists 1; AREAS.BBS was left as it was "
                              "(--force empties it anyway)";
    std::string bigList;
    // About 600,000 bytes of good lines, so that the NUL put after them lies far from the start. A
    // check that looked at the beginning of the source alone would pass this one and replace the
    // list.
    for (int i = 0; i < 30000; ++i)
        bigList += "c:\\msg\\a  AREA" + std::to_string(i) + "\r\n";
    // The two refusals have different conditions. A NUL is refused even where there is no old list
    // to lose. A source without areas is refused only if the old list has some: with no old list,
    // or with one that holds nothing but comments, an empty list is written, since no area is
    // lost.
    const RefusalCase cases[] = {
        { "a program", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\r\n", 22), OldList, nul },
        { "a NUL late in a large source", bigList + std::string("a\0  A\r\n", 7), OldList, nul },
        { "a NUL and no old list", std::string("a\0  A\r\n", 7), "", nul },
        { "an empty source", "", OldList, empty },
        { "only comments", "% none yet\r\n", OldList, empty },
        { "an old list whose comments are no areas", "", ";\r\n; x\r\n", "" },
        { "no old list", "", "", "" },
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Dir);
        fs::create_directory(Dir);
        WriteFile(Dir / "QN.BBS", c.source);
        if (!c.oldList.empty())
            WriteFile(Dir / "AREAS.BBS", c.oldList);
        RunResult r = Convert({ "QN.BBS" });
        // Rows that convert have no areas in their source, so the new list must be the header and
        // nothing else. They leave the loop here, since --force would have no refusal to override.
        if (c.message.empty()) {
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header);
            continue;
        }
        ExpectFailure(r, c.message);
        // With no old list, a refused run must not create one either, not even an empty file.
        if (c.oldList.empty())
            EXPECT_EQ(Names(Dir), (std::set<std::string> { "QN.BBS" }));
        else
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.oldList);
        // The source, and the old list if there was one: nothing else may be left from the refused
        // run.
        EXPECT_EQ(Names(Dir).size(), c.oldList.empty() ? 1u : 2u);
        // --force converts, as before these checks.
        r = Convert({ "-f", "QN.BBS" });
        EXPECT_EQ(r.Status, 0);
        // Just the header is compared, because the rows differ in what follows it: the large
        // source gives thousands of areas, the others none.
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS").substr(0, Header.size()), Header);
    }
}

// A list saved as UTF-16 whose characters are all ASCII is the same list;
// one with any other character is refused, --force or not.
// A list saved as UTF-16, with its byte order mark or without one, is
// read as the same list in UTF-8 is, from a file as from a pipe.
TEST_F(Run, AUtf16ListIsReadAsTheSameListInUtf8)
{
    std::string list = "% my areas\r\n";
    // Nine thousand lines come to more than half a million bytes as UTF-16, far more than fits a
    // small read buffer, so characters and lines have to be joined across reads.
    for (int i = 0; i < 9000; ++i)
        list += "c:\\msg\\a" + std::to_string(i) + "  AREA." + std::to_string(i) + "  squish\r\n";
    // UTF-16 of ASCII and of the letters below, each given as its code.
    auto utf16 = [](const std::vector<unsigned>& Units, bool Little, bool Mark) {
        // The mark is the code 0xFEFF in the byte order of the text: FF FE when little-endian, FE
        // FF when big-endian. Without it, the reader has to find the order from the text itself.
        std::string out = Mark ? (Little ? "\xff\xfe" : "\xfe\xff") : "";
        for (unsigned u : Units) {
            // Splits a code into its two bytes: 0x436 gives low 0x36 and high 0x04, written 36 04
            // little-endian and 04 36 big-endian. A code must fit in 16 bits, since no surrogate
            // pairs are made.
            char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
            out += Little ? low : high;
            out += Little ? high : low;
        }
        return out;
    };
    // Widens each character to a code of its own. This holds for ASCII only: where char is signed,
    // a byte above 0x7F would turn into a huge number.
    auto units = [](const std::string& Ascii) { return std::vector<unsigned>(Ascii.begin(), Ascii.end()); };
    WriteFile(Dir / "QN.BBS", list);
    // An ASSERT, since the list made here from plain 8-bit text is what every UTF-16 form is
    // compared with; without it the comparisons below would mean nothing.
    ASSERT_EQ(Convert({ "-o", "EIGHT.BBS", "QN.BBS" }).Status, 0);
    const std::string want = ReadFile(Dir / "EIGHT.BBS");
    // "c:\\\u0436  \u0416  @\u4e2d" and then a Ctrl-Z with text after it: in UTF-8, the same list.
    std::vector<unsigned> letters = { 'c', ':', '\\', 0x436, ' ', ' ', 0x416, ' ', ' ', '@', 0x4E2D, '\r', '\n',
        'b', ' ', 'B', '\r', '\n', 0x1A, 0x44F, '\r', '\n' };
    // The codes listed above as UTF-8 bytes: 0x436 is D0 B6, 0x416 is D0 96, 0x4E2D is E4 B8 AD
    // and 0x44F is D1 8F. The last one stands after the Ctrl-Z and so must not reach the list.
    WriteFile(Dir / "QN.BBS", "c:\\\xd0\xb6  \xd0\x96  @\xe4\xb8\xad\r\nb B\r\n\x1a\xd1\x8f\r\n");
    ASSERT_EQ(Convert({ "-o", "UTF8.BBS", "QN.BBS" }).Status, 0);
    const std::string wantLetters = ReadFile(Dir / "UTF8.BBS");
    // Both byte orders, each with and without its mark, make four forms of the same text, and all
    // of them must give the same lists.
    for (bool little : { true, false }) {
        for (bool mark : { true, false }) {
            SCOPED_TRACE(std::string(little ? "little-endian" : "big-endian") + (mark ? ", with its mark" : ", without"));
            WriteFile(Dir / "QN.BBS", utf16(units(list), little, mark));
            RunResult r = Convert({ "-o", "WIDE.BBS", "QN.BBS" });
            EXPECT_EQ(r.Stdout, Title + Done);
            // The notice is the only message allowed, and it comes for all four forms, marked or
            // not.
            ExpectStderr(r, "qn2areas: QN.BBS: read as UTF-16 text\r\n");
            EXPECT_EQ(r.Status, 0);
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both lists, hundreds of
            // thousands of characters, on a failure.
            EXPECT_TRUE(ReadFile(Dir / "WIDE.BBS") == want);
            // From a pipe, whose reads may cut a character in two.
            RunOptions piped;
            // Names the file and not its content, so the same options serve again below, after
            // QN.BBS has been written anew.
            piped.StdinPath = (Dir / "QN.BBS").string();
            EXPECT_EQ(Convert({ "-o", "PIPED.BBS", "-" }, piped).Status, 0);
            EXPECT_TRUE(ReadFile(Dir / "PIPED.BBS") == want);

            // Letters outside ASCII, and text after a Ctrl-Z, as in UTF-8.
            WriteFile(Dir / "QN.BBS", utf16(letters, little, mark));
            r = Convert({ "-o", "WIDE.BBS", "QN.BBS" });
            EXPECT_EQ(r.Status, 0);
            EXPECT_EQ(ReadFile(Dir / "WIDE.BBS"), wantLetters);
            EXPECT_EQ(Convert({ "-o", "PIPED.BBS", "-" }, piped).Status, 0);
            EXPECT_EQ(ReadFile(Dir / "PIPED.BBS"), wantLetters);

            // A last byte alone is told, and left out.
            WriteFile(Dir / "QN.BBS", utf16(units("a  A\r\nb  B"), little, mark) + "x");
            r = Convert({ "-o", "ODD.BBS", "QN.BBS" });
            EXPECT_EQ(r.Status, 0);
            ExpectStderr(r, "qn2areas: QN.BBS: read as UTF-16 text\r\nqn2areas: QN.BBS: its last byte is half a UTF-16 "
                            "character; it was left out\r\n");
            // The spare byte must not become a character of its own or spoil the last line. That
            // line has no line end in the source and still gets one in the list.
            EXPECT_EQ(ReadFile(Dir / "ODD.BBS"), Header + "A A \r\nB B \r\n");
        }
    }
}

// Comment lines of an old list, numbered, and what a check says of those
// from line From on that a run drops.
std::string ManyComments(int Count)
{
    std::string text;
    for (int i = 0; i < Count; ++i)
        text.append("; note ").append(std::to_string(i)).append("\r\n");
    return text;
}

std::string DroppedComments(int From, int Count)
{
    std::string told;
    for (int i = 0; i < Count; ++i)
        told.append("Check: a run would drop line ").append(std::to_string(From + i)).append(" of AREAS.BBS: \"; note ")
            .append(std::to_string(i)).append("\"\r\n");
    return told;
}

// --check decides as a run with the same options would, tells it, and
// writes nothing anywhere: 0 where the list is as a run would write it, 3
// where a run would change it, 1 where a run would be refused or fail.
TEST_F(Run, ACheckTellsWhatARunWouldDoAndWritesNothing)
{
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    const std::string current = Header + "C:\\A A \r\n", other = Header + "C:\\OLD OLD \r\n";
    const std::string same = "Check: AREAS.BBS is as a run would write it; nothing was written\r\n";
    const std::string changed = "Check: AREAS.BBS would be changed by a run; nothing was written\r\n";
    // Standard error is not a field: it is printed when the status is wrong, but its text is not
    // compared here.
    struct CheckCase {
        const char* name;
        std::string list; // empty: none
        std::vector<std::string> args;
        int status;
        std::string stdout_;
    };
    // Where a run would first change the list is named too, but on DOS.
    auto first = [](const std::string& Line) { return RunsUnderDos() ? std::string() : Line; };
    const std::string replaced = first("Check: line 4 of AREAS.BBS is \"C:\\OLD OLD \", where a run writes \"C:\\A A \"\r\n");
    const CheckCase cases[] = {
        { "the list is as a run would write it", current, { "--check", "QN.BBS" }, 0, Title + same },
        { "a run would change it, first on line 4", other, { "--check", "QN.BBS" }, 3, Title + replaced + changed },
        { "a run would make a first list", "", { "--check", "QN.BBS" }, 3, Title + changed },
        { "quiet, for cron: the status tells, and the verdict still shows", other, { "-q", "--check", "QN.BBS" }, 3,
            replaced + changed },
        { "quiet, and as a run would write it", current, { "-q", "--check", "QN.BBS" }, 0, same },
        { "only a line end", Header + "C:\\A A \n", { "-q", "--check", "QN.BBS" }, 3,
            first("Check: line 4 of AREAS.BBS ends in LF, where a run ends it in CR LF\r\n") + changed },
        { "a line end of CR alone, which ends a line too", Header + "C:\\A A \r", { "-q", "--check", "QN.BBS" }, 3,
            first("Check: line 4 of AREAS.BBS ends in CR, where a run ends it in CR LF\r\n") + changed },
        { "only the blanks at a line's end", Header + "C:\\A A\r\n", { "-q", "--check", "QN.BBS" }, 3,
            first("Check: line 4 of AREAS.BBS differs from a run's only in its blanks at the end\r\n") + changed },
        { "a line more", current + "C:\\B B \r\n", { "-q", "--check", "QN.BBS" }, 3,
            first("Check: a run would drop line 5 of AREAS.BBS: \"C:\\B B \"\r\n") + changed },
        { "a line less", Header, { "-q", "--check", "QN.BBS" }, 3,
            first("Check: a run would add \"C:\\A A \" to AREAS.BBS after its line 3\r\n") + changed },
        { "every line that differs, the first twenty named", Header + "C:\\A A\r\n" + ManyComments(25), { "-q", "--check", "QN.BBS" },
            3, first("Check: line 4 of AREAS.BBS differs from a run's only in its blanks at the end\r\n" + DroppedComments(5, 19)
                     + "Check: and 6 more lines of AREAS.BBS would change\r\n") + changed },
        { "a run would be refused", Header + "C:\\A A 1:2/3\r\n", { "--check", "QN.BBS" }, 1, Title },
        { "with --keep-links, what it keeps", Header + "C:\\A A 1:2/3\r\n", { "--check", "--keep-links", "QN.BBS" }, 3,
            Title + "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\r\n"
                + first("Check: line 4 of AREAS.BBS differs from a run's only in its blanks at the end\r\n") + changed },
        { "no preview with it", current, { "--check", "-o", "-", "QN.BBS" }, 2, "" },
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without a list need the file of the row before gone; removing a file that isn't
        // there is no error.
        fs::remove(Dir / "AREAS.BBS");
        if (!c.list.empty())
            WriteFile(Dir / "AREAS.BBS", c.list);
        RunResult r = Convert(c.args);
        EXPECT_EQ(r.Status, c.status) << r.Stderr;
        EXPECT_EQ(r.Stdout, c.stdout_);
        // A check must neither create a missing list nor remove one that is there, whatever its
        // verdict.
        EXPECT_EQ(fs::exists(Dir / "AREAS.BBS"), !c.list.empty());
        if (!c.list.empty()) {
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), c.list);
        }
        // Counts the source and the list, so a temporary file left behind by the check would show.
        EXPECT_EQ(Names(Dir).size(), c.list.empty() ? 1u : 2u);
    }
    // Its log lines say it was a check.
    WriteFile(Dir / "AREAS.BBS", other);
    // The log is the one file a check does write, and only because --log asks for it.
    EXPECT_EQ(Convert({ "--check", "--log", "CHECK.LOG", "QN.BBS" }).Status, 3);
    const std::string log = ReadFile(Dir / "CHECK.LOG");
    EXPECT_NE(log.find(" QN2A check: Check: AREAS.BBS would be changed by a run"), std::string::npos) << log;
    EXPECT_NE(log.find(" QN2A Begin, "), std::string::npos) << log;
    // The line end is part of the text looked for, so nothing may follow the list's path on that
    // line. The log uses CR LF under the launcher and a plain LF elsewhere.
    EXPECT_NE(log.find(" QN2A End, check: a run would change " + ListPathIn(Dir) + (RunsUnderLauncher() ? "\r\n" : "\n")), std::string::npos) << log;
    // The log has to go, because the last test of names below expects an exact set of files.
    fs::remove(Dir / "CHECK.LOG");
    // What follows uses file modes, a limit on file size and another user, which this test applies
    // on Linux alone.
    if (RunsUnderLauncher())
        return;
    // It needs no room on the disk; a list a run could not replace, it
    // refuses as the run would.
    RunOptions full;
    // With one byte allowed, a run could not write its new list, so status 3 shows that the check
    // does not try to write a trial copy.
    full.FileSizeLimit = 1;
    EXPECT_EQ(Convert({ "--check", "QN.BBS" }, full).Status, 3);
    chmod((Dir / "AREAS.BBS").c_str(), 0444);
    ExpectFailure(Convert({ "--check", "QN.BBS" }), "cannot replace AREAS.BBS: it is read-only (chmod u+w makes it writable)");
    // Made writable again, so that the next cases fail for the reason they are about and not for
    // this one.
    chmod((Dir / "AREAS.BBS").c_str(), 0644);
    std::string whyNot;
    RunOptions nobody;
    // Modes don't hold back root, so the remaining cases run the program as an ordinary user. If
    // that can't be arranged, the test stops here and tells why.
    if (!AsNobody(nobody, whyNot))
        GTEST_SKIP() << whyNot;
    chmod(Dir.c_str(), 0555);
    RunResult r = Convert({ "--check", "QN.BBS" }, nobody);
    // The directory is opened again right after the run and before anything is checked, so the
    // files can be written and removed afterwards however the checks turn out.
    chmod(Dir.c_str(), 0755);
    EXPECT_EQ(r.Status, 1) << r.Stderr;
    // At this point the list itself is closed to the other user as well, so the message is about
    // replacing the list. In the loop below the list is open and the directory is not, and the
    // message is about creating a file.
    ExpectStderr(r, "qn2areas: cannot replace AREAS.BBS: Permission denied\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), other);
    // A list it may write, in a folder it may not, fails as a run does,
    // also where the list would not change.
    for (const std::string& list : { current, other }) {
        // Written while the directory is still open; the modes are set after it, since the file
        // has to hold the row's text first.
        WriteFile(Dir / "AREAS.BBS", list);
        chmod((Dir / "AREAS.BBS").c_str(), 0666);
        chmod(Dir.c_str(), 0555);
        RunResult check = Convert({ "--check", "-q", "QN.BBS" }, nobody);
        // The real run is made under the same conditions as the check, which shows that the
        // check's refusal is not stricter than the run's.
        RunResult run = Convert({ "-q", "QN.BBS" }, nobody);
        chmod(Dir.c_str(), 0755);
        EXPECT_EQ(check.Status, 1) << check.Stderr;
        EXPECT_EQ(run.Status, 1) << run.Stderr;
        ExpectStderr(check, "qn2areas: cannot create AREAS.BBS: Permission denied (its directory . can't be written)\r\n");
        // Also proves that the failed run did not write into the list directly, which its mode
        // would have allowed.
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), list);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS", "qn2areas" })); // the program run as nobody
    }
}

TEST_F(Run, WarnsOfLinesThatReadersWillNotReadAsMeant)
{
    // The options come before the source on the command line, and the areas are compared together
    // with the header, so each row fixes the whole list.
    struct WarningCase {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        std::string warnings;
        std::string areas; // after the header
    };
    std::string repeated, manyRepeated;
    for (int i = 0; i < 22; ++i)
        manyRepeated += "c:\\a" + std::to_string(i) + "  SAME\r\n";
    std::string repeatedWarnings;
    for (int i = 2; i <= 21; ++i)
        repeatedWarnings += "qn2areas: QN.BBS: line " + std::to_string(i)
            + ": area SAME is listed again (first on line 1): GoldED+ keeps the first line's path, Squish the last's and msged lists both\r\n";
    // The repeats are warned of but all kept: the list has every one of the 22 lines, in the order
    // of the source.
    std::string manyAreas;
    for (int i = 0; i < 22; ++i)
        manyAreas += "C:\\A" + std::to_string(i) + " SAME \r\n";
    const std::string jam = "qn2areas: QN.BBS: line 1: the path /var/spool/fido/jam/Gen is upper-cased; on a system "
                            "with case-sensitive names, use --keep-case\r\n";
    // In the rows for --map-path, FROM matches whole parts of a path in any case: "c:\qn\" takes
    // "C:\QN\D" but not "c:\qnx\c", and "E:\Q" takes "e:\q\y" but not "e:\qn\x". TO goes in as
    // given, so "F:\BBS\" before "\y" leaves two backslashes. "*.loc?l" leaves out A.LOCAL but not
    // C.LOKAL, where K stands in place of the c. In the last row "jam" starts at character 137,
    // past the 128 that are read, so the area has no "!".
    const WarningCase cases[] = {
        { "an area without a tag", "c:\\qn\\jam\\onlypath\r\nc:\\b  B\r\n", {},
            "qn2areas: QN.BBS: line 1: C:\\QN\\JAM\\ONLYPATH has no area tag\r\n"
                + TaglessRead("AREAS.BBS", 4, "C:\\QN\\JAM\\ONLYPATH"),
            "C:\\QN\\JAM\\ONLYPATH \r\nC:\\B B \r\n" },
        { "a tag listed again, in another case", "c:\\a  Fido.General\r\n% x\r\nc:\\b  FIDO.GENERAL  jam\r\n", {},
            "qn2areas: QN.BBS: line 3: area FIDO.GENERAL is listed again (first on line 1): GoldED+ keeps the first "
            "line's path, Squish the last's and msged lists both\r\n" + OriginTaken("AREAS.BBS", "FIDO.GENERAL", false, 5),
            "C:\\A FIDO.GENERAL \r\n!C:\\B FIDO.GENERAL \r\n" },
        { "twenty warnings of a kind, then a count", manyRepeated, {},
            repeatedWarnings + "qn2areas: QN.BBS: 1 more areas listed again\r\n", manyAreas },
        { "a Linux path upper-cased, told once", "/var/spool/fido/jam/Gen  GEN  jam\r\n/x/y  Y\r\n", {},
            jam + OriginTaken("AREAS.BBS", "GEN"),
            "!/VAR/SPOOL/FIDO/JAM/GEN GEN \r\n/X/Y Y \r\n" },
        { "--keep-case keeps it", "/var/spool/fido/jam/Gen  gen  JAM\r\n/x/Sq  Y  Squish\r\n", { "--keep-case" },
            OriginTaken("AREAS.BBS", "GEN"),
            "!/var/spool/fido/jam/Gen GEN \r\n$/x/Sq Y \r\n" },
        { "a DOS path is no Linux path", "c:\\msg\\a  A\r\n", {}, "", "C:\\MSG\\A A \r\n" },
        { "a \"JAM\" past the type word makes a JAM base, told", "c:\\a  A\r\nc:\\t  LOCAL.TRAFFIC  msg 100  Traffic jams\r\n"
                                                               "c:\\j  J  jam  Jams\r\n",
            {},
            "qn2areas: QN.BBS: line 2: area LOCAL.TRAFFIC is made a JAM base by a \"JAM\" past its type word (in its "
            "description, say)\r\n" + OriginTaken("AREAS.BBS", "LOCAL.TRAFFIC", false, 5),
            "C:\\A A \r\n!C:\\T LOCAL.TRAFFIC \r\n!C:\\J J \r\n" },
        { "an area NETMAIL, which stops Squish where it is its netmail area", "c:\\a  A\r\nc:\\n  netmail\r\n", {},
            NetmailWarning(2), "C:\\A A \r\nC:\\N NETMAIL \r\n" },
        { "--map-path gives the paths a tosser sees, \"\\\" made \"/\" and the source's case kept where the new start has one",
            "c:\\qn\\jam\\a  A  jam\r\nd:\\other\\b  B\r\nc:\\qnx\\c  C\r\nC:\\QN\\D  D\r\n",
            { "--map-path", "c:\\qn\\=/var/qn/", "--map-path=D:=e:" },
            OriginTaken("AREAS.BBS", "A")
                + "qn2areas: QN.BBS: the paths of 1 of 4 areas start with no --map-path FROM, and stay as they are (the "
                  "first on line 3)\r\n",
            "!/var/qn/jam/a A \r\ne:\\OTHER\\B B \r\nC:\\QNX\\C C \r\n/var/qn/D D \r\n" },
        { "--map-path's FROM ends where a part of the path does", "e:\\qn\\x  X\r\ne:\\q\\y  Y\r\ne:\\q  Z\r\n",
            { "--map-path", "E:\\Q=F:\\BBS\\" },
            "qn2areas: QN.BBS: the paths of 1 of 3 areas start with no --map-path FROM, and stay as they are (the first "
            "on line 1)\r\n",
            "E:\\QN\\X X \r\nF:\\BBS\\\\Y Y \r\nF:\\BBS\\ Z \r\n" },
        { "--exclude leaves areas out, in any case, \"*\" and \"?\" matching",
            "c:\\n  NETMAIL\r\nc:\\a  A.LOCAL\r\nc:\\b  B\r\nc:\\c  C.LOKAL\r\n",
            { "--exclude", "netmail", "--exclude=*.loc?l" }, "", "C:\\B B \r\nC:\\C C.LOKAL \r\n" },
        { "a path that starts with \";\" makes a comment of its line", ";odd  ODD  msg\r\na  A\r\n", {},
            "qn2areas: QN.BBS: line 1: the path ;ODD starts with \";\", so every reader skips area ODD as a comment\r\n",
            ";ODD ODD \r\nA A \r\n" },
        { "a UTF-8 byte order mark is no part of the path", "\xEF\xBB\xBF" "c:\\qn\\jam\\first  FIRST  jam\r\n", {},
            OriginTaken("AREAS.BBS", "FIRST"),
            "!C:\\QN\\JAM\\FIRST FIRST \r\n" },
        { "blanks past the 128th character lose nothing", "a  A" + std::string(200, ' ') + "\t\r\n", {}, "", "A A \r\n" },
        { "nor does ignored text", "a  A  % " + std::string(200, 'x') + "\r\n", {}, "", "A A \r\n" },
        { "a JAM past the cut is a lost mark", "a  A  " + std::string(130, ' ') + "jam\r\n", {},
            "qn2areas: QN.BBS: line 1 is longer than 128 characters; only the first 128 were converted\r\n",
            "A A \r\n" },
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        // An old list could bring in refusals or messages that have nothing to do with the line
        // under test.
        fs::remove(Dir / "AREAS.BBS"); // each case a first conversion
        std::vector<std::string> args = c.options;
        args.push_back("QN.BBS");
        RunResult r = Convert(args);
        EXPECT_EQ(r.Stdout, Title + Done);
        // Compared as a whole, so rows with an empty text prove that nothing is said, for instance
        // when only blanks lie past the cut.
        ExpectStderr(r, c.warnings);
        // None of these warnings changes the outcome: the list is written and the status stays 0.
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + c.areas);
    }
}

TEST_F(Run, AnEndlessSourceEndsAtItsFirstNul)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "/dev/zero is a Linux device";
    WriteFile(Dir / "AREAS.BBS", OldList);
    // This device gives NUL bytes without end. A program that read its whole source before judging
    // it would never finish, so the run ending at all is half of the test.
    RunResult r = Convert({ "/dev/zero" });
    ExpectRefusedAndUntouched(r, "/dev/zero holds NUL bytes, so it is not a text list; AREAS.BBS was left as it was",
        Dir / "AREAS.BBS", OldList, Dir, { "AREAS.BBS" });
}

} // namespace

namespace {

// What each reader loses or misreads of the new list is told by its line,
// for the readers that --reader names (every one without it).
TEST_F(Run, EachReaderIsToldOfWhatItMisreads)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "the DOS program does not read the list as its readers do";
    // There is no field for the list, because this test is about the messages alone; the runs must
    // all succeed.
    struct ReaderCase {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        std::string warnings;
    };
    const std::string origin = "My BBS ! Sysop";
    // The same source is run for different readers to show that a warning depends on who reads the
    // list: the ";" is told for GoldED+ and Squish, not for msged, and for GoldED+ alone once
    // Squish is left out. The wording has to follow, "cut" for two readers and "cuts" for one.
    // Messages that name AREAS.BBS count lines of the new list, those that name QN.BBS lines of
    // the source.
    const ReaderCase cases[] = {
        { "GoldED+ looks for its origin line until it has read an area", "c:\\qn\\squish\\hot!  HOT  squish\r\n",
            { "--origin", origin },
            "qn2areas: AREAS.BBS: line 5: area HOT is lost to GoldED+, which takes its line for the origin line; a "
            "\"!\" in the first area's line does that\r\n" },
        { "a \";\" in a path or a tag cuts the line for GoldED+ and Squish",
            "c:\\a  A\r\nc:\\qn\\msg\\a;b  AREA.B\r\nc:\\c  C.ECHO;X\r\n", { "--origin", origin },
            "qn2areas: AREAS.BBS: line 6: area AREA.B is lost to GoldED+ and Squish, which cut the line at the \";\" in "
            "its path or tag\r\n"
            "qn2areas: AREAS.BBS: line 7: GoldED+ and Squish read area C.ECHO;X as C.ECHO\r\n" },
        { "--reader msged: msged reads them all", "c:\\a  A\r\nc:\\qn\\msg\\a;b  AREA.B\r\nc:\\c  C.ECHO;X\r\n",
            { "--origin", origin, "--reader", "msged" }, "" },
        { "--reader golded --reader msged: Squish is not named",
            "c:\\a  A\r\nc:\\qn\\msg\\a;b  AREA.B\r\n", { "--origin", origin, "--reader", "golded", "--reader=msged" },
            "qn2areas: AREAS.BBS: line 6: area AREA.B is lost to GoldED+, which cuts the line at the \";\" in its path "
            "or tag\r\n" },
        { "without an origin line, --reader squish-dos: Squish on DOS loses the first JAM area",
            "c:\\a  A  jam\r\nc:\\b  B\r\n", { "--reader", "squish-dos" },
            "qn2areas: AREAS.BBS: line 4: area A is lost to Squish on DOS, which takes its line for the origin line; "
            "--origin gives the list an origin line of its own\r\n" },
        { "a tag listed twice, named for the readers given", "c:\\a  A\r\nc:\\b  A\r\n", { "--reader", "squish" },
            "qn2areas: QN.BBS: line 2: area A is listed again (first on line 1): Squish keeps the last line's path\r\n" },
        { "the areas squish.cfg declares: netmail, dupes and bad mail",
            "c:\\n  NETMAIL\r\nc:\\d  dupes\r\nc:\\b  BAD_MSGS\r\n", {},
            NetmailWarning(1)
                + "qn2areas: QN.BBS: line 2: Squish stops on area DUPES where squish.cfg declares it its dupe area "
                  "(DupeArea DUPES); --exclude DUPES leaves it out\r\n"
                  "qn2areas: QN.BBS: line 3: Squish tosses its bad mail into the path of area BAD_MSGS where squish.cfg "
                  "declares it its bad-mail area (BadArea BAD_MSGS); --exclude BAD_MSGS leaves it out\r\n" },
        { "which only Squish reads so", "c:\\n  NETMAIL\r\nc:\\d  DUPES\r\n", { "--reader", "golded" }, "" },
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        // Makes each row a first conversion, so the messages come from its source and readers
        // only.
        fs::remove(Dir / "AREAS.BBS");
        std::vector<std::string> args = c.options;
        args.push_back("QN.BBS");
        ExpectSuccess(Convert(args), c.warnings);
    }
}

// --reader is taken on every system, DOS too, whose program reads no list
// as its readers do; the log's Begin line names the readers given.
TEST_F(Run, TheReaderOptionIsTakenOnEverySystem)
{
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    // Given as squish and then golded, in both spellings of an option with a text, so the order in
    // the log can be told from the order on the command line.
    EXPECT_EQ(Convert({ "-q", "--reader", "squish", "--reader=golded", "--log", "RUN.LOG", "QN.BBS" }).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
    std::string log = ReadFile(Dir / "RUN.LOG");
    // The readers stand in the program's own order, golded before squish, although they were given
    // the other way round.
    const std::string begin = ": QN.BBS to " + ListPathIn(Dir) + " --reader golded --reader squish";
    std::size_t at = log.find(begin);
    // An ASSERT, since at is used as an index below and would be out of range if the text were not
    // found.
    ASSERT_NE(at, std::string::npos) << log;
    // The character after the text must be a CR or an LF, so no further reader or option may
    // follow on that line. If the log ended right there, the index would give a NUL, which is not
    // found either, and the check would fail.
    EXPECT_NE(std::string("\r\n").find(log[at + begin.size()]), std::string::npos) << log;
    // A name that is not known is a usage error here too, so the option's text is checked even
    // where the readers have no effect on the messages.
    EXPECT_EQ(Convert({ "-q", "--reader=fastecho", "QN.BBS" }).Status, 2);
}

} // namespace
