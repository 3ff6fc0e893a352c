// A plain run in the process, over a system in memory: what it reads of
// the list it replaces, and what it writes of the new one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_run.h"

namespace {

// A source of 3,000 areas, and the list a plain run makes of it.
struct SourceAndList {
    std::string Source, List = Header;
};
SourceAndList ThreeThousandAreas()
{
    SourceAndList made;
    for (int i = 0; i < 3000; ++i) {
        made.Source.append("c:\\msg\\a").append(std::to_string(i)).append("  AREA.").append(std::to_string(i)).append("\r\n");
        made.List.append("C:\\MSG\\A").append(std::to_string(i)).append(" AREA.").append(std::to_string(i)).append(" \r\n");
    }
    return made;
}

// A plain run over the list it wrote before reads that list once, to
// compare: a list that does not change loses nothing, and its links need
// no look of their own.
TEST(PlainRun, ReadsAnUnchangedListOnce)
{
    auto [source, list] = ThreeThousandAreas();
    for (bool changed : { false, true }) {
        Night n = RunOver(changed ? list + "C:\\X X 1:2/3\r\n" : list, source, { "-q" });
        if (changed) {
            // One that changes is looked at too, and its links refuse the run.
            EXPECT_EQ(n.Status, 1);
            EXPECT_GT(Memory.OldListBytesRead, Memory.OldList.size());
        } else {
            EXPECT_EQ(n.Status, 0) << n.Warnings;
            EXPECT_EQ(Memory.OldListBytesRead, Memory.OldList.size());
            EXPECT_FALSE(Memory.Committed) << "an unchanged list is left alone";
        }
    }
}

// Nothing of a new list is written while it is the old one byte for
// byte: an unchanged list costs no write at all. Once it differs (even only
// at its end), what came before is written from the old list, then the
// rest, and the disk is asked to start on all of it. A preview is never
// kept: what it writes may all be dropped.
TEST(PlainRun, WritesNothingWhileItIsTheOldList)
{
    auto [source, list] = ThreeThousandAreas();
    std::string firstChanged = Header + "C:\\MSG\\X X \r\n" + list.substr(Header.size());
    const std::string longer = list + "C:\\MSG\\B B \r\n";
    struct Case {
        const char* name;
        std::string old;
        std::string source;
        std::vector<std::string> options;
        std::string written;  // what the new list's file holds
        bool mayBeDropped;    // all of it, or none
    };
    for (const Case& c : { Case { "unchanged", list, source, { "-q" }, "", false },
             Case { "one area more at the end", list, source + "c:\\msg\\b  B\r\n", { "-q" }, longer, false },
             Case { "one area fewer at the end", longer, source, { "-q", "--force" }, list, false },
             Case { "first area changed", firstChanged, source, { "-q" }, list, false },
             Case { "a preview", firstChanged, source, { "-q", "-o", "-" }, list, true } }) {
        SCOPED_TRACE(c.name);
        Night n = RunOver(c.old, c.source, c.options);
        EXPECT_EQ(n.Status, 0) << n.Warnings;
        EXPECT_TRUE(Memory.NewList == c.written) << Memory.NewList.size() << " bytes written";
        EXPECT_EQ(Memory.BytesThatMayBeDropped, c.mayBeDropped ? c.written.size() : 0u);
        if (!c.written.empty() && !c.mayBeDropped) {
            EXPECT_EQ(n.List, c.written);
        }
    }
}

} // namespace
