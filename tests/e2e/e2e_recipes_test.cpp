// End-to-end: the nightly recipes that README.md shows and doc/examples
// holds, run as a sysop would run them: the cron line on Linux, the batch
// file's line under Wine and DOSBox. Each regenerates a list with links
// twice: the first run adds a new area, keeps the links and keeps the
// list before it as AREAS.BAK; the second finds the list unchanged; both
// are logged.

#include "e2e_support.h"

namespace {

const std::string Source = "c:\\qn\\msg\\a  A  msg\r\nc:\\qn\\jam\\b  B  jam\r\nc:\\qn\\msg\\c  C  msg\r\n";
const std::string Linked = Header + "C:\\QN\\MSG\\A A 2:5020/1 \r\n!C:\\QN\\JAM\\B B 2:5020/2 \r\n";

// The lines of a file, without their line ends.
std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The lines of the README's fenced block that holds Marker.
std::vector<std::string> ReadmeBlockWith(const std::string& Marker)
{
    std::vector<std::string> lines = LinesOf(ReadFile(QN2AREAS_README)), block;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.rfind("```", 0) == 0) {
            if (in && std::find_if(block.begin(), block.end(),
                          [&](const std::string& l) { return l.find(Marker) != std::string::npos; }) != block.end())
                return block;
            in = !in;
            block.clear();
        } else if (in) {
            block.push_back(line);
        }
    }
    return {};
}

void Replace(std::string& Text, const std::string& From, const std::string& To)
{
    for (std::size_t at = 0; (at = Text.find(From, at)) != std::string::npos; at += To.size())
        Text.replace(at, From.size(), To);
}

// The README shows each recipe as its file holds it.
TEST_F(Run, TheReadmeShowsTheRecipesAsTheirFilesHoldThem)
{
    std::vector<std::string> cron = LinesOf(ReadFile(fs::path(QN2AREAS_EXAMPLES) / "qn2areas.cron"));
    std::vector<std::string> shown = ReadmeBlockWith("30 2 * * *");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], cron.back());
    std::vector<std::string> batch = LinesOf(ReadFile(fs::path(QN2AREAS_EXAMPLES) / "NIGHTLY.BAT"));
    shown = ReadmeBlockWith("QN2AREAS -q");
    ASSERT_FALSE(shown.empty());
    for (const std::string& line : shown)
        EXPECT_NE(std::find(batch.begin(), batch.end(), line), batch.end()) << line;
}

TEST_F(Run, TheNightlyRecipesKeepTheLinksAndLogEachRun)
{
    std::vector<std::string> args;
    RunOptions options;
    fs::path list, log;
    if (!RunsUnderLauncher()) {
        // The cron line's command, its folders made this test's own, run by
        // the shell as cron runs it.
        std::string line = LinesOf(ReadFile(fs::path(QN2AREAS_EXAMPLES) / "qn2areas.cron")).back();
        std::string command = line;
        for (int field = 0; field < 5; ++field)
            command = command.substr(command.find(' ') + 1);
        Replace(command, "/bbs/", Dir.string() + "/bbs/");
        Replace(command, "/var/log/fido/", Dir.string() + "/");
        Replace(command, "qn2areas ", ProgramCommand().back() + " ");
        fs::create_directories(Dir / "bbs" / "fido");
        fs::create_directories(Dir / "bbs" / "qn");
        WriteFile(Dir / "bbs" / "qn" / "QN.BBS", Source);
        list = Dir / "bbs" / "fido" / "AREAS.BBS";
        log = Dir / "qn2areas.log";
        WriteFile(list, Linked);
        options.Program = "/bin/sh";
        args = { "-c", command };
    } else {
        // The batch file's run of the program, from the folder of the list,
        // C:\BBS, which is this test's folder; the source in C:\QN.
        std::vector<std::string> batch = LinesOf(ReadFile(fs::path(QN2AREAS_EXAMPLES) / "NIGHTLY.BAT"));
        auto run = std::find_if(batch.begin(), batch.end(), [](const std::string& l) { return l.rfind("QN2AREAS ", 0) == 0; });
        ASSERT_NE(run, batch.end());
        std::istringstream words(run->substr(9));
        for (std::string w; words >> w;) {
            Replace(w, "C:\\BBS\\", "");
            Replace(w, "C:\\QN\\", "QN\\");
            args.push_back(w);
        }
        fs::create_directories(Dir / "QN");
        WriteFile(Dir / "QN" / "QN.BBS", Source);
        list = Dir / "AREAS.BBS";
        log = Dir / "QN2AREAS.LOG";
        WriteFile(list, Linked);
    }
    RunResult first = Convert(args, options);
    EXPECT_EQ(first.Status, 0) << first.Stderr;
    const std::string lf = RunsUnderLauncher() ? "\r\n" : "\n";
    std::string written = Linked + "C:\\QN\\MSG\\C C \r\n";
    if (!RunsUnderLauncher()) // the cron line's --lf
        Replace(written, "\r\n", "\n");
    EXPECT_EQ(ReadFile(list), written);
    EXPECT_EQ(ReadFile(list.parent_path() / "AREAS.BAK"), Linked);
    RunResult second = Convert(args, options);
    EXPECT_EQ(second.Status, 0) << second.Stderr;
    EXPECT_EQ(ReadFile(list), written);
    const std::string logged = ReadFile(log);
    EXPECT_NE(logged.find(" QN2A End, 3 areas written to "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" unchanged" + lf), std::string::npos) << logged;
}

} // namespace
