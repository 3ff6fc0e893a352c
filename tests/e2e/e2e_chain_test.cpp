// End-to-end: chains of regenerations over random old lists and sources,
// as a sysop's nightly runs make them. Whatever the lists hold, no link
// and no note is ever lost, and a run over the list it just wrote, with
// the same source, changes nothing.

#include "e2e_support.h"

#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

// The node addresses and notes of a list, each once.
std::multiset<std::string> LinksAndNotes(const std::string& List)
{
    std::multiset<std::string> found;
    std::set<std::string> seen;
    std::istringstream lines(List);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t note = line.find("; note");
        for (std::size_t at = note; at != std::string::npos; at = line.find("; note", at + 1)) {
            std::string one = line.substr(at, line.find(" ;", at + 1) - at);
            if (seen.insert(one).second)
                found.insert(one);
        }
        std::istringstream words(line.substr(0, note));
        for (std::string w; words >> w;) {
            if (w.find(':') != std::string::npos && w.find('/') != std::string::npos && w.find('\\') == std::string::npos
                && seen.insert(w).second)
                found.insert(w);
        }
    }
    return found;
}

TEST_F(Run, ChainsOfRegenerationsLoseNothingAndSettle)
{
    if (RunsUnderLauncher())
        GTEST_SKIP() << "a thousand runs take an emulator too long";
    const char* tags[] = { "A", "B", "C", "D", "E", "F", "NETMAIL", "HAM.RADIO", "FIDO.GEN" };
    std::mt19937 random(31);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    int node = 0;
    for (int chain = 0; chain < 300; ++chain) {
        SCOPED_TRACE("chain " + std::to_string(chain));
        // A random old list: areas with links, flags and notes, passthru
        // areas, comments, blank lines, comments an earlier run made.
        std::string old = pick(2) == 0 ? Header : "";
        if (pick(4) == 0)
            old += "My BBS ! Sysop\r\n";
        for (std::size_t n = pick(12); n > 0; --n) {
            std::string tag = tags[pick(std::size(tags))];
            std::string links;
            for (std::size_t k = pick(3); k > 0; --k)
                links += " 2:5020/" + std::to_string(++node);
            std::string note = pick(5) == 0 ? " ; note " + std::to_string(++node) : "";
            switch (pick(7)) {
            case 0:
                old.append("; about ").append(tag).append("\r\n");
                break;
            case 1:
                old += "\r\n";
                break;
            case 2:
                old.append("#C:\\P\\").append(tag).append(" ").append(tag).append(links).append(note).append("\r\n");
                break;
            case 3:
                old.append(";dropped by qn2areas: C:\\OLD\\").append(tag).append(" ").append(tag).append(links).append(note).append("\r\n");
                break;
            default:
                old.append(pick(3) == 0 ? "$" : "").append("C:\\M\\").append(tag).append(" ").append(tag).append(links);
                old.append(pick(4) == 0 ? " -h" : "").append(note).append("\r\n");
            }
        }
        WriteFile(Dir / "AREAS.BBS", old);
        std::multiset<std::string> kept = LinksAndNotes(old);
        for (int night = 0; night < 4; ++night) {
            SCOPED_TRACE("night " + std::to_string(night));
            std::string source;
            for (std::size_t n = 1 + pick(7); n > 0; --n) {
                std::string tag = tags[pick(std::size(tags))];
                source.append("c:\\m\\").append(tag).append("  ").append(tag).append(pick(3) == 0 ? "  squish" : "").append("\r\n");
            }
            WriteFile(Dir / "QN.BBS", source);
            std::vector<std::string> args = { "-q", "--keep-links", "--force", "QN.BBS" };
            RunOptions options;
            if (pick(2) == 0) { // from standard input
                options.StdinPath = (Dir / "QN.BBS").string();
                args.back() = "-";
            }
            // Now and then, in the first chains, the sysop saves an edit
            // while the run goes on, or a second run starts while the
            // first waits for its source.
            std::size_t meanwhile = chain < 60 ? pick(8) : 7;
            if (meanwhile == 0) {
                // An editor that saves in place: the run refuses, and the
                // edit stays, to be kept by the next night's run.
                const std::string edited = old + "C:\\M\\SYSOP SYSOP 2:5020/" + std::to_string(++node) + "\r\n";
                RunOptions fed;
                fed.WhileRunning = [&](int) {
                    int feed = OpenFeed(Dir / "FEED");
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    std::ofstream(Dir / "AREAS.BBS", std::ios::binary | std::ios::app) << edited.substr(old.size());
                    WriteAll(feed, source);
                    close(feed);
                };
                fs::remove(Dir / "FEED");
                ASSERT_EQ(mkfifo((Dir / "FEED").c_str(), 0600), 0);
                RunResult r = Convert({ "-q", "--keep-links", "--force", "FEED" }, fed);
                EXPECT_EQ(r.Status, 1) << r.Stderr;
                EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), edited);
                old = edited;
                kept = LinksAndNotes(old);
                continue;
            }
            if (meanwhile == 1) {
                // Two runs at once, the second of another source: it waits
                // for the first, then regenerates the list the first left.
                std::string other = source + "c:\\m\\OTHER  OTHER\r\n";
                WriteFile(Dir / "OTHER.BBS", other);
                RunResult second;
                std::thread waiting;
                RunOptions fed;
                fed.WhileRunning = [&](int) {
                    int feed = OpenFeed(Dir / "FEED");
                    waiting = std::thread([&] { second = Convert({ "-q", "--keep-links", "--force", "OTHER.BBS" }); });
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    WriteAll(feed, source);
                    close(feed);
                };
                fs::remove(Dir / "FEED");
                ASSERT_EQ(mkfifo((Dir / "FEED").c_str(), 0600), 0);
                RunResult first = Convert({ "-q", "--keep-links", "--force", "FEED" }, fed);
                waiting.join();
                EXPECT_EQ(first.Status, 0) << first.Stderr;
                EXPECT_EQ(second.Status, 0) << second.Stderr;
                std::string now = ReadFile(Dir / "AREAS.BBS");
                std::multiset<std::string> after = LinksAndNotes(now);
                for (const std::string& thing : kept)
                    EXPECT_EQ(after.count(thing), 1u) << thing << "\n--- old:\n" << old << "--- new:\n" << now;
                // The second's list: the same source of its again changes nothing.
                EXPECT_EQ(Convert({ "-q", "--keep-links", "--force", "OTHER.BBS" }).Status, 0);
                EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), now);
                old = now;
                kept = after;
                if (HasFailure())
                    return;
                continue;
            }
            if (HasFailure())
                return;
            RunResult r = Convert(args, options);
            ASSERT_EQ(r.Status, 0) << r.Stderr << "\n" << old << "\n" << source;
            std::string now = ReadFile(Dir / "AREAS.BBS");
            // Nothing the sysop added is lost.
            std::multiset<std::string> after = LinksAndNotes(now);
            for (const std::string& thing : kept)
                EXPECT_EQ(after.count(thing), 1u) << thing << "\n--- old:\n" << old << "--- source:\n" << source << "--- new:\n" << now;
            kept = after;
            // The same source again changes nothing.
            r = Convert(args, options);
            ASSERT_EQ(r.Status, 0) << r.Stderr;
            EXPECT_EQ(ReadFile(Dir / "AREAS.BBS"), now) << "--- source:\n" << source;
            old = now;
            if (HasFailure())
                return;
        }
    }
}

} // namespace
