// What every end-to-end test needs: a fresh directory per test, the
// program's fixed texts, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "run_program.h"

namespace fs = std::filesystem;

inline const std::string Title = "\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n";
inline const std::string Done = "Done!\r\n";
// The usage names the program as each system runs it.
inline const std::string Usage
    = RunsUnderLauncher() ? "Example:\r\n qn2areas.exe <qn.bbs> \r\n" : "Example:\r\n qn2areas <qn.bbs> \r\n";
inline const std::string Header = ";\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\n";
inline const std::string OldList = ";\r\n; the list from last week\r\nC:\\OLD OLD \r\n";

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline unsigned ModeOf(const fs::path& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
}

class Run : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qn2areas-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }

    void TearDown() override
    {
        if (Mounted)
            umount2((Dir / "small").c_str(), MNT_DETACH);
        std::error_code ec;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Dir, ec);
    }

    RunResult Convert(const std::vector<std::string>& args, RunOptions options = {})
    {
        if (options.Directory.empty())
            options.Directory = Dir.string();
        return RunProgram(args, options);
    }

    // The names in a directory, hidden ones included, so that a temporary
    // file left behind shows.
    static std::set<std::string> Names(const fs::path& dir)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A refused or failed run that left everything as it was: its title,
    // its one message, exit status 1; the list as Old, and no name in Folder
    // but Kept.
    void ExpectRefusedAndUntouched(const RunResult& r, const std::string& Message, const fs::path& List,
        const std::string& Old, const fs::path& Folder, const std::set<std::string>& Kept);

    // Makes options run the program as "nobody", from a copy that user can
    // reach, when the tests run as root; returns false, with the reason,
    // where that can't be done.
    bool AsNobody(RunOptions& options, std::string& whyNot)
    {
        if (geteuid() != 0)
            return true; // already unprivileged
        for (fs::path p = Dir.parent_path(); p != p.root_path(); p = p.parent_path()) {
            if ((ModeOf(p) & 0005) != 0005) {
                whyNot = p.string() + " can't be entered by an unprivileged user";
                return false;
            }
        }
        options.AsUnprivilegedUser = true;
        chmod(Dir.c_str(), 0755);
        if (!fs::exists(Dir / "qn2areas"))
            fs::copy_file(ProgramCommand().back(), Dir / "qn2areas");
        options.Program = (Dir / "qn2areas").string();
        return true;
    }

    fs::path Dir;
    bool Mounted = false;
};

// The source comes through a FIFO, so that a test can stop the program at
// a point it knows: blocked on a read, with as much of the list taken in
// as the test wrote. Returns the writing end, or -1 when the program never
// opened the other one.
inline int OpenFeed(const fs::path& fifo)
{
    for (int tries = 0; tries < 1000; ++tries) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

inline bool WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// What the run wrote to standard error. DOS can't redirect standard
// error, so under DOSBox it is not seen, and its DOS words for a failure
// differ from the C library's.
// The line on the CR of CR LF, which Squish on Linux logs as junk on
// every area line, is held to its own tests and left out here.
inline std::string WithoutCrLfNote(const std::string& Stderr)
{
    std::string kept;
    std::size_t at = 0;
    while (at < Stderr.size()) {
        std::size_t end = Stderr.find('\n', at);
        end = end == std::string::npos ? Stderr.size() : end + 1;
        std::string line = Stderr.substr(at, end - at);
        if (line.find(": Squish logs \"Junk in area definition\" for the CR of CR LF on ") == std::string::npos)
            kept += line;
        at = end;
    }
    return kept;
}

// The full path the log names a list in Dir by: DOSBox sees Dir as C:\,
// Wine as a folder of drive Z:.
inline std::string ListPathIn(const fs::path& Dir, const std::string& Name = "AREAS.BBS")
{
    if (RunsUnderDos())
        return "C:\\" + Name;
    if (!RunsUnderLauncher())
        return (Dir / Name).string();
    std::string path = "Z:" + (Dir / Name).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

inline void ExpectStderr(const RunResult& r, const std::string& text)
{
    if (!RunsUnderDos()) {
        EXPECT_EQ(WithoutCrLfNote(r.Stderr), text);
    }
}

// The line itself, where the program runs on Linux.
inline std::string CrLfNote(const std::string& list, const std::string& lines)
{
    return RunsUnderLauncher() ? "" : "qn2areas: " + list + ": Squish logs \"Junk in area definition\" for the CR of CR LF on "
        + lines + ", on every run; --lf ends the lines in LF alone\r\n";
}

// The warning of a list written without an origin line that holds a JAM
// area: msged takes the first for one, and Squish too where it comes
// first (on line 4, below the header, unless told otherwise).
inline std::string OriginTaken(const std::string& list, const std::string& tag, bool first = true, int line = 4)
{
    return "qn2areas: " + list + ": line " + std::to_string(line) + ": area " + tag + " is lost to "
        + (first ? "msged and Squish, which take" : "msged, which takes")
        + " its line for the origin line; --origin gives the list an origin line of its own\r\n";
}

// The warning of a line with a path and no tag, which msged and Squish
// list as an area.
inline std::string TaglessRead(const std::string& list, int line, const std::string& path)
{
    return "qn2areas: " + list + ": line " + std::to_string(line) + ": msged and Squish list path " + path
        + " as an area with an empty tag (Squish on Linux: a CR, left of CR LF)\r\n";
}

// The word on JAM areas with links, which Squish reads as *.MSG folders.
inline std::string JamForSquish(const std::string& list, const std::string& tag)
{
    return "qn2areas: " + list + ": Squish has no JAM: it reads the 1 JAM area with links (" + tag
        + ") as *.MSG folders whose names start with \"!\", and a toss into one fails\r\n";
}

// The word on "P TAG" lines, which msged and Squish read as *.MSG areas.
inline std::string PassthruWords(const std::string& list, int count, const std::string& tag)
{
    return "qn2areas: " + list + ": msged and Squish read the " + std::to_string(count)
        + (count == 1 ? " \"P TAG\" line (" + tag + ")" : " \"P TAG\" lines (" + tag + " first)")
        + " as *.MSG areas at the path P or PASSTHRU; \"#\" before a path marks a passthru area for every reader\r\n";
}

// The warning of an area NETMAIL, on which Squish stops where squish.cfg
// declares it its netmail area.
inline std::string NetmailWarning(int line)
{
    return "qn2areas: QN.BBS: line " + std::to_string(line) + ": Squish stops on area NETMAIL where squish.cfg declares it "
           "its netmail area (NetArea NETMAIL); --exclude NETMAIL leaves it out\r\n";
}

// A failed run: the failure on standard error, no "Done!", status 1.
inline void ExpectFailure(const RunResult& r, const std::string& message)
{
    EXPECT_EQ(r.Stdout, Title);
    ExpectStderr(r, "qn2areas: " + message + "\r\n");
    EXPECT_EQ(r.Status, 1);
}

inline void Run::ExpectRefusedAndUntouched(const RunResult& r, const std::string& Message, const fs::path& List,
    const std::string& Old, const fs::path& Folder, const std::set<std::string>& Kept)
{
    ExpectFailure(r, Message);
    EXPECT_EQ(ReadFile(List), Old);
    EXPECT_EQ(Names(Folder), Kept);
}

// A run without warnings; Warnings, where it has some.
inline void ExpectSuccess(const RunResult& r, const std::string& Warnings = "")
{
    EXPECT_EQ(r.Stdout, Title + Done);
    ExpectStderr(r, Warnings);
    EXPECT_EQ(r.Status, 0);
}

