// End-to-end: what a run leaves when it is stopped, who owns the new list,
// and the lists it must leave alone.

#include "e2e_support.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <fstream>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>

namespace {

const std::string AreaSource = "c:\\msgbase\\jam\\area  AREA.TAG.NAME  jam 100\r\n";
const std::string AreaLine = "!C:\\MSGBASE\\JAM\\AREA AREA.TAG.NAME \r\n";

struct Owner {
    uid_t User = 0;
    gid_t Group = 0;
};

Owner OwnerOf(const fs::path& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return { st.st_uid, st.st_gid };
}


// count copies of line, each with a tag of its own (NAME numbered), as a
// real list has them.
std::string Areas(std::size_t count, const std::string& line)
{
    std::string s;
    s.reserve(count * line.size());
    std::size_t name = line.find("NAME");
    for (std::size_t i = 0; i < count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%06zu", i % 1000000);
        s += line.substr(0, name) + number + line.substr(name + 4);
    }
    return s;
}

// Whether this directory's file system makes files without a name.
bool MakesUnnamedFiles(const fs::path& dir)
{
#if defined(O_TMPFILE)
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}

// A directory in which everyone may make files, holding the source and
// root's old list with the permission bits Mode; options run there.
void MakeSharedListDirectory(
    const fs::path& lists, RunOptions& options, const std::string& source, unsigned Mode)
{
    fs::create_directory(lists);
    ASSERT_EQ(chmod(lists.c_str(), 0777), 0);
    options.Directory = lists.string();
    WriteFile(lists / "QN.BBS", source);
    WriteFile(lists / "AREAS.BBS", OldList);
    ASSERT_EQ(chmod((lists / "AREAS.BBS").c_str(), Mode), 0);
}

TEST_F(Run, ReadOnlyListIsLeftAlone)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOSBox does not show a host file's read-only bit to DOS";
    for (unsigned mode : { 0444u, 0400u }) {
        SCOPED_TRACE(mode);
        WriteFile(Dir / "QN.BBS", "a  A\r\n");
        WriteFile(Dir / "AREAS.BBS", OldList);
        ASSERT_EQ(chmod((Dir / "AREAS.BBS").c_str(), mode), 0);
        // Told as read-only, with what makes it writable there.
        ExpectFailure(Convert({ "QN.BBS" }), RunsUnderLauncher()
                ? "cannot replace AREAS.BBS: it is read-only (attrib -r makes it writable)"
                : "cannot replace AREAS.BBS: it is read-only (chmod u+w makes it writable)");
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
        if (!RunsUnderLauncher()) {
            EXPECT_EQ(ModeOf(Dir / "AREAS.BBS"), mode);
        }
        chmod((Dir / "AREAS.BBS").c_str(), 0644);
        fs::remove(Dir / "AREAS.BBS");
    }
}

TEST_F(Run, ReadOnlyListBehindALinkIsLeftAlone)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links are not the Windows build's concern";
    fs::create_directory(Dir / "lists");
    WriteFile(Dir / "lists" / "areas.txt", OldList);
    ASSERT_EQ(chmod((Dir / "lists" / "areas.txt").c_str(), 0444), 0);
    fs::create_symlink("lists/areas.txt", Dir / "AREAS.BBS");
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    ExpectRefusedAndUntouched(Convert({ "QN.BBS" }),
        "cannot replace AREAS.BBS: it is read-only (chmod u+w makes it writable)",
        Dir / "lists" / "areas.txt", OldList, Dir / "lists", { "areas.txt" });
}

TEST_F(Run, ListTheUserMayNotWriteIsLeftAlone)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "needs POSIX permissions and another user, which Wine does not give";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the list to another user than the one who runs";
    RunOptions options;
    std::string whyNot;
    if (!AsNobody(options, whyNot))
        GTEST_SKIP() << whyNot;
    // The list is root's own, and "nobody" may not write it.
    fs::path lists = Dir / "lists";
    ASSERT_NO_FATAL_FAILURE(MakeSharedListDirectory(lists, options, "a  A\r\n", 0644));
    ExpectRefusedAndUntouched(Convert({ "QN.BBS" }, options), "cannot replace AREAS.BBS: Permission denied",
        lists / "AREAS.BBS", OldList, lists, { "AREAS.BBS", "QN.BBS" });
}

TEST_F(Run, ReplacedListKeepsItsOwnerAndGroup)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX owners don't apply to the Windows build";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own lists of another user";
    // Root converts a list that belongs to the BBS's user.
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    ASSERT_EQ(chown((Dir / "AREAS.BBS").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((Dir / "AREAS.BBS").c_str(), 0640), 0);
    ExpectSuccess(Convert({ "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "A A \r\n");
    EXPECT_EQ(OwnerOf(Dir / "AREAS.BBS").User, 65534u);
    EXPECT_EQ(OwnerOf(Dir / "AREAS.BBS").Group, 65534u);
    EXPECT_EQ(ModeOf(Dir / "AREAS.BBS"), 0640u);

    // A user who may not give the file away still converts it; the list is
    // then that user's.
    RunOptions options;
    std::string whyNot;
    if (!AsNobody(options, whyNot))
        GTEST_SKIP() << whyNot;
    fs::path lists = Dir / "lists";
    ASSERT_NO_FATAL_FAILURE(MakeSharedListDirectory(lists, options, "b  B\r\n", 0666));
    ExpectSuccess(Convert({ "QN.BBS" }, options));
    EXPECT_EQ(ReadFile(lists / "AREAS.BBS"), Header + "B B \r\n");
    EXPECT_EQ(OwnerOf(lists / "AREAS.BBS").User, 65534u);
    EXPECT_EQ(ModeOf(lists / "AREAS.BBS"), 0666u);
    EXPECT_EQ(Names(lists), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

// Where in a run the signal comes.
enum class Moment { SourceJustOpened, PartOfTheListRead };

// Options for a conversion fed through the FIFO that is dir's QN.BBS,
// sent Signal at the moment.
RunOptions StopAt(const fs::path& dir, int Signal, Moment moment)
{
    RunOptions options;
    options.WhileRunning = [fifo = dir / "QN.BBS", Signal, moment](int pid) {
        int feed = OpenFeed(fifo);
        if (feed < 0) {
            ADD_FAILURE() << "the program never opened its source";
            kill(pid, SIGKILL);
            return;
        }
        if (moment == Moment::PartOfTheListRead)
            EXPECT_TRUE(WriteAll(feed, Areas(20000, AreaSource)));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, Signal);
        // The program may still be reading; it must not see the end first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        close(feed);
    };
    return options;
}

TEST_F(Run, InterruptedRunLeavesTheOldListAndNothingElse)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX signals; the Windows build is stopped through its console";
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
             SIGPROF }) {
        for (Moment moment : { Moment::SourceJustOpened, Moment::PartOfTheListRead }) {
            SCOPED_TRACE(testing::Message() << strsignal(signal) << ", moment " << static_cast<int>(moment));
            fs::remove(Dir / "QN.BBS");
            ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
            WriteFile(Dir / "AREAS.BBS", OldList);
            RunResult r = Convert({ "QN.BBS" }, StopAt(Dir, signal, moment));
            // Ended by the signal itself, so that a calling script sees it,
            // and told.
            EXPECT_EQ(r.Signal, signal);
            EXPECT_EQ(r.Stdout, Title);
            ExpectStderr(r, "qn2areas: interrupted; AREAS.BBS was left as it was\r\n");
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
            EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
        }
    }
    // The log gets its End line; a check's says it was one.
    for (const char* check : { "", "--check" }) {
        SCOPED_TRACE(check);
        fs::remove(Dir / "QN.BBS");
        ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
        std::vector<std::string> args { "-q", "--log", "RUN.LOG", "QN.BBS" };
        if (*check != '\0')
            args.insert(args.begin(), check);
        RunResult r = Convert(args, StopAt(Dir, SIGTERM, Moment::PartOfTheListRead));
        EXPECT_EQ(r.Signal, SIGTERM);
        std::string log = ReadFile(Dir / "RUN.LOG");
        fs::remove(Dir / "RUN.LOG");
        const std::string end = std::string(" QN2A End, ") + (*check != '\0' ? "check: " : "") + "interrupted: "
            + (Dir / "AREAS.BBS").string() + "\n";
        ASSERT_GT(log.size(), end.size());
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    }
}

// Standard output that fails once the new list is in place: the failure
// is told with what became of the list, and the exit status is its own.
TEST_F(Run, AFailedOutputAfterTheListIsInPlaceHasAStatusOfItsOwn)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "FIFOs and a broken pipe are a Linux test";
    ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((Dir / "OUT").c_str(), 0600), 0);
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.StdoutPath = (Dir / "OUT").string();
    options.IgnoreBrokenPipe = true;
    options.WhileRunning = [&](int) {
        // The title is read, then the reader goes; then the source comes.
        int out = open((Dir / "OUT").c_str(), O_RDONLY | O_CLOEXEC);
        std::string title(Title.size() - 3, '\0'); // on Linux its lines end in LF
        EXPECT_EQ(read(out, title.data(), title.size()), static_cast<ssize_t>(title.size()));
        close(out);
        int feed = OpenFeed(Dir / "QN.BBS");
        EXPECT_TRUE(WriteAll(feed, "c:\\a  A\r\n"));
        close(feed);
    };
    RunResult r = Convert({ "--log", "RUN.LOG", "QN.BBS" }, options);
    EXPECT_EQ(r.Status, 4);
    ExpectStderr(r, "qn2areas: cannot write standard output: Broken pipe; AREAS.BBS was replaced before\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
    const std::string log = ReadFile(Dir / "RUN.LOG");
    EXPECT_NE(log.find(" QN2A End, 1 area written to " + (Dir / "AREAS.BBS").string() + "; then standard output failed\n"),
        std::string::npos) << log;
}

// An edit of the list saved while a run goes on (an editor that writes in
// place, or another run's list) is never replaced unseen: the run refuses,
// and the edit stays.
TEST_F(Run, AListChangedDuringTheRunIsNotReplaced)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "a FIFO keeps the run waiting, on Linux";
    for (bool keeping : { false, true }) {
        SCOPED_TRACE(keeping ? "--keep-links" : "plain");
        fs::remove(Dir / "QN.BBS");
        ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
        WriteFile(Dir / "AREAS.BBS", OldList);
        const std::string edited = OldList + "C:\\MINE MINE 2:5020/1\r\n";
        RunOptions options;
        options.WhileRunning = [&](int) {
            int feed = OpenFeed(Dir / "QN.BBS");
            // The run has looked at the list, and waits for its source.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ofstream(Dir / "AREAS.BBS", std::ios::binary | std::ios::app) << "C:\\MINE MINE 2:5020/1\r\n";
            EXPECT_TRUE(WriteAll(feed, "c:\\a  A\r\n"));
            close(feed);
        };
        std::vector<std::string> args = { "-q", "--force", "--drop-links", "QN.BBS" };
        if (keeping)
            args = { "-q", "--force", "--keep-links", "QN.BBS" };
        RunResult r = Convert(args, options);
        EXPECT_EQ(r.Status, 1);
        ExpectStderr(r, "qn2areas: cannot replace AREAS.BBS: it changed while qn2areas read it; run again\r\n");
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), edited);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    }
}

// A list of megabytes is read back by its offsets while the run merges:
// an editor that saves it in place meanwhile (the same file, other bytes)
// stops the run, and the edit stays.
TEST_F(Run, AListOfMegabytesSavedInPlaceDuringTheRunIsNotReplaced)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "a FIFO keeps the run waiting, on Linux";
    std::string old = Header, source;
    std::vector<std::string> lines;
    for (int i = 0; old.size() < (std::size_t { 3 } << 20); ++i) {
        std::string n = std::to_string(i);
        old.append("C:\\MSG\\A").append(n).append(" ECHO.").append(n).append(" 1:2/").append(n).append(" 1:3/").append(n).append("\r\n");
        lines.push_back(std::string("c:\\msg\\a").append(n).append("  ECHO.").append(n).append("  msg\r\n"));
    }
    // In another order than the list's, so that it is read back all over.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        source += *line;
    const std::string edited = "C:\\MINE MINE 2:5020/1\r\n" + old;
    fs::remove(Dir / "QN.BBS");
    ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
    WriteFile(Dir / "AREAS.BBS", old);
    struct stat before {};
    ASSERT_EQ(stat((Dir / "AREAS.BBS").c_str(), &before), 0);
    RunOptions options;
    options.WhileRunning = [&](int) {
        int feed = OpenFeed(Dir / "QN.BBS");
        EXPECT_TRUE(WriteAll(feed, source.substr(0, source.size() / 2)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // In place: the same file, truncated and written again.
        std::ofstream(Dir / "AREAS.BBS", std::ios::binary | std::ios::trunc) << edited;
        // The run may stop at once, before it reads the rest.
        auto was = signal(SIGPIPE, SIG_IGN);
        WriteAll(feed, source.substr(source.size() / 2));
        signal(SIGPIPE, was);
        close(feed);
    };
    RunResult r = Convert({ "-q", "--keep-links", "QN.BBS" }, options);
    EXPECT_EQ(r.Status, 1);
    ExpectStderr(r, "qn2areas: cannot replace AREAS.BBS: it changed while qn2areas read it; run again\r\n");
    EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == edited);
    struct stat after {};
    ASSERT_EQ(stat((Dir / "AREAS.BBS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

// One run at a time replaces a list of a folder: a second waits a little
// for the first, then refuses, the list left as it was. A preview and a
// check replace nothing, and take no turn.
TEST_F(Run, OneRunAtATimeReplacesAList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "the lock is POSIX's flock on the list's folder";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    int folder = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(folder, 0);
    EXPECT_EQ(::flock(folder, LOCK_EX), 0); // another run's, going on
    ExpectFailure(Convert({ "--drop-links", "QN.BBS" }),
        "another run of qn2areas is replacing a list in the folder of AREAS.BBS; AREAS.BBS was left as it was (run "
        "again once it is done)");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Convert({ "-q", "--drop-links", "-o", "-", "QN.BBS" }).Status, 0);
    EXPECT_EQ(Convert({ "-q", "--drop-links", "--check", "QN.BBS" }).Status, 3);
    close(folder);
    ExpectSuccess(Convert({ "--drop-links", "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));

    // A run that waits for the other goes on with the list the other left,
    // and keeps its links.
    folder = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::flock(folder, LOCK_EX), 0);
    RunResult waited;
    std::thread second([&] { waited = Convert({ "-q", "--keep-links", "QN.BBS" }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    WriteFile(Dir / "LEFT", Header + "C:\\A A 1:2/3\r\n");
    fs::rename(Dir / "LEFT", Dir / "AREAS.BBS");
    close(folder);
    second.join();
    EXPECT_EQ(waited.Status, 0) << waited.Stderr;
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A 1:2/3 \r\n");
}

TEST_F(Run, InterruptAtAnyMomentLeavesOneWholeList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX signals; the Windows build is stopped through its console";
    const std::size_t areas = 400000; // about 18 MB: long enough to be caught while it runs
    WriteFile(Dir / "QN.BBS", Areas(areas, AreaSource));
    const std::string newList = Header + Areas(areas, AreaLine);
    // The warnings of a whole run, which a run stopped once it is decided
    // has shown already.
    WriteFile(Dir / "AREAS.BBS", OldList);
    const std::string warnings = WithoutCrLfNote(Convert({ "QN.BBS" }).Stderr);
    int stopped = 0;
    for (int signal : { SIGINT, SIGTERM, SIGHUP }) {
        for (int delayMs : { 0, 2, 10, 30 }) {
            SCOPED_TRACE(testing::Message() << strsignal(signal) << " after " << delayMs << " ms");
            WriteFile(Dir / "AREAS.BBS", OldList);
            RunOptions options;
            options.WhileRunning = [&](int pid) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                kill(pid, signal);
            };
            RunResult r = Convert({ "QN.BBS" }, options);
            if (r.Signal != 0) {
                ++stopped;
                EXPECT_EQ(r.Signal, signal);
                std::string now = ReadFile(Dir / "AREAS.BBS");
                // The signal may come after the new list took its name,
                // and the word on the console says which (unless it came
                // before the program could catch it, and so before its title).
                EXPECT_TRUE(now == OldList || now == newList) << now.size() << " bytes";
                const std::string said = now == OldList ? "qn2areas: interrupted; AREAS.BBS was left as it was\r\n"
                                                        : "qn2areas: interrupted, once AREAS.BBS was replaced\r\n";
                const std::string stderrText = WithoutCrLfNote(r.Stderr);
                // Before it, the warnings it had shown, once it was decided:
                // whole lines of them, from the first.
                if (!r.Stdout.empty()) {
                    ASSERT_GE(stderrText.size(), said.size()) << stderrText;
                    EXPECT_EQ(stderrText.substr(stderrText.size() - said.size()), said);
                    std::string before = stderrText.substr(0, stderrText.size() - said.size());
                    EXPECT_EQ(warnings.substr(0, before.size()), before);
                    EXPECT_TRUE(before.empty() || before.back() == '\n') << before;
                }
            } else {
                // Done before the signal came, with this source's warnings.
                EXPECT_EQ(r.Status, 0);
                EXPECT_EQ(r.Stdout, Title + Done);
                EXPECT_TRUE(ReadFile(Dir / "AREAS.BBS") == newList);
            }
            EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
        }
    }
    EXPECT_GT(stopped, 0) << "no run was caught while it ran";
}

// With --backup too, the list has its name at every moment: the backup is
// a second name of the old list, made before the new one takes the first.
TEST_F(Run, ABackupRunStoppedAtAnyMomentLeavesAWholeList)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX signals";
    const std::size_t areas = 400000;
    WriteFile(Dir / "QN.BBS", Areas(areas, AreaSource));
    const std::string newList = Header + Areas(areas, AreaLine);
    for (int delayMs : { 0, 2, 5, 10, 20, 40 }) {
        SCOPED_TRACE(testing::Message() << delayMs << " ms");
        WriteFile(Dir / "AREAS.BBS", OldList);
        fs::remove(Dir / "AREAS.BAK");
        RunOptions options;
        options.WhileRunning = [&](int pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, SIGKILL);
        };
        Convert({ "--backup", "QN.BBS" }, options);
        std::string now = ReadFile(Dir / "AREAS.BBS");
        EXPECT_TRUE(now == OldList || now == newList) << now.size() << " bytes";
        if (fs::exists(Dir / "AREAS.BAK")) {
            EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), OldList);
        }
        std::set<std::string> names = Names(Dir);
        names.erase("AREAS.BAK");
        // A temporary name, the new list's or the backup's fresh copy's, left
        // the moment the run was killed: the next run removes it.
        for (const std::string& name : names)
            EXPECT_TRUE(name == "AREAS.BBS" || name == "QN.BBS" || name.rfind(".AREAS.BBS.", 0) == 0
                || name.rfind(".AREAS.BAK.", 0) == 0)
                << name;
    }
}

TEST_F(Run, AFileSizeLimitLeavesTheOldListAndNothingElse)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX resource limits";
    WriteFile(Dir / "QN.BBS", Areas(20000, AreaSource));
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunOptions options;
    options.FileSizeLimit = 8192;
    RunResult r = Convert({ "QN.BBS" }, options);
    EXPECT_EQ(r.Signal, SIGXFSZ);
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

TEST_F(Run, OnlyARegularFileIsReplaced)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "FIFOs and device nodes";
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    ASSERT_EQ(mkfifo((Dir / "AREAS.BBS").c_str(), 0600), 0);
    ExpectFailure(Convert({ "QN.BBS" }), "cannot replace AREAS.BBS: it is not a regular file");
    // A preview, which reads the list it would replace, refuses it alike,
    // and neither waits for a FIFO nor reads a device for ever.
    auto previewRefused = [&] {
        for (const std::vector<std::string>& args :
            { std::vector<std::string> { "-o", "-", "QN.BBS" }, { "--keep-links", "-o", "-", "QN.BBS" } }) {
            RunResult r = Convert(args);
            EXPECT_EQ(r.Status, 1);
            EXPECT_EQ(r.Stdout, "");
            ExpectStderr(r, "qn2areas: cannot replace AREAS.BBS: it is not a regular file\r\n");
        }
    };
    previewRefused();
    EXPECT_TRUE(fs::is_fifo(Dir / "AREAS.BBS"));
    fs::remove(Dir / "AREAS.BBS");
    fs::create_symlink("/dev/zero", Dir / "AREAS.BBS");
    previewRefused();
    fs::remove(Dir / "AREAS.BBS");
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    fs::create_directory(Dir / "devdir");
    ASSERT_EQ(mknod((Dir / "devdir" / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    fs::create_symlink("devdir/null", Dir / "AREAS.BBS");
    ExpectFailure(Convert({ "QN.BBS" }), "cannot replace AREAS.BBS: it is not a regular file");
    EXPECT_TRUE(fs::is_character_file(Dir / "devdir" / "null"));
    EXPECT_EQ(Names(Dir / "devdir"), (std::set<std::string> { "null" }));
}

TEST_F(Run, AListWithALongNameIsReplaced)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links and Linux's 255-byte names";
    const std::string name(245, 'l');
    WriteFile(Dir / name, OldList);
    fs::create_symlink(name, Dir / "AREAS.BBS");
    WriteFile(Dir / "QN.BBS", "a  A\r\n");
    ExpectSuccess(Convert({ "QN.BBS" }));
    EXPECT_EQ(ReadFile(Dir / name), Header + "A A \r\n");
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS", name }));
}

// Links that another user made are followed only to what that user owns.
TEST_F(Run, LinksAreFollowedOnlyWhenItIsSafe)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links and POSIX owners";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make links as another user";
    const uid_t nobody = 65534;
    const std::string refused = "cannot replace AREAS.BBS: it is a symbolic link made by another user to a file they "
                                "don't own";
    struct LinkCase {
        const char* name;
        mode_t dirMode;
        uid_t dirOwner;
        uid_t linkOwner;
        uid_t targetOwner;
        bool followed;
    };
    const LinkCase cases[] = {
        { "another user's link in a sticky directory, to root's file", 01777, 0, nobody, 0, false },
        { "another user's link in their own directory, to root's file", 0755, nobody, nobody, 0, false },
        { "another user's link to their own file", 01777, 0, nobody, nobody, true },
        { "root's link", 01777, 0, 0, nobody, true },
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Dir / "shared");
        fs::remove_all(Dir / "victim");
        fs::create_directory(Dir / "shared");
        fs::create_directory(Dir / "victim");
        ASSERT_EQ(chmod((Dir / "victim").c_str(), 0777), 0);
        ASSERT_EQ(chown((Dir / "shared").c_str(), c.dirOwner, c.dirOwner), 0);
        ASSERT_EQ(chmod((Dir / "shared").c_str(), c.dirMode), 0);
        WriteFile(Dir / "victim" / "file", OldList);
        ASSERT_EQ(chown((Dir / "victim" / "file").c_str(), c.targetOwner, c.targetOwner), 0);
        fs::create_symlink(Dir / "victim" / "file", Dir / "shared" / "AREAS.BBS");
        ASSERT_EQ(lchown((Dir / "shared" / "AREAS.BBS").c_str(), c.linkOwner, c.linkOwner), 0);
        WriteFile(Dir / "shared" / "QN.BBS", "a  A\r\n");
        RunOptions options;
        options.Directory = (Dir / "shared").string();
        RunResult r = Convert({ "QN.BBS" }, options);
        if (c.followed) {
            ExpectSuccess(r);
            EXPECT_EQ(ReadFile(Dir / "victim" / "file"), Header + "A A \r\n");
        } else {
            ExpectFailure(r, refused);
            EXPECT_EQ(ReadFile(Dir / "victim" / "file"), OldList);
        }
        EXPECT_TRUE(fs::is_symlink(Dir / "shared" / "AREAS.BBS"));
        EXPECT_EQ(Names(Dir / "victim"), (std::set<std::string> { "file" }));
    }
}

// Runs What as the user Uid, in a child process: true where it did all.
bool AsUser(uid_t Uid, const std::function<bool()>& What)
{
    pid_t child = fork();
    if (child == 0) {
        bool done = setgid(Uid) == 0 && setuid(Uid) == 0 && What();
        _exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A run as root in the folder of the BBS's user: she points AREAS.BBS at
// a file in a folder of hers, so that every check passes, and keeps the
// run waiting on its source (a FIFO); then she swaps that folder for a
// link to a folder of root's. The run goes on in the folder it looked up:
// root's file is neither replaced nor read.
TEST_F(Run, ARootRunInAUsersFolderKeepsToTheFolderItLookedUp)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX owners and a FIFO";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as root in another user's folder";
    for (fs::path p = Dir.parent_path(); p != p.root_path(); p = p.parent_path()) {
        if ((ModeOf(p) & 0005) != 0005)
            GTEST_SKIP() << p << " can't be entered by an unprivileged user";
    }
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
    const uid_t nobody = 65534;
    const std::string secret = "C:\\SECRET SECRET\r\n";
    const std::string hers = Header + "C:\\A A \r\n\r\n";
    for (const char* option : { "--keep-case", "--keep-links", "--check" }) {
        SCOPED_TRACE(option);
        const bool check = std::string_view(option) == "--check";
        fs::remove_all(Dir / "home");
        fs::remove_all(Dir / "system");
        fs::create_directories(Dir / "system");
        WriteFile(Dir / "system" / "passwd", secret);
        ASSERT_EQ(chmod((Dir / "system" / "passwd").c_str(), 0600), 0);
        fs::create_directories(Dir / "home");
        ASSERT_EQ(chown((Dir / "home").c_str(), nobody, nobody), 0);
        const fs::path home = Dir / "home";
        ASSERT_TRUE(AsUser(nobody, [&] {
            fs::create_directory(home / "sub");
            std::ofstream(home / "sub" / "passwd", std::ios::binary) << hers;
            fs::create_symlink("sub/passwd", home / "AREAS.BBS");
            return mkfifo((home / "QN.BBS").c_str(), 0644) == 0;
        }));
        RunOptions options;
        options.Directory = home.string();
        options.WhileRunning = [&](int) {
            // The run has looked up the list and waits for its source.
            int feed = OpenFeed(home / "QN.BBS");
            EXPECT_GE(feed, 0);
            EXPECT_TRUE(AsUser(nobody, [&] {
                fs::rename(home / "sub", home / "sub.old");
                fs::create_symlink(Dir / "system", home / "sub");
                return true;
            }));
            EXPECT_TRUE(WriteAll(feed, "C:\\A  A\r\n"));
            close(feed);
        };
        RunResult r = Convert({ option, "QN.BBS" }, options);
        EXPECT_EQ(r.Status, check ? 3 : 0) << r.Stderr;
        EXPECT_EQ((r.Stdout + r.Stderr).find("SECRET"), std::string::npos) << r.Stdout << r.Stderr;
        EXPECT_EQ(ReadFile(Dir / "system" / "passwd"), secret);
        EXPECT_EQ(OwnerOf(Dir / "system" / "passwd").User, 0u);
        EXPECT_EQ(Names(Dir / "system"), (std::set<std::string> { "passwd" }));
        // The list she pointed at, in the folder the run looked up.
        const std::string list = ReadFile(home / "sub.old" / "passwd");
        EXPECT_EQ(list, std::string_view(option) == "--keep-case" ? Header + "C:\\A A \r\n" : hers);
    }
}

TEST_F(Run, KilledRunLeavesNoNamedFile)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "SIGKILL is a Linux test";
#if defined(QN2AREAS_NAMED_TEMPORARY)
    GTEST_SKIP() << "this build writes the new list under a temporary name";
#endif
    if (!MakesUnnamedFiles(Dir))
        GTEST_SKIP() << Dir << " is on a file system without O_TMPFILE";
    for (Moment moment : { Moment::SourceJustOpened, Moment::PartOfTheListRead }) {
        SCOPED_TRACE(static_cast<int>(moment));
        fs::remove(Dir / "QN.BBS");
        ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunResult r = Convert({ "QN.BBS" }, StopAt(Dir, SIGKILL, moment));
        EXPECT_EQ(r.Signal, SIGKILL);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    }
}

// A preview's file has no name once open, also where the system can't make
// an unnamed file: SIGKILL leaves nothing of it.
TEST_F(Run, AKilledPreviewLeavesNothing)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "SIGKILL is a Linux test";
    fs::remove(Dir / "QN.BBS");
    ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
    WriteFile(Dir / "AREAS.BBS", OldList);
    RunResult r = Convert({ "-o", "-", "QN.BBS" }, StopAt(Dir, SIGKILL, Moment::PartOfTheListRead));
    EXPECT_EQ(r.Signal, SIGKILL);
    EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
}

// A UTF-16 list whose first read from a pipe is one byte is still told
// for what it is.
TEST_F(Run, AUtf16ListIsToldFromAFirstReadOfOneByte)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "a FIFO is a Linux test";
    const std::string eight = "c:\\a  A\r\nc:\\b  B  jam\r\n";
    std::string wide = "\xff\xfe";
    for (char c : eight) {
        wide += c;
        wide += '\0';
    }
    for (bool mark : { true, false }) {
        SCOPED_TRACE(mark ? "with its byte order mark" : "without");
        std::string bytes = mark ? wide : wide.substr(2);
        fs::remove(Dir / "QN.BBS");
        ASSERT_EQ(mkfifo((Dir / "QN.BBS").c_str(), 0600), 0);
        RunOptions options;
        options.WhileRunning = [&](int) {
            int feed = OpenFeed(Dir / "QN.BBS");
            ASSERT_GE(feed, 0);
            EXPECT_TRUE(WriteAll(feed, bytes.substr(0, 1)));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(WriteAll(feed, bytes.substr(1)));
            close(feed);
        };
        RunResult r = Convert({ "-o", "-", "QN.BBS" }, options);
        EXPECT_EQ(r.Status, 0) << r.Stderr;
        EXPECT_EQ(r.Stdout, Header + "C:\\A A \r\n!C:\\B B \r\n");
    }
}

// SIGKILL in the instant between naming the new list (or the backup's
// fresh copy) and renaming it leaves that name; the next run removes it.
TEST_F(Run, ARunKilledAtItsRenameLeavesWhatTheNextRunRemoves)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "strace is a Linux tool";
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    struct KillCase {
        std::vector<std::string> args;
        int when; // the rename that SIGKILL comes at
        std::string left;
    };
    const KillCase cases[] = { { { "-q", "QN.BBS" }, 1, ".AREAS.BBS." }, { { "-q", "--backup", "QN.BBS" }, 1, ".AREAS.BAK." },
        { { "-q", "--backup", "QN.BBS" }, 2, ".AREAS.BBS." } };
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.left + " at rename " + std::to_string(c.when));
        WriteFile(Dir / "AREAS.BBS", OldList);
        fs::remove(Dir / "AREAS.BAK");
        RunOptions traced;
        traced.Program = "/usr/bin/strace";
        std::vector<std::string> args = { "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
            "inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(c.when), ProgramCommand().back() };
        args.insert(args.end(), c.args.begin(), c.args.end());
        Convert(args, traced);
        std::string left;
        for (const std::string& name : Names(Dir)) {
            if (name.rfind(c.left, 0) == 0)
                left = name;
        }
        ASSERT_FALSE(left.empty()) << "SIGKILL left nothing to remove";
        fs::last_write_time(Dir / left, fs::file_time_type::clock::now() - std::chrono::hours(1));
        RunResult r = Convert(c.args);
        EXPECT_EQ(r.Status, 0);
        ExpectStderr(r, "qn2areas: removed 1 file that a stopped run left beside AREAS.BBS\r\n");
        EXPECT_FALSE(fs::exists(Dir / left));
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
    }
}

// A signal that interrupts the opening of a file (EINTR) is no failure:
// the open is made again. Each file of a run is tried so: the source, the
// list it replaces, the log.
TEST_F(Run, AnOpenInterruptedByASignalIsMadeAgain)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "strace is a Linux tool";
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    for (const char* file : { "QN.BBS", "AREAS.BBS", "RUN.LOG" }) {
        SCOPED_TRACE(file);
        WriteFile(Dir / "AREAS.BBS", Header + "C:\\A A 1:2/3 \r\n");
        WriteFile(Dir / "RUN.LOG", "");
        // Through env: a sanitizer's leak check can't run under ptrace.
        RunOptions traced;
        traced.Program = "/usr/bin/env";
        std::vector<std::string> args = { "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-qq", "-o", "/dev/null",
            "-P", file, "-e", "trace=openat",
            "-e", "inject=openat:error=EINTR:when=1", ProgramCommand().back(), "-q", "--keep-links", "--log", "RUN.LOG",
            "QN.BBS" };
        RunResult r = Convert(args, traced);
        EXPECT_EQ(r.Status, 0) << r.Stderr;
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A 1:2/3 \r\n");
        EXPECT_NE(ReadFile(Dir / "RUN.LOG").find("End, " + ListPathIn(Dir) + " unchanged"), std::string::npos);
    }
}

// AREAS.BAK changes only with a new list put in place: a --backup run
// whose list can't take its name, or that is killed before its backup
// takes its own, leaves the older backup, and never one that is a second
// name of the live list.
TEST_F(Run, ABackupChangesOnlyWithAListPutInPlace)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "strace is a Linux tool";
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    const std::string older = "the backup of last week\r\n";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    for (const char* fault : { "error=EIO:when=1", "signal=KILL:when=2" }) {
        SCOPED_TRACE(fault);
        WriteFile(Dir / "AREAS.BBS", OldList);
        WriteFile(Dir / "AREAS.BAK", older);
        RunOptions traced;
        traced.Program = "/usr/bin/strace";
        Convert({ "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e", std::string("inject=rename,renameat,renameat2:") + fault,
                    ProgramCommand().back(), "-q", "--backup", "QN.BBS" },
            traced);
        EXPECT_EQ(ReadFile(Dir / "AREAS.BAK"), older);
        EXPECT_NE(ModeOf(Dir / "AREAS.BBS"), 0u);
        struct stat st;
        ASSERT_EQ(stat((Dir / "AREAS.BBS").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        if (std::string_view(fault).rfind("error", 0) == 0) {
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
            EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BAK", "AREAS.BBS", "QN.BBS" }));
        } else {
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
        }
    }
}

// What a run killed beyond holding left beside the list (its temporaries'
// names, untouched for ten minutes) the next run removes, in one line; any
// other name, a fresh one, or one that is no file stays.
TEST_F(Run, TheNextRunRemovesWhatAKilledRunLeft)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "DOS names its temporaries anew each run";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    const bool windows = RunsUnderLauncher();
    const std::vector<std::string> left = windows
        ? std::vector<std::string> { "~AREAS.BBS.0123456789abcdef" }
        : std::vector<std::string> { ".AREAS.BBS.qn2areas-abc123", ".AREAS.BAK.qn2areas-Xy9876" };
    // The user's own names, also of six letters or digits after the list's.
    const std::vector<std::string> kept = windows
        ? std::vector<std::string> { "~AREAS.BBS.0123456789abcde", "~AREAS.BBS.fresh" }
        : std::vector<std::string> { ".AREAS.BBS.qn2areas-abc12", ".AREAS.BBS.qn2areas-abc1234", ".AREAS.BBS.zz",
              ".AREAS.BBS.backup", ".AREAS.BAK.sunday", ".AREAS.BBS.201912", ".AREAS.BBS.abc123" };
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : left) {
        WriteFile(Dir / name, "half a list\r\n");
        fs::last_write_time(Dir / name, hourAgo);
    }
    for (const std::string& name : kept) {
        WriteFile(Dir / name, "the user's\r\n");
        fs::last_write_time(Dir / name, hourAgo);
    }
    // One just written may be a run's that goes on now.
    const std::string fresh = windows ? "~AREAS.BBS.fedcba9876543210" : ".AREAS.BBS.qn2areas-Fresh1";
    WriteFile(Dir / fresh, "being written\r\n");
    RunResult r = Convert({ "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: removed " + std::to_string(left.size()) + (left.size() == 1 ? " file" : " files")
            + " that a stopped run left beside AREAS.BBS\r\n");
    std::set<std::string> want = { "AREAS.BBS", "QN.BBS", fresh };
    want.insert(kept.begin(), kept.end());
    EXPECT_EQ(Names(Dir), want);
    // A preview changes nothing, leftovers included.
    for (const std::string& name : left) {
        WriteFile(Dir / name, "half a list\r\n");
        fs::last_write_time(Dir / name, hourAgo);
    }
    EXPECT_EQ(Convert({ "-o", "-", "QN.BBS" }).Status, 0);
    EXPECT_TRUE(fs::exists(Dir / left[0]));
}

} // namespace

namespace {

// The new list's temporary name, once the Windows build has made it.
bool TemporaryListIsThere(const fs::path& dir)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().rfind("~AREAS.BBS.", 0) == 0)
            return true;
    }
    return false;
}

TEST_F(Run, ConsoleStopLeavesTheOldListAndNothingElse)
{
    if (RunsUnderDos())
        GTEST_SKIP() << "Ctrl-C can't be typed into a DOSBox without a screen";
    if (!RunsUnderLauncher())
        GTEST_SKIP() << "the Windows console's Ctrl-C; on Linux the signal tests cover it";
    // Large enough that the program is caught while it writes the new list;
    // Wine turns SIGINT into the console's Ctrl-C.
    const std::size_t areas = 1500000;
    WriteFile(Dir / "QN.BBS", Areas(areas, AreaSource));
    const std::string newList = Header + Areas(areas, AreaLine);
    int caught = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        WriteFile(Dir / "AREAS.BBS", OldList);
        RunOptions options;
        options.WhileRunning = [&](int pid) {
            for (int i = 0; i < 10000 && !TemporaryListIsThere(Dir); ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            kill(pid, SIGINT);
        };
        RunResult r = Convert({ "QN.BBS" }, options);
        std::string now = ReadFile(Dir / "AREAS.BBS");
        if (r.Stdout == Title) {
            ++caught;
            EXPECT_TRUE(now == OldList || now == newList) << now.size() << " bytes";
            ExpectStderr(r, now == OldList ? "qn2areas: interrupted; AREAS.BBS was left as it was\r\n"
                                           : "qn2areas: interrupted, once AREAS.BBS was replaced\r\n");
        } else {
            ExpectSuccess(r);
            EXPECT_TRUE(now == newList) << now.size() << " bytes";
        }
        EXPECT_EQ(Names(Dir), (std::set<std::string> { "AREAS.BBS", "QN.BBS" }));
    }
    EXPECT_GT(caught, 0) << "no run was caught while it ran";
}

} // namespace

namespace {

// A list with a second name (a hard link, the tosser's own name for it)
// would be split by the run: refused, unless --force, which tells that the
// other name keeps the old list.
TEST_F(Run, AHardLinkedListIsToldBeforeItIsSplit)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "hard links are made here on Linux";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    fs::create_hard_link(Dir / "AREAS.BBS", Dir / "TOSSER.BBS");
    for (const char* check : { "--check", "QN.BBS" }) {
        std::vector<std::string> args = { "QN.BBS" };
        if (std::string_view(check) == "--check")
            args.insert(args.begin(), check);
        ExpectFailure(Convert(args), "AREAS.BBS has 2 names (hard links), and the others would keep the old list; "
                                     "AREAS.BBS was left as it was (--force replaces it under this name alone)");
        EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), OldList);
    }
    RunResult r = Convert({ "--force", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: AREAS.BBS has 2 names (hard links): the new list takes this one, and the others keep the "
                    "old list\r\n");
    EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), Header + "C:\\A A \r\n");
    EXPECT_EQ(ReadFile(Dir / "TOSSER.BBS"), OldList);
    // A preview splits nothing.
    fs::remove(Dir / "AREAS.BBS");
    fs::create_hard_link(Dir / "TOSSER.BBS", Dir / "AREAS.BBS");
    EXPECT_EQ(Convert({ "-o", "-", "QN.BBS" }).Status, 0);
}

} // namespace

namespace {

// A run as root gives its new list to the list's owner before it takes
// its name, so that what a killed root run leaves is that owner's: a later
// root run removes it as its own.
TEST_F(Run, ARootRunRemovesTheLeftoverItGaveTheListsOwner)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "POSIX owners";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own lists of another user";
    WriteFile(Dir / "QN.BBS", "c:\\a  A\r\n");
    WriteFile(Dir / "AREAS.BBS", OldList);
    const fs::path left = Dir / ".AREAS.BBS.qn2areas-abc123", other = Dir / ".AREAS.BBS.qn2areas-xyz789";
    WriteFile(left, "half a list\r\n");
    WriteFile(other, "another user's\r\n");
    ASSERT_EQ(chown((Dir / "AREAS.BBS").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(left.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(other.c_str(), 65533, 65533), 0);
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(left, hourAgo);
    fs::last_write_time(other, hourAgo);
    RunResult r = Convert({ "-q", "QN.BBS" });
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: removed 1 file that a stopped run left beside AREAS.BBS\r\n");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(other));
}

} // namespace

namespace {

// The log follows the list's rule for links: another user's link to what
// that user does not own is not followed, so that root appends nothing to
// a root-only file through a link the BBS's user made.
TEST_F(Run, TheLogFollowsOnlyLinksThatAreSafe)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "symbolic links and POSIX owners";
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make links as another user";
    fs::create_directory(Dir / "shared");
    ASSERT_EQ(chown((Dir / "shared").c_str(), 65534, 65534), 0);
    WriteFile(Dir / "secret", "root's own\n");
    ASSERT_EQ(chmod((Dir / "secret").c_str(), 0600), 0);
    fs::create_symlink(Dir / "secret", Dir / "shared" / "RUN.LOG");
    ASSERT_EQ(lchown((Dir / "shared" / "RUN.LOG").c_str(), 65534, 65534), 0);
    WriteFile(Dir / "shared" / "QN.BBS", "a  A\r\n");
    RunOptions options;
    options.Directory = (Dir / "shared").string();
    RunResult r = Convert({ "-q", "--log", "RUN.LOG", "QN.BBS" }, options);
    EXPECT_EQ(r.Status, 0);
    ExpectStderr(r, "qn2areas: cannot open RUN.LOG: it is a symbolic link made by another user to a file they don't own; "
                    "the run goes on without its log\r\n");
    EXPECT_EQ(ReadFile(Dir / "secret"), "root's own\n");
    // Root's own link is followed.
    fs::remove(Dir / "shared" / "RUN.LOG");
    fs::create_symlink(Dir / "secret", Dir / "shared" / "RUN.LOG");
    WriteFile(Dir / "secret", "+ 01 Jan 00:00:00 QN2A Begin\n");
    r = Convert({ "-q", "--log", "RUN.LOG", "QN.BBS" }, options);
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(ReadFile(Dir / "secret").find(" QN2A End, "), std::string::npos);
}

} // namespace
