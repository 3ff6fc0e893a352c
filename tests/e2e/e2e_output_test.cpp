// End-to-end: the new list written where -o names it, or to standard
// output, and the quiet runs that scripts and cron jobs make.

#include "e2e_support.h"

#include <cctype>

namespace {

const std::string Source = "a  A  squish\r\nb  B\r\n";
const std::string Areas = Header + "$A A \r\nB B \r\n";

TEST_F(Run, WritesTheNewListWhereOutputNamesIt)
{
    const std::vector<std::vector<std::string>> spellings = {
        { "-o", "SUB/OUT.BBS", "QN.BBS" },
        { "QN.BBS", "--output", "SUB/OUT.BBS" },
        { "--output=SUB/OUT.BBS", "QN.BBS" },
        { "-oSUB/OUT.BBS", "QN.BBS" },
        { "-qoSUB/OUT.BBS", "QN.BBS" },
    };
    for (const std::vector<std::string>& args : spellings) {
        SCOPED_TRACE(args[0]);
        fs::remove_all(Dir);
        fs::create_directories(Dir / "SUB");
        WriteFile(Dir / "QN.BBS", Source);
        WriteFile(Dir / "AREAS.BBS", OldList);
        WriteFile(Dir / "SUB" / "OUT.BBS", OldList);
        RunResult r = Convert(args);
        EXPECT_EQ(r.Status, 0);
        ExpectStderr(r, "");
        EXPECT_EQ(r.Stdout, args[0] == "-qoSUB/OUT.BBS" ? "" : Title + Done);
        EXPECT_EQ(ReadFile(Dir / "SUB" / "OUT.BBS"), Areas);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(Names(Dir / "SUB"), (std::set<std::string> { "OUT.BBS" }));
    }
}

TEST_F(Run, OutputHasEverySafetyOfAreasBbs)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX modes and symbolic links";
    fs::create_directories(Dir / "SUB");
    WriteFile(Dir / "QN.BBS", Source);

    // Its mode kept, and a read-only one refused.
    WriteFile(Dir / "SUB" / "OUT.BBS", OldList);
    ASSERT_EQ(chmod((Dir / "SUB" / "OUT.BBS").c_str(), 0640), 0);
    ExpectSuccess(Convert({ "-o", "SUB/OUT.BBS", "QN.BBS" }));
    EXPECT_EQ(ModeOf(Dir / "SUB" / "OUT.BBS"), 0640u);
    ASSERT_EQ(chmod((Dir / "SUB" / "OUT.BBS").c_str(), 0444), 0);
    ExpectFailure(Convert({ "-o", "SUB/OUT.BBS", "QN.BBS" }),
        "cannot replace SUB/OUT.BBS: it is read-only (chmod u+w makes it writable)");
    ASSERT_EQ(chmod((Dir / "SUB" / "OUT.BBS").c_str(), 0644), 0);

    // Through a link, the file it leads to is replaced and the link stays.
    fs::create_symlink("OUT.BBS", Dir / "SUB" / "LINK.BBS");
    WriteFile(Dir / "SUB" / "OUT.BBS", OldList);
    ExpectSuccess(Convert({ "-o", "SUB/LINK.BBS", "QN.BBS" }));
    EXPECT_TRUE(fs::is_symlink(Dir / "SUB" / "LINK.BBS"));
    EXPECT_EQ(ReadFile(Dir / "SUB" / "OUT.BBS"), Areas);
    EXPECT_EQ(Names(Dir / "SUB"), (std::set<std::string> { "LINK.BBS", "OUT.BBS" }));

    // A directory that does not exist.
    ExpectFailure(Convert({ "-o", "NONE/OUT.BBS", "QN.BBS" }), "cannot create NONE/OUT.BBS: No such file or directory");
}

// The console speaks as the system does: on Linux every line ends in LF
// (under Wine and DOSBox in CR LF, which the other tests see), while the
// list keeps its CR LF, on standard output too.
TEST_F(Run, ConsoleLinesEndAsTheSystemsDo)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "the console of Windows and DOS ends its lines in CR LF";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\notag\r\n");
    RunOptions raw;
    raw.RawConsole = true;
    RunResult r = Convert({ "QN.BBS" }, raw);
    EXPECT_EQ(r.Stdout, "\n# Convert QN.BBS to AREAS.BBS\n\nDone!\n");
    EXPECT_EQ(r.Stderr, "qn2areas: QN.BBS: line 2: C:\\NOTAG has no area tag\n"
                        "qn2areas: AREAS.BBS: line 5: msged and Squish list path C:\\NOTAG as an area with an empty tag "
                        "(Squish on Linux: a CR, left of CR LF)\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\nC:\\NOTAG \r\n");
    EXPECT_EQ(Convert({ "-q", "-o", "-", "QN.BBS" }, raw).Stdout, Header + "C:\\A A \r\nC:\\NOTAG \r\n");
    for (const char* shown : { "--version", "--help", "--nope" }) {
        r = Convert({ shown }, raw);
        EXPECT_EQ((r.Stdout + r.Stderr).find('\r'), std::string::npos) << shown;
        EXPECT_NE((r.Stdout + r.Stderr).find('\n'), std::string::npos) << shown;
    }
}

TEST_F(Run, PreviewsTheNewListOnStandardOutput)
{
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunResult r = Convert({ "-o", "-", "QN.BBS" });
    EXPECT_EQ(r.Stdout, Areas);
    ExpectStderr(r, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));

    // A refusal found late in the source: nothing was written, status 1.
    std::string large;
    for (int i = 0; i < 30000; ++i)
        large += "c:\\msg\\a  AREA" + std::to_string(i) + "\r\n";
    WriteFile(Dir / "QN.BBS", large + std::string("c\0  C\r\n", 7));
    r = Convert({ "QN.BBS", "-o-" });
    EXPECT_EQ(r.Stdout, "");
    ExpectStderr(r, "qn2areas: QN.BBS holds NUL bytes, so it is not a text list; nothing was written to "
                    "standard output\r\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
}

// A preview changes nothing of the user's: it waits in the system's
// temporary folder, so that it needs no write access to the list's folder
// and no room on its disk, and its summary goes to standard error.
TEST_F(Run, APreviewNeedsNoRoomBesideTheList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "another user and a small disk are Linux tests";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nc:\\b  B\r\n");
    WriteFile(Dir / "AREAS.BBS", "C:\\A A 1:2/3\r\n");
    // Its summary on standard error, since standard output is the list.
    RunResult r = Convert({ "--keep-links", "-o", "-", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Header + "C:\\A A 1:2/3 \r\nC:\\B B \r\n");
    EXPECT_EQ(r.Stderr, CrLfNote("the new list", "1 line") + "Kept the links of 1 area; 1 area is new; 0 kept as comments, 0 dropped.\r\n"
                        "qn2areas: new area, to link: B\r\n");
    // -q keeps it quiet, but for what to act on.
    r = Convert({ "-q", "--keep-links", "-o", "-", "QN.BBS" });
    EXPECT_EQ(r.Stderr, CrLfNote("the new list", "1 line") + "qn2areas: new area, to link: B\r\n");
    // On a full disk.
    fs::path small = Dir / "small";
    fs::create_directory(small);
    if (mount("qn2areas-test", small.c_str(), "tmpfs", 0, "size=16k") == 0) {
        Mounted = true;
        WriteFile(small / "AREAS.BBS", "");
        {
            // Whatever room is left, taken.
            std::ofstream filler(small / "filler", std::ios::binary);
            filler << std::string(std::size_t { 64 } * 1024, 'f');
        }
        RunOptions inSmall;
        inSmall.Directory = small.string();
        std::string big;
        for (int i = 0; i < 2000; ++i)
            big += "c:\\msg\\area" + std::to_string(i) + "  AREA." + std::to_string(i) + "\r\n";
        WriteFile(Dir / "BIG.BBS", big);
        r = Convert({ "-q", "-o", "-", (Dir / "BIG.BBS").string() }, inSmall);
        EXPECT_EQ(r.Status, 0) << r.Stderr;
        EXPECT_GT(r.Stdout.size(), 16u * 1024);
        // A temporary folder that fills: the preview goes on beside the list.
        RunOptions fullTemporary;
        fullTemporary.TemporaryFolder = small.string();
        RunResult whole = Convert({ "-q", "--drop-links", "-o", "-", "BIG.BBS" });
        r = Convert({ "-q", "--drop-links", "-o", "-", "BIG.BBS" }, fullTemporary);
        EXPECT_EQ(r.Status, 0) << r.Stderr;
        EXPECT_TRUE(r.Stdout == whole.Stdout) << r.Stdout.size() << " bytes against " << whole.Stdout.size();
        EXPECT_EQ(Names(small), (std::set<std::string> { "AREAS.BBS", "filler" }));
    }
    // As another user, in a folder that user may not write.
    std::string whyNot;
    RunOptions nobody;
    if (!AsNobody(nobody, whyNot))
        GTEST_SKIP() << whyNot;
    chmod(Dir.c_str(), 0555);
    r = Convert({ "--keep-links", "-q", "-o", "-", "QN.BBS" }, nobody);
    chmod(Dir.c_str(), 0755);
    EXPECT_EQ(r.Status, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, Header + "C:\\A A 1:2/3 \r\nC:\\B B \r\n");
}

// --lf writes the list with LF line ends, for the tossers on Linux that
// keep the CR of CR LF; the console's lines are the platform's still.
TEST_F(Run, LfWritesTheListWithLfLineEnds)
{
    const std::string lf = ";\n;           Quenmarel to AREAS.BBS convertor\n;\n$A A \nB B \n";
    WriteFile(Dir / "QN.BBS", Source);
    ExpectSuccess(Convert({ "--lf", "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), lf);
    RunOptions raw; // the list's bytes as they are
    raw.RawConsole = true;
    RunResult r = Convert({ "--lf", "-o", "-", "QN.BBS" }, raw);
    EXPECT_EQ(r.Stdout, lf);
    EXPECT_EQ(r.Status, 0);
    if (!RunsUnderDos()) { // an origin line with spaces
        ExpectSuccess(Convert({ "--lf", "--origin", "My BBS ! Sysop", "QN.BBS" }));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), "My BBS ! Sysop\n" + lf);
    }
    // Without --keep-links, the old list's line ends do not count.
    ExpectSuccess(Convert({ "--drop-links", "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Areas);
    r = Convert({ "--lf", "--crlf", "QN.BBS" });
    EXPECT_EQ(r.Status, 2);
    ExpectStderr(r, "qn2areas: --lf and --crlf can't be used together\r\nUsage: qn2areas [OPTION]... SOURCE\r\n"
                    "Try \"qn2areas --help\" for more.\r\n");
}

// --log appends a line for each warning, refusal, failure and summary
// line, in the style FidoNet tools share, also with -q; a log that can't be
// written changes nothing else.
TEST_F(Run, LogKeepsARecordOfEachRun)
{
    const std::string end = RunsUnderLauncher() ? "\r\n" : "\n";
    // Each line of the log, its mark and its text, once its form is checked.
    auto lines = [&](const std::string& Log) {
        std::vector<std::string> found;
        static const std::string Months = "JanFebMarAprMayJunJulAugSepOctNovDec";
        for (std::size_t at = 0; at < Log.size();) {
            std::size_t next = Log.find(end, at);
            if (next == std::string::npos) {
                ADD_FAILURE() << "a line without its end: " << Log.substr(at);
                break;
            }
            std::string line = Log.substr(at, next - at);
            at = next + end.size();
            bool form = line.size() > 23 && std::string("!?+*").find(line[0]) != std::string::npos && line[1] == ' '
                && std::isdigit(static_cast<unsigned char>(line[2])) != 0 && std::isdigit(static_cast<unsigned char>(line[3])) != 0
                && line[4] == ' ' && Months.find(line.substr(5, 3)) % 3 == 0 && line[8] == ' ' && line[11] == ':'
                && line[14] == ':' && line.substr(17, 6) == " QN2A " && line.find('\r') == std::string::npos;
            EXPECT_TRUE(form) << line;
            found.push_back(line.substr(0, 1) + " " + line.substr(23));
        }
        return found;
    };
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\nb  B  " + std::string(130, 'x') + "jam\r\n");
    WriteFile(Dir / "AREAS.BBS", "C:\\A A 1:2/3\r\n");
    RunResult r = Convert({ "-q", "--keep-links", "--log", "RUN.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, "");
    // Each run begins and ends its lines as FidoNet tools do: the version,
    // the lists and the options that change what is written; and what
    // became of the list.
    std::string version = Convert({ "--version" }).Stdout;
    version.resize(version.find('\r'));
    const std::string list = ListPathIn(Dir);
    std::vector<std::string> first = { "+ Begin, " + version + ": QN.BBS to " + list + " --keep-links",
        "? QN.BBS: line 2 is longer than 128 characters; only the first 128 were converted",
        "+ Kept the links of 1 area; 1 area is new; 0 kept as comments, 0 dropped.", "* new area, to link: B", "+ Done!",
        "+ End, 2 areas written to " + list };
    if (!RunsUnderLauncher())
        first.insert(first.begin() + 2, "? AREAS.BBS: Squish logs \"Junk in area definition\" for the CR of CR LF on 1 "
                                        "line, on every run; --lf ends the lines in LF alone");
    EXPECT_EQ(lines(ReadFile(Dir / "RUN.LOG")), first);
    // The next run appends; a refusal is marked "!".
    WriteFile(Dir / "QN.BBS", "");
    r = Convert({ "--log=RUN.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 1);
    std::vector<std::string> both = first;
    both.push_back("+ Begin, " + version + ": QN.BBS to " + list);
    both.push_back("! QN.BBS gives no areas, while AREAS.BBS lists 2; AREAS.BBS was left as it was (--force empties "
                   "it anyway)");
    both.push_back("+ End, refused: " + list);
    EXPECT_EQ(lines(ReadFile(Dir / "RUN.LOG")), both);
    // A wrong command line is logged too, where it names a log this
    // program wrote before; a log it would make is not made for it.
    EXPECT_EQ(Convert({ "--log", "RUN.LOG", "--keep-link", "QN.BBS" }).Status, 2);
    both.push_back("! unknown option --keep-link");
    EXPECT_EQ(Convert({ "--log=NEW.LOG", "--keep-link", "QN.BBS" }).Status, 2);
    EXPECT_FALSE(fs::exists(Dir / "NEW.LOG"));
    EXPECT_EQ(lines(ReadFile(Dir / "RUN.LOG")), both);

    // A log that can't be written: one word on the console, and the run
    // as without it.
    fs::create_directory(Dir / "LOGDIR");
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", "C:\\A A 1:2/3\r\n");
    r = Convert({ "--keep-links", "--log", "LOGDIR", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Title + "Kept the links of 1 area; 0 areas are new; 0 kept as comments, 0 dropped.\r\n" + Done);
    if (!RunsUnderLauncher()) { // each system has its own words
        ExpectStderr(r, "qn2areas: cannot open LOGDIR: Is a directory; the run goes on without its log\r\n");
    }
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A 1:2/3 \r\n");

    // A log in place of the source, the list or standard output would
    // damage them: a command-line error.
    for (std::vector<std::string> args : { std::vector<std::string> { "--log", "QN.BBS", "QN.BBS" },
             { "--log=AREAS.BBS", "QN.BBS" }, { "-o", "NEW.BBS", "--log", "NEW.BBS", "QN.BBS" },
             { "--log", "-", "QN.BBS" } }) {
        SCOPED_TRACE(args[1]);
        r = Convert(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Stdout, "");
    }
    EXPECT_EQ(ReadFile(Dir / "QN.BBS"), "c:\\a  A\r\n");
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "LOGDIR", "QN.BBS", "RUN.LOG" }));
}

// A log that is one of the run's files by another name or through a link
// would damage it: a command-line error, with nothing written. A log that
// could keep the run waiting is left out, with one word.
TEST_F(Run, TheLogIsNeverAFileOfTheRun)
{
    const std::string here = RunsUnderLauncher() ? ".\\" : "./";
    const std::string source = "c:\\a  A\r\n", old = "C:\\A A 1:2/3\r\n", backup = "OLD BACKUP\r\n";
    WriteFile(Dir / "QN.BBS", source);
    WriteFile(Dir / "AREAS.BBS", old);
    WriteFile(Dir / "AREAS.BAK", backup);
    // Each with the file the log would be, in words.
    std::vector<std::pair<std::vector<std::string>, std::string>> clashes = {
        { { "--log", here + "QN.BBS", "QN.BBS" }, "the source" },
        { { "--keep-links", "--log", here + "AREAS.BBS", "QN.BBS" }, "the new list" },
        { { "--keep-links", "--backup", "--log", here + "AREAS.BAK", "QN.BBS" }, "the new list's backup" },
        { { "--keep-links", "-o", "-", "--log", here + "AREAS.BBS", "QN.BBS" }, "the list that standard output previews" },
        { { "--log", "-", "QN.BBS" }, "standard output" } };
    if (!RunsUnderLauncher()) {
        fs::create_symlink("AREAS.BBS", Dir / "LINK.LOG");
        clashes.push_back({ { "--keep-links", "-o", "-", "--log", "LINK.LOG", "QN.BBS" }, "the list that standard output previews" });
        clashes.push_back({ { "--keep-links", "-o", "-", "--log", "/dev/stdout", "QN.BBS" }, "standard output, which takes the list" });
        clashes.push_back({ { "--keep-links", "--log", here + "QN.BBS", "-" }, "standard input, which holds the source" });
    }
    for (const auto& [args, which] : clashes) {
        SCOPED_TRACE(args[args.size() - 2]);
        RunOptions options;
        if (args.back() == "-")
            options.StdinPath = (Dir / "QN.BBS").string();
        RunResult r = Convert(args, options);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Stdout, "");
        ExpectStderr(r, "qn2areas: --log names " + which + ": " + args[args.size() - 2] + "\r\nUsage: qn2areas [OPTION]... SOURCE\r\nTry \"qn2areas --help\" for more.\r\n");
        EXPECT_EQ(ReadFile(Dir / "QN.BBS"), source);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), old);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), backup);
    }
    // A new log beside a new list is no clash; nor is /dev/null.
    fs::remove(Dir / "AREAS.BBS");
    EXPECT_EQ(Convert({ "-q", "--log", "NEW.LOG", "QN.BBS" }).Status, 0);
    if (RunsUnderLauncher())
        return;
    RunOptions toNull;
    toNull.StdoutPath = "/dev/null";
    EXPECT_EQ(Convert({ "-q", "--log", "/dev/null", "QN.BBS" }, toNull).Status, 0);
    // A FIFO: the run goes on without it, at once.
    ASSERT_EQ(mkfifo((Dir / "FIFO.LOG").c_str(), 0644), 0);
    RunResult r = Convert({ "--log", "FIFO.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Stdout, Title + "AREAS.BBS is unchanged\r\n" + Done);
    EXPECT_EQ(r.Stderr, "qn2areas: cannot open FIFO.LOG: not a regular file; the run goes on without its log\r\n");
    // A link that leads nowhere yet is not followed to make a file.
    fs::create_symlink("MADE.BBS", Dir / "DANGLING.LOG");
    r = Convert({ "-q", "--log", "DANGLING.LOG", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    EXPECT_FALSE(fs::exists(Dir / "MADE.BBS"));
}

// With little memory above the program (LOADFIX), DOS still holds the
// warnings until the run is decided, in the program's own segment: the log
// shows them. (506 KiB taken leaves the program under 8 KiB above it; a
// program grown past that room would not start, and the test would say so.)
TEST_F(Run, DosHoldsWarningsWithLittleMemoryAboveTheProgram)
{
    if (!RunsUnderDos())
        GTEST_SKIP() << "LOADFIX is DOS's";
    WriteFile(Dir / "QN.BBS", "a  A  " + std::string(130, '0') + "\r\nb  B\r\n");
    // As much memory taken first (LOADFIX, in KiB) as leaves the program
    // room to start, and less than a KiB above it: found by halving.
    auto run = [&](int Taken) {
        fs::remove(Dir / "AREAS.BBS");
        fs::remove(Dir / "RUN.LOG");
        setenv("QN2AREAS_DOS_LOADFIX", std::to_string(Taken).c_str(), 1);
        RunResult r = Convert({ "--log", "RUN.LOG", "QN.BBS" });
        unsetenv("QN2AREAS_DOS_LOADFIX");
        return r;
    };
    int starts = 0, fails = 640;
    while (fails - starts > 1) {
        int mid = (starts + fails) / 2;
        run(mid);
        (fs::exists(Dir / "AREAS.BBS") ? starts : fails) = mid;
    }
    ASSERT_GT(starts, 400) << "the program should start with most of the memory taken";
    RunResult r = run(starts);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\nB B \r\n");
    EXPECT_NE(ReadFile(Dir / "RUN.LOG").find("QN.BBS: line 1 is longer than 128 characters"), std::string::npos);
}

TEST_F(Run, AFailingStandardOutputFailsAPreviewButNotAQuietRun)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "/dev/full and closed descriptors are Linux's";
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions full;
    full.StdoutPath = "/dev/full";
    RunResult r = Convert({ "-o", "-", "QN.BBS" }, full);
    ExpectStderr(r, "qn2areas: cannot write standard output: No space left on device\r\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);

    // Quiet, nothing goes to standard output, so its state doesn't matter.
    for (bool closed : { false, true }) {
        SCOPED_TRACE(closed ? "closed" : "full");
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunOptions options;
        options.StdoutPath = closed ? "" : "/dev/full";
        options.CloseStdout = closed;
        r = Convert({ "-q", "QN.BBS" }, options);
        ExpectStderr(r, "");
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Areas);
        // Without -q, the title can't be written, and nothing is touched.
        WriteFile(Dir / "AREAS.BBS", OldList);
        r = Convert({ "QN.BBS" }, options);
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    }
}

TEST_F(Run, APreviewIntoAClosedPipeEndsAsFiltersDo)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS has no pipes";
    WriteFile(Dir / "QN.BBS", Source);
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.StdoutToClosedPipe = true;
    RunResult r = Convert({ "-o", "-", "QN.BBS" }, options);
    // SIGPIPE, as other filters end; the Windows program ends quietly with
    // the status a shell shows for it; or, where the caller ignores
    // SIGPIPE, the failed write, reported.
    if (RunsUnderLauncher()) {
        EXPECT_EQ(r.Status, 141);
        EXPECT_EQ(r.Stderr, "");
        r = Convert({ "--help" }, options);
        EXPECT_EQ(r.Status, 141);
        EXPECT_EQ(r.Stderr, "");
    } else if (r.Signal != 0) {
        EXPECT_EQ(r.Signal, SIGPIPE);
    } else {
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(r.Stderr, "qn2areas: cannot write standard output: Broken pipe\r\n");
    }
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, AClosedStandardInputIsNoEmptyList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "closed descriptors are Linux's";
    WriteFile(Dir / "AREAS.BBS", Header);
    RunOptions options;
    options.CloseStdin = true;
    ExpectRefusedAndUntouched(Convert({ "-" }, options), "cannot read standard input: Bad file descriptor",
        Dir / "AREAS.BBS", Header, Dir, { "AREAS.BBS" });
}

} // namespace

namespace {

// DOS and Windows give every directory its devices' names.
TEST_F(Run, ADeviceNameIsNoList)
{
    if (!RunsUnderLauncher())
        GTEST_SKIP() << "device names are DOS's and Windows'";
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    for (const char* device : { "NUL", "CON", "AUX.BBS" }) {
        SCOPED_TRACE(device);
        ExpectFailure(Convert({ "-o", device, "QN.BBS" }),
            std::string("cannot replace ") + device + ": it is not a regular file");
    }
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "QN.BBS" }));
    if (RunsUnderDos()) {
        // DOSBox's NUL device reads as zeros without end: the first is refused.
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert({ "NUL" });
        EXPECT_EQ(r.Status, 1);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    }
}

} // namespace

namespace {

// Windows: a name in the device form (\\.\) is used as it is, however long:
// only \\server\share\... becomes \\?\UNC\server\share\....
TEST_F(Run, ALongDeviceFormNameIsUsedAsItIs)
{
    if (!RunsUnderLauncher() || RunsUnderDos())
        GTEST_SKIP() << "Windows names, under Wine";
    fs::path deep = Dir;
    while (deep.string().size() < 270)
        deep /= std::string(50, 'd');
    fs::create_directories(deep);
    WriteFile(deep / "QN.BBS", "a  A\r\n");
    // Wine shows the Linux root as drive Z:.
    std::string name = "\\\\.\\Z:" + (deep / "QN.BBS").string();
    for (char& c : name) {
        if (c == '/')
            c = '\\';
    }
    ASSERT_GT(name.size(), 270u);
    ExpectSuccess(Convert({ name }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\n");
}

} // namespace

namespace {

// A large file and the same list on standard input take one path: both
// must give the same list and the same warnings, in the same order, with
// the same line numbers: CR LF, LF and CR line ends, repeated tags, long
// lines, lines without a tag, an upper-cased path, a NUL, and a Ctrl-Z
// near the end.
TEST_F(Run, ALargeFileGivesWhatStandardInputGives)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "a list of megabytes takes DOSBox minutes";
    std::string source;
    const char* ends[] = { "\r\n", "\n", "\r" };
    for (std::size_t i = 0; source.size() < std::size_t { 3 } << 20; ++i) {
        std::string n = std::to_string(i % 30000); // tags again after 30,000 areas
        switch (i % 97) {
        case 5:
            source += "c:\\long\\" + std::string(150 + i % 40, 'x') + " T" + n;
            break;
        case 17:
            source += "c:\\notag\\" + n;
            break;
        case 40:
            source += "% a comment " + n;
            break;
        case 61:
            source.append("/var/fido/squish/a").append(n).append("  A").append(n).append("  squish");
            break;
        default:
            source.append("c:\\bbs\\jam\\a").append(n).append("\tAREA.").append(n).append(i % 3 == 0 ? "  jam 100 @Area" : "  msg");
        }
        source += ends[i % 7 == 0 ? 2 : i % 5 == 0 ? 1 : 0];
    }
    source[source.size() / 2] = '\0';
    source += std::string("c:\\last  LAST\r\n\x1a") + "c:\\after  AFTER\r\n";
    WriteFile(Dir / "QN.BBS", source);

    RunResult file = Convert({ "--force", "-o", "FILE.BBS", "QN.BBS" });
    RunOptions piped;
    piped.StdinPath = (Dir / "QN.BBS").string();
    RunResult one = Convert({ "--force", "-o", "ONE.BBS", "-" }, piped);
    EXPECT_EQ(file.Status, 0);
    EXPECT_EQ(one.Status, 0);
    std::string list = ReadFile(Dir / "FILE.BBS");
    EXPECT_EQ(list, ReadFile(Dir / "ONE.BBS"));
    EXPECT_EQ(list.find("AFTER"), std::string::npos);
    EXPECT_NE(list.find("LAST"), std::string::npos);
    // The warnings name the source as it was given.
    std::string warnings = one.Stderr;
    const std::string stdinName = "qn2areas: standard input: ";
    for (std::size_t at = 0; (at = warnings.find(stdinName, at)) != std::string::npos; ++at)
        warnings.replace(at, stdinName.size(), "qn2areas: QN.BBS: ");
    const std::string oneName = "qn2areas: ONE.BBS: ";
    for (std::size_t at = 0; (at = warnings.find(oneName, at)) != std::string::npos; ++at)
        warnings.replace(at, oneName.size(), "qn2areas: FILE.BBS: ");
    EXPECT_EQ(file.Stderr, warnings);
    EXPECT_NE(file.Stderr.find("listed again"), std::string::npos);
    EXPECT_NE(file.Stderr.find("NUL"), std::string::npos);
}

} // namespace

namespace {

// Standard output that is the source, the list or its backup would be
// written into (`qn2areas -o - QN.BBS >> QN.BBS`): a wrong command line,
// as the same names given to -o are, wherever the run writes there.
TEST_F(Run, StandardOutputThatIsAFileOfTheRunIsRefused)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "DOS can't tell which file a redirected stream is, nor can Windows under Wine";
    const std::string source = "c:\\a  A\r\n";
    WriteFile(Dir / "QN.BBS", source);
    WriteFile(Dir / "AREAS.BBS", OldList);
    WriteFile(Dir / "AREAS.BAK", OldList);
    struct Case {
        const char* stdout_;
        std::vector<std::string> args;
        std::string which;
    };
    const Case cases[] = {
        { "QN.BBS", { "QN.BBS" }, "the source" },
        { "QN.BBS", { "-o", "-", "QN.BBS" }, "the source" },
        { "AREAS.BBS", { "--check", "-q", "QN.BBS" }, "the new list" },
        { "AREAS.BBS", { "-o", "-", "QN.BBS" }, "the list it previews" },
        { "AREAS.BAK", { "--backup", "QN.BBS" }, "the new list's backup" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stdout_ + std::string(" ") + c.args.front());
        RunOptions options;
        options.StdoutPath = (Dir / c.stdout_).string();
        RunResult r = Convert(c.args, options);
        EXPECT_EQ(r.Status, 2);
        ExpectStderr(r, "qn2areas: standard output is " + c.which + ", which the run would write into\r\n"
                            "Usage: qn2areas [OPTION]... SOURCE\r\nTry \"qn2areas --help\" for more.\r\n");
        EXPECT_EQ(ReadFile(Dir / "QN.BBS"), source);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), OldList);
    }
    // A quiet run writes nothing there, and runs.
    RunOptions quiet;
    quiet.StdoutPath = (Dir / "QN.BBS").string();
    EXPECT_EQ(Convert({ "-q", "--drop-links", "QN.BBS" }, quiet).Status, 0);
    EXPECT_EQ(ReadFile(Dir / "QN.BBS"), source);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
}

} // namespace
