// The run over a system in memory: wherever a write fails, nothing is
// committed, the old list stays, and the first failure is the one that
// is reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/argv.h"
#include "support/memory_platform.h"

namespace {

// Console lines end in LF on Linux, where these tests run.
const std::string Title = "\n# Convert QN.BBS to AREAS.BBS\n\n";

int RunWith(std::vector<std::string> args)
{
    args.insert(args.begin(), "qn2areas");
    std::vector<char*> argv = ArgvOf(args);
    return RunQn2areas(static_cast<int>(args.size()), argv.data());
}

// Enough areas for three blocks of the new list: the header's block, one
// in the middle and the last.
std::string LargeSource()
{
    std::string source;
    while (source.size() < std::size_t { 700 } * 1024)
        source += "c:\\msg\\area" + std::to_string(source.size()) + "  AREA." + std::to_string(source.size()) + "  jam\r\n";
    return source;
}

struct FailureCase {
    const char* name;
    std::string source;
    int failListWrite;
    int failStderrWrite;
    bool failCommit;
    bool failRead;
    std::string message; // on standard error, after any warnings
};

TEST(RunFailures, NothingIsCommittedAndTheFirstFailureIsReported)
{
    const std::string large = LargeSource();
    const std::string longLine = "a  A  " + std::string(200, 'x') + "\r\n" + large;
    const std::string noSpace = "qn2areas: cannot write AREAS.BBS: No space left on device\n";
    const FailureCase cases[] = {
        { "the header's write", large, 1, 0, false, false, noSpace },
        { "a write in the middle", large, 2, 0, false, false, noSpace },
        { "the last write", large, 3, 0, false, false, noSpace },
        { "the only write of a small list", "a  A\r\n", 1, 0, false, false, noSpace },
        { "putting the list in place", "a  A\r\n", 0, 0, true, false,
            "qn2areas: cannot replace AREAS.BBS: Device or resource busy\n" },
        { "a read", large, 0, 0, false, true, "qn2areas: cannot read QN.BBS: Input/output error\n" },
        // Warnings wait until the run is decided: the list's write fails
        // first, and the warning is never shown.
        { "a write, before a warning is shown", longLine, 2, 0, false, false, noSpace },
        // A warning that can't be shown fails the run before the list is
        // put in place.
        { "a warning, once the run is decided", longLine, 0, 1, false, false,
            "qn2areas: cannot write standard error: Broken pipe\n" },
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Memory = {};
        Memory.Source = c.source;
        Memory.List = "the old list";
        Memory.FailListWrite = c.failListWrite;
        Memory.FailStderrWrite = c.failStderrWrite;
        Memory.FailCommit = c.failCommit;
        Memory.FailRead = c.failRead;
        EXPECT_EQ(RunWith({ "QN.BBS" }), 1);
        EXPECT_FALSE(Memory.Committed);
        EXPECT_TRUE(Memory.Discarded);
        EXPECT_FALSE(Memory.NewListOpen);
        EXPECT_EQ(Memory.List, "the old list");
        EXPECT_EQ(Memory.Stdout, Title);
        EXPECT_EQ(Memory.Stderr, c.message);
        if (c.failListWrite != 0 && c.failStderrWrite == 0) {
            // Nothing is written to the new list after the failed write.
            EXPECT_EQ(Memory.ListWrites, c.failListWrite);
        }
    }
}

// The list being replaced, read back to see whether it changes: where it
// can't be opened or read, the run fails, and a check has no answer; it
// is never taken for a change, which would rewrite it and its backup.
TEST(RunFailures, AListThatCantBeReadBackIsAFailureNotAChange)
{
    const std::string same = ";\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\nA A \r\n";
    for (const std::vector<std::string>& args : { std::vector<std::string> { "QN.BBS" }, { "--check", "QN.BBS" },
             { "--backup", "QN.BBS" } }) {
        for (bool open : { true, false }) {
            SCOPED_TRACE(args.front() + (open ? ", opening" : ", reading"));
            Memory = {};
            Memory.Source = "a  A\r\n";
            Memory.List = Memory.OldList = same;
            Memory.FailOldOpen = open ? 1 : 0;
            Memory.FailOldReadAt = !open;
            EXPECT_EQ(RunWith(args), 1);
            EXPECT_FALSE(Memory.Committed);
            EXPECT_EQ(Memory.List, same);
            EXPECT_EQ(Memory.Stderr, open ? "qn2areas: cannot open AREAS.BBS: Input/output error\n"
                                          : "qn2areas: cannot read AREAS.BBS: Input/output error\n");
        }
    }
}

// A temporary name that can't be removed (a named one, where the file
// system has no unnamed files) is told, and fails nothing: the list is as
// the run leaves it, and the next run removes the name.
TEST(RunFailures, ATemporaryNameThatStaysBehindIsTold)
{
    const std::string same = ";\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\nA A \r\n";
    const std::string told = "qn2areas: cannot remove the new list's temporary file beside AREAS.BBS: Permission denied "
                             "(the next run removes it)\n";
    struct Case {
        const char* name;
        std::string old;
        std::vector<std::string> args;
        int status;
        std::string stderr_;
    };
    const Case cases[] = {
        { "a list that stays as it is", same, { "QN.BBS" }, 0, told },
        { "a check", "", { "--check", "QN.BBS" }, 3, told },
        { "a refused run, its refusal last", same + "B B 1:2/3\r\n", { "QN.BBS" }, 1,
            told + "qn2areas: AREAS.BBS links 1 area to other nodes, which converting would drop; use --keep-links to keep "
                   "them, or --drop-links to drop them\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memory = {};
        Memory.Source = "a  A\r\n";
        Memory.List = Memory.OldList = c.old;
        Memory.FailDiscard = true;
        EXPECT_EQ(RunWith(c.args), c.status);
        EXPECT_FALSE(Memory.Committed);
        EXPECT_EQ(Memory.List, c.old);
        EXPECT_EQ(Memory.Stderr, c.stderr_);
    }
}

TEST(RunFailures, ALargeListIsCommittedWhenEveryWriteSucceeds)
{
    Memory = {};
    Memory.Source = LargeSource();
    EXPECT_EQ(RunWith({ "QN.BBS" }), 0);
    EXPECT_TRUE(Memory.Committed);
    EXPECT_FALSE(Memory.Discarded);
    // In large blocks, not a line at a time: one, or on more than one
    // core a part, of at least 64 KiB of the source a write.
    EXPECT_GE(Memory.ListWrites, 3);
    EXPECT_LE(Memory.ListWrites, 1 + static_cast<int>(Memory.Source.size() / (std::size_t { 64 } * 1024)));
    EXPECT_EQ(Memory.Stdout, Title + "Done!\n");
    EXPECT_EQ(Memory.Stderr, "qn2areas: AREAS.BBS: line 4: area AREA.0 is lost to msged and Squish, which take its line "
                             "for the origin line; --origin gives the list an origin line of its own\n");
    EXPECT_EQ(Memory.List.substr(0, 3), ";\r\n");
    EXPECT_EQ(Memory.List.substr(Memory.List.size() - 2), "\r\n");
}

// A message longer than the buffer it is gathered in leaves in several
// writes, each of whole UTF-8 characters, so that a console that shows
// each write on its own never splits one.
TEST(RunMessages, LongMessagesAreWrittenInWholeCharacters)
{
    Memory = {};
    std::string name = "--";
    for (int i = 0; i < 300; ++i)
        name += "\xD0\x96"; // a Cyrillic letter, two bytes
    EXPECT_EQ(RunWith({ name }), 2);
    ASSERT_GT(Memory.StderrWrites.size(), 1u);
    for (const std::string& chunk : Memory.StderrWrites) {
        ASSERT_FALSE(chunk.empty());
        EXPECT_NE(static_cast<unsigned char>(chunk.front()) & 0xC0, 0x80) << "a write starts inside a character";
        EXPECT_LT(static_cast<unsigned char>(chunk.back()), 0xC0) << "a write ends with a character's first byte";
    }
    EXPECT_EQ(Memory.Stderr.substr(0, 27), "qn2areas: unknown option --");
    EXPECT_NE(Memory.Stderr.find(name.substr(2) + "\n"), std::string::npos);
}

// On a terminal that shows UTF-8, bytes of a name that are no text are
// shown as "?"; elsewhere (a file, a pipe) they pass as they are.
TEST(RunMessages, BytesThatAreNoTextShowAsQuestionMarksOnATerminal)
{
    const std::string name = "--caf\xC3\xA9-\xFF\xC3-\xE2\x82\xAC";
    for (bool terminal : { true, false }) {
        Memory = {};
        Memory.StderrIsTerminal = terminal;
        EXPECT_EQ(RunWith({ name }), 2);
        std::string shown = terminal ? "--caf\xC3\xA9-?" "?-\xE2\x82\xAC" : name;
        EXPECT_EQ(Memory.Stderr.substr(0, 25 + shown.size() + 1), "qn2areas: unknown option " + shown + "\n")
            << terminal;
    }
}

} // namespace
