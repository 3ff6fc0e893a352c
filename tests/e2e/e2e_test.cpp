// End-to-end: the built program, run in a fresh directory, compared byte
// for byte on standard output, standard error, exit status and AREAS.BBS.

#include "e2e_support.h"

namespace {

// One row of the table below. source becomes QN.BBS byte for byte, and areas is what must follow
// Header in the new list. An empty areas also picks the "no areas found" branch, where warnings is
// not read.
struct ListCase {
    const char* name;
    std::string source;
    std::string areas; // after the header
    std::string warnings {};
};

TEST_F(Run, ConvertsAreaLists)
{
    const ListCase cases[] = {
        { "empty list", "", "" },
        { "Ctrl-Z first", "\x1a" "c:\\a  A  jam\r\n", "" },
        { "typical lines",
            "% Quenmarel areas\r\n"
            "c:\\msg\\local  LOCAL  jam 100  @Local chat\r\n"
            "c:\\msg\\net\\  NETMAIL  msg\r\n"
            "d:\\sq\\fido\tFIDO.GEN\tsquish 200\r\n"
            "\r\n"
            "e:\\Jam\\Mixed  Mixed.Case  Jammed\r\n",
            "!C:\\MSG\\LOCAL LOCAL \r\nC:\\MSG\\NET\\ NETMAIL \r\n$D:\\SQ\\FIDO FIDO.GEN \r\n"
            "!E:\\JAM\\MIXED MIXED.CASE \r\n",
            NetmailWarning(3) + OriginTaken("AREAS.BBS", "LOCAL") },
        { "LF line ends", "a  A  jam\nb  B  msg\n", "!A A \r\nB B \r\n", OriginTaken("AREAS.BBS", "A") },
        { "CR line ends, no end on the last", "a  A\rb  B", "A A \r\nB B \r\n" },
        { "Ctrl-Z ends the list", "a  A\r\n\x1a" "b  B\r\n", "A A \r\n" },
        { "blank and comment-only lines", "  \t \r\n%x\r\n@y\r\n \t@z\r\na  A\r\n", "A A \r\n" },
        { "single word and one blank", "lonely\r\nc:\\b\tTAG\tjam\r\n", "LONELY \r\n!C:\\B TAG \r\n",
            "qn2areas: QN.BBS: line 1: LONELY has no area tag\r\n" + TaglessRead("AREAS.BBS", 4, "LONELY")
                + OriginTaken("AREAS.BBS", "TAG", false, 5) },
        { "8-bit characters pass", "c:\\\x8e\xe9t\xe9  T\xe9  msg\r\n", "C:\\\x8e\xe9T\xe9 T\xe9 \r\n" },
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Dir / "QN.BBS", c.source);
        fs::remove(Dir / "AREAS.BBS"); // each case a first conversion
        RunResult r = Convert({ "QN.BBS" });
        // Rows with nothing to convert still end in "Done!" and status 0, and still write a list,
        // made of the header alone.
        if (c.areas.empty()) {
            // Converted as asked, with a word that the source looks wrong.
            EXPECT_EQ(r.Stdout, Title + Done);
            ExpectStderr(r, "qn2areas: QN.BBS: no areas found\r\n");
            EXPECT_EQ(r.Status, 0);
        } else {
            EXPECT_EQ(r.Stdout, Title + Done);
            ExpectStderr(r, c.warnings);
            EXPECT_EQ(r.Status, 0);
        }
        // ReadFile gives an empty string for a file it can't open, so this comparison also fails
        // when no list was written.
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + c.areas);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    }
}

TEST_F(Run, ConvertsTheFixtureLists)
{
    // The expected bytes come from files here, header included, so expected is compared whole and
    // not appended to Header.
    struct Fixture {
        fs::path source, expected;
        std::string warnings;
    };
    const Fixture lists[] = {
        { QN2AREAS_SAMPLE, fs::path(QN2AREAS_FIXTURES) / "sample.areas",
            NetmailWarning(3) + OriginTaken("AREAS.BBS", "LOCAL", false, 5) },
        { fs::path(QN2AREAS_FIXTURES) / "mixed.qn", fs::path(QN2AREAS_FIXTURES) / "mixed.areas",
            "qn2areas: QN.BBS: line 5: SINGLEWORD has no area tag\r\n" + OriginTaken("AREAS.BBS", "LEADTAB")
                + TaglessRead("AREAS.BBS", 7, "SINGLEWORD") },
    };
    for (const Fixture& f : lists) {
        SCOPED_TRACE(f.source.string());
        // The copy is always called QN.BBS, which is the name the warnings must show. The second
        // round finds the first one's copy in place, and without overwrite_existing copy_file
        // would throw. AREAS.BBS stays too, so the second round replaces a list.
        fs::copy_file(f.source, Dir / "QN.BBS", fs::copy_options::overwrite_existing);
        RunResult r = Convert({ "QN.BBS" });
        EXPECT_EQ(r.Stdout, Title + Done);
        ExpectStderr(r, f.warnings);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), ReadFile(f.expected));
    }
}

TEST_F(Run, WithoutArgumentShowsUsageAndTouchesNothing)
{
    // An old list is put there first, so that a run that created or emptied AREAS.BBS without a
    // source would show.
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunResult r = Convert({});
    EXPECT_EQ(r.Stdout, Title + Usage);
    ExpectStderr(r, "");
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS" }));
}

TEST_F(Run, ASecondSourceIsRefusedAndNothingIsOpened)
{
    WriteFile(Dir / "QN.BBS", "a  A  jam\r\n");
    WriteFile(Dir / "OTHER.BBS", "b  B\r\n");
    // NOPE.BBS doesn't exist, yet the message must name OTHER.BBS, the first argument too many,
    // and say nothing of a file that can't be opened.
    RunResult r = Convert({ "QN.BBS", "OTHER.BBS", "NOPE.BBS" });
    EXPECT_EQ(r.Stdout, "");
    ExpectStderr(r, "qn2areas: one source only: OTHER.BBS (use -o to name the new list)\r\n"
                    "Usage: qn2areas [OPTION]... SOURCE\r\nTry \"qn2areas --help\" for more.\r\n");
    // A wrong command line gives status 2 and no title on standard output, unlike a failed run,
    // which prints the title and gives 1.
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "OTHER.BBS", "QN.BBS" }));
}

TEST_F(Run, OpensTheNamedFileWhateverItsName)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS names have no spaces and DOS paths at most 64 characters";
    // A name with spaces, and one longer than 255 characters.
    fs::path spaced = Dir / "my lists" / "qn list.bbs";
    fs::create_directories(spaced.parent_path());
    WriteFile(spaced, "a  A\r\n");
    fs::path deep = Dir;
    // Each turn adds a slash and 60 characters. From a Dir of 24 characters, five turns give 24 +
    // 5 * 61 = 329. The length has to come from many folders, since Linux file systems commonly
    // allow a single name no more than 255 bytes.
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    WriteFile(deep / "QN.BBS", "b  B\r\n");

    // Both pairs deduce to the same type, a string and a const char*, which a braced list in a
    // range-for needs.
    for (const auto& [name, areas] : { std::pair { spaced.string(), "A A \r\n" },
             std::pair { (deep / "QN.BBS").string(), "B B \r\n" } }) {
        SCOPED_TRACE(name);
        // The source lies in another folder, but Convert runs the program in Dir, and the list
        // must appear there and not beside the source.
        ExpectSuccess(Convert({ name }));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + areas);
    }
}

TEST_F(Run, WarnsOfEveryLongLine)
{
    std::string source = "a  A  jam\r\n"
        + std::string(129, 'x') + "\r\n"
        + "\r\n"
        + "b  B  " + std::string(200, 'y') + "jam\r\n"
        + "c:\\" + std::string(125, 'z') + "\r\n"; // exactly 128
    WriteFile(Dir / "QN.BBS", source);
    RunResult r = Convert({ "QN.BBS" });
    EXPECT_EQ(r.Stdout, Title + Done);
    ExpectStderr(r,
        "qn2areas: QN.BBS: line 2 is longer than 128 characters; only the first 128 were converted\r\n"
        "qn2areas: QN.BBS: line 2: " + std::string(128, 'X') + " has no area tag\r\n"
        "qn2areas: QN.BBS: line 4 is longer than 128 characters; only the first 128 were converted\r\n"
        "qn2areas: QN.BBS: line 5: C:\\" + std::string(125, 'Z') + " has no area tag\r\n"
            + OriginTaken("AREAS.BBS", "A") + TaglessRead("AREAS.BBS", 5, std::string(128, 'X'))
            + TaglessRead("AREAS.BBS", 7, "C:\\" + std::string(125, 'Z')));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"),
        Header + "!A A \r\n" + std::string(128, 'X') + " \r\nB B \r\nC:\\" + std::string(125, 'Z') + " \r\n");
}

TEST_F(Run, ReplacesTheOldListAndKeepsItsMode)
{
    for (unsigned mode : { 0640u, 0600u, 0664u }) {
        SCOPED_TRACE(mode);
        WriteFile(Dir / "QN.BBS", "a  A\r\n");
        fs::remove(Dir / "AREAS.BBS");
        WriteFile(Dir / "AREAS.BBS", OldList);
        // chmod is not subject to the umask, so the old list has exactly this mode. A list merely
        // created anew under umask 022 would get 0644, which is none of the three.
        ASSERT_EQ(chmod((Dir / "AREAS.BBS").c_str(), mode), 0);
        ExpectSuccess(Convert({ "QN.BBS" }));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\n");
        if (!RunsUnderLauncher()) {
            EXPECT_EQ(ModeOf(Dir / "AREAS.BBS"), mode);
        }
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    }
}

TEST_F(Run, NewListGetsTheModeOfANewFile)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX permission bits don't apply to the Windows build";
    for (int mask : { 022, 027, 077 }) {
        // Without this the second round would find a list and keep its mode, as the test above
        // demands, and the new umask would not show.
        fs::remove(Dir / "AREAS.BBS");
        WriteFile(Dir / "QN.BBS", "a  A\r\n");
        RunOptions options;
        options.Umask = mask;
        ExpectSuccess(Convert({ "QN.BBS" }, options));
        // A new file asks for 0666 and the umask takes bits away: 022 leaves 0644, 027 leaves 0640
        // and 077 leaves 0600.
        EXPECT_EQ(ModeOf(Dir / "AREAS.BBS"), 0666u & ~static_cast<unsigned>(mask)) << "umask " << mask;
    }
}

TEST_F(Run, ReplacesTheFileALinkLeadsTo)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links are not the Windows build's concern";
    fs::create_directory(Dir / "lists");
    WriteFile(Dir / "lists" / "areas.txt", OldList);
    fs::create_symlink("lists/areas.txt", Dir / "AREAS.BBS");
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    ExpectSuccess(Convert({ "QN.BBS" }));
    // Renaming a new file onto AREAS.BBS itself would put a plain file in place of the link and
    // leave areas.txt old. The link must survive with its relative target unchanged.
    EXPECT_TRUE(fs::is_symlink(Dir / "AREAS.BBS"));
    EXPECT_EQ(fs::read_symlink(Dir / "AREAS.BBS"), "lists/areas.txt");
    EXPECT_EQ(ReadFile(Dir / "lists" / "areas.txt"), Header + "A A \r\n");
    EXPECT_EQ(Names(Dir / "lists"), (std::set<std::string> { "areas.txt" }));

    // A link that leads nowhere yet: the list is created where it points.
    fs::remove(Dir / "AREAS.BBS");
    // The remove above took away only the link, not areas.txt. The new link's target is relative
    // to the folder the link is in, so it means Dir/lists/new.txt.
    fs::create_symlink("lists/new.txt", Dir / "AREAS.BBS");
    ExpectSuccess(Convert({ "QN.BBS" }));
    EXPECT_TRUE(fs::is_symlink(Dir / "AREAS.BBS"));
    EXPECT_EQ(ReadFile(Dir / "lists" / "new.txt"), Header + "A A \r\n");
}

TEST_F(Run, TheListBeingReplacedIsNoSource)
{
    // Its header and origin line would become areas: refused, even with
    // --force; through a link to it as well.
    const std::string list = "c:\\a  A  jam\r\nc:\\b  B\r\n";
    WriteFile(Dir / "AREAS.BBS", list);
    // The message starts with the source as it was named on the command line. Through the link
    // below it must say QN.BBS, so a comparison of names alone would not be enough to refuse it.
    const std::string refused = "AREAS.BBS is AREAS.BBS itself, the list it would replace; AREAS.BBS was left as it was";
    ExpectFailure(Convert({ "AREAS.BBS" }), refused);
    ExpectFailure(Convert({ "--force", "AREAS.BBS" }), refused);
    if (!RunsUnderLauncher()) {
        fs::create_symlink("AREAS.BBS", Dir / "QN.BBS");
        ExpectFailure(Convert({ "QN.BBS" }),
            "QN.BBS is AREAS.BBS itself, the list it would replace; AREAS.BBS was left as it was");
        // fs::remove takes the link and not the file it leads to, so the list can still be
        // compared, and AREAS.BBS is again the only name in Dir.
        fs::remove(Dir / "QN.BBS");
    }
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), list);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS" }));
    // Written to another list, a source of that name converts.
    ExpectSuccess(Convert({ "-o", "NEW.BBS", "AREAS.BBS" }), OriginTaken("NEW.BBS", "A"));
    EXPECT_EQ(ReadFile(Dir / "NEW.BBS"), Header + "!C:\\A A \r\nC:\\B B \r\n");
}

TEST_F(Run, MissingSourceIsReportedAndCreatesNothing)
{
    RunResult r = Convert({ "NOPE.BBS" });
    ExpectFailure(r, "cannot open NOPE.BBS: No such file or directory");
    // With no list there beforehand, the failed run must not leave an empty AREAS.BBS or a
    // temporary file. The second half repeats the run with an old list to keep.
    EXPECT_TRUE(Names(Dir).empty());

    WriteFile(Dir / "AREAS.BBS", OldList);
    ExpectRefusedAndUntouched(Convert({ "NOPE.BBS" }), "cannot open NOPE.BBS: No such file or directory",
        Dir / "AREAS.BBS", OldList, Dir, { "AREAS.BBS" });
}

TEST_F(Run, DirectoryAsSourceIsReported)
{
    fs::create_directory(Dir / "lists");
    WriteFile(Dir / "AREAS.BBS", OldList);
    // On Linux open() accepts a directory for reading and only read() fails on it, yet the failure
    // must be worded as one of opening, not of reading.
    ExpectRefusedAndUntouched(Convert({ "lists" }), "cannot open lists: Is a directory",
        Dir / "AREAS.BBS", OldList, Dir, { "AREAS.BBS", "lists" });
}

TEST_F(Run, DirectoryNamedAreasBbsIsReported)
{
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    fs::create_directory(Dir / "AREAS.BBS");
    ExpectFailure(Convert({ "QN.BBS" }), "cannot create AREAS.BBS: Is a directory");
    // Neither the folder nor its surroundings may gain a file: a temporary one moved onto the name
    // could end up inside it or be left beside it.
    EXPECT_TRUE(fs::is_empty(Dir / "AREAS.BBS"));
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, UnwritableDirectoryIsReported)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "needs POSIX permissions and another user, which Wine does not give";
    fs::path lists = Dir / "lists";
    fs::create_directory(lists);
    RunOptions options;
    // Set before AsNobody, which changes only the user and the program. Convert fills in Dir only
    // where Directory is empty. The copy of the program goes into Dir, so it doesn't show among
    // the names in lists.
    options.Directory = lists.string();
    // Root may write anywhere, so the program runs as somebody else.
    if (std::string whyNot; !AsNobody(options, whyNot))
        GTEST_SKIP() << whyNot;
    WriteFile(lists / "QN.BBS", "a  A\r\n");
    WriteFile(lists / "AREAS.BBS", OldList);
    // The list itself may be written: only the directory stands in the way.
    ASSERT_EQ(chmod((lists / "AREAS.BBS").c_str(), 0666), 0);
    // Mode 0555 lets the program enter the folder and read from it, but not create, rename or
    // remove a name there.
    ASSERT_EQ(chmod(lists.c_str(), 0555), 0);
    RunResult r = Convert({ "QN.BBS" }, options);
    // Put back before the checks, because TearDown restores permissions on Dir alone, and an
    // ordinary user can't delete files from a folder without write permission.
    chmod(lists.c_str(), 0700);
    ExpectRefusedAndUntouched(r, "cannot create AREAS.BBS: Permission denied (its directory . can't be written)",
        lists / "AREAS.BBS", OldList, lists, { "AREAS.BBS", "QN.BBS" });
}

TEST_F(Run, UnwritableStdoutIsReportedBeforeAnyFileIsTouched)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOSBox gives the program a standard output of its own";
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not there";
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    // Every write to /dev/full fails with ENOSPC, which gives the "No space left on device" below.
    // The title is the first thing a run prints, so the failure must come before the list is
    // replaced.
    options.StdoutPath = "/dev/full";
    RunResult r = Convert({ "QN.BBS" }, options);
    ExpectStderr(r, "qn2areas: cannot write standard output: No space left on device\r\n");
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));

    // The usage text too.
    r = Convert({}, options);
    // The same command line ends with status 0 when its text can be written, so here the status
    // comes from the failed output alone.
    ExpectStderr(r, "qn2areas: cannot write standard output: No space left on device\r\n");
    EXPECT_EQ(r.Status, 1);
}

TEST_F(Run, UnwritableWarningFailsTheRun)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS can't redirect standard error";
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not there";
    // The line of 200 characters is there to cause a warning. Without it the run would have
    // nothing to write to standard error and would succeed.
    WriteFile(Dir / "QN.BBS", "a  A\r\n" + std::string(200, 'x') + "\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.StderrPath = "/dev/full";
    RunResult r = Convert({ "QN.BBS" }, options);
    // The title without "Done!" shows that the run stopped at the warning. The old list must still
    // be in place, so a lost warning may not be followed by a replaced list.
    EXPECT_EQ(r.Stdout, Title);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, ClosedStreamsNeverReachTheNewList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "closed POSIX descriptors are a Linux test";
    // With standard input and error closed, the source and the new list
    // could take their numbers, and a warning would land in the list.
    WriteFile(Dir / "QN.BBS", "a  A\r\n" + std::string(200, 'x') + "\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    // open() returns the lowest free descriptor, so with 0 and 2 closed the next two files opened
    // could get just these. Standard output stays open, and the title can still be checked.
    options.CloseStdinAndStderr = true;
    RunResult r = Convert({ "QN.BBS" }, options);
    EXPECT_EQ(r.Stdout, Title);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));

    // Without a long line nothing is written to standard error, and the
    // list converts as usual.
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    r = Convert({ "QN.BBS" }, options);
    EXPECT_EQ(r.Stdout, Title + Done);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\n");
}

TEST_F(Run, ReadFailureLeavesTheOldListAsItWas)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "reading /proc/self/mem is a Linux test";
    // Its first page is never mapped, so the first read fails.
    WriteFile(Dir / "AREAS.BBS", OldList);
    // Opening this file succeeds and only reading fails, so the run gets past the "cannot open"
    // stage that the tests above cover.
    ExpectRefusedAndUntouched(Convert({ "/proc/self/mem" }), "cannot read /proc/self/mem: Input/output error",
        Dir / "AREAS.BBS", OldList, Dir, { "AREAS.BBS" });
}

TEST_F(Run, FullDiskLeavesTheOldListAsItWas)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "mounting a small disk is a Linux test";
    fs::path small = Dir / "small";
    fs::create_directory(small);
    if (mount("qn2areas-test", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "can't mount a small tmpfs here: " << std::strerror(errno);
    // Set straight after the mount, before any check can end the test early: TearDown detaches the
    // disk only when this is true, and has to do so before it removes Dir.
    Mounted = true;

    // A source far larger than the disk, kept outside it.
    std::string source;
    // The loop ends at 1 MiB, 16 times the size of the disk. The length so far goes into each tag,
    // and as it grows with every line, no two areas share a tag.
    while (source.size() < (std::size_t { 1 } << 20))
        source += "c:\\msgbase\\jam\\area  AREA." + std::to_string(source.size()) + "  jam 100\r\n";
    WriteFile(Dir / "QN.BBS", source);
    WriteFile(small / "AREAS.BBS", OldList);
    RunOptions options;
    // The list is created in the working directory, which puts it on the small disk, while the
    // source is given by its full path in Dir.
    options.Directory = small.string();
    RunResult r = Convert({ (Dir / "QN.BBS").string() }, options);
    ExpectRefusedAndUntouched(r, "cannot write AREAS.BBS: No space left on device",
        small / "AREAS.BBS", OldList, small, { "AREAS.BBS" });

    // A list that is the old one until its last line: nothing of it is
    // written while it is, and what came before is written only then, onto
    // a disk that the old list has all but filled.
    std::string shorter;
    // These short lines convert to the same length: "c:\a0  A0" and "C:\A0 A0 " are both 9
    // characters. The list is therefore a little over 40000 bytes. It fits on the disk of 65536,
    // but leaves less than 26000 free, too little for a second copy beside it.
    while (shorter.size() < 40000)
        shorter += "c:\\a" + std::to_string(shorter.size()) + "  A" + std::to_string(shorter.size()) + "\r\n";
    WriteFile(Dir / "QN.BBS", shorter);
    fs::remove(small / "AREAS.BBS");
    // This run has to succeed, or there would be no nearly full disk to test on. Only the status
    // matters here, hence -q and no check of the texts.
    ASSERT_EQ(Convert({ "-q", (Dir / "QN.BBS").string() }, options).Status, 0);
    const std::string full = ReadFile(small / "AREAS.BBS");
    WriteFile(Dir / "QN.BBS", shorter + "c:\\last  LAST\r\n");
    r = Convert({ (Dir / "QN.BBS").string() }, options);
    // The old list must survive whole, so it can't be cleared away first to make room for the new
    // one.
    ExpectRefusedAndUntouched(r, "cannot write AREAS.BBS: No space left on device",
        small / "AREAS.BBS", full, small, { "AREAS.BBS" });
}

} // namespace

namespace {

TEST_F(Run, NamesInAnyScript)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS names are 8.3 in one code page";
    // Folder names as sysops in Russia and Japan give them.
    for (const std::string folder : { "Списки", "リスト" }) {
        SCOPED_TRACE(folder);
        fs::create_directory(Dir / folder);
        WriteFile(Dir / folder / "QN.BBS", "a  A  jam\r\n");
        // Both rounds expect the same bytes, so a list left by the first folder would pass for the
        // second one's.
        fs::remove(Dir / "AREAS.BBS");
        ExpectSuccess(Convert({ folder + "/QN.BBS" }), OriginTaken("AREAS.BBS", "A"));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "!A A \r\n");

        // Run inside the folder, with a source named in the same script.
        WriteFile(Dir / folder / (folder + ".BBS"), "b  B\r\n");
        RunOptions inside;
        // Here the script is in the working directory as well as in the file name. The list must
        // land inside the folder, next to the QN.BBS of the run before, which makes the three
        // names checked below.
        inside.Directory = (Dir / folder).string();
        ExpectSuccess(Convert({ folder + ".BBS" }, inside));
        EXPECT_EQ(ReadFile(Dir / folder / "AREAS.BBS"), Header + "B B \r\n");
        EXPECT_EQ(Names(Dir / folder), (std::set<std::string> { "AREAS.BBS", "QN.BBS", folder + ".BBS" }));
    }

    // A message that names the file shows it as UTF-8 on a redirected stream.
    ExpectFailure(Convert({ "Нет/リスト.BBS" }), "cannot open Нет/リスト.BBS: No such file or directory");
}

} // namespace
