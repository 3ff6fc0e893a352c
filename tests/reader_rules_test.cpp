// Which line each reader takes for the origin line, seen as a list is
// written.

#include <gtest/gtest.h>

#include <string>

#include "arealist/reader_rules.h"

namespace {

TEST(ReaderRules, EachReaderTakesItsOwnOriginLine)
{
    const std::string header = ";\r\n;           Quenmarel to AREAS.BBS convertor\r\n;\r\n";
    struct RulesCase {
        const char* name;
        std::string list;
        std::string msged, squish, golded; // the area each loses; empty: none
    };
    const RulesCase cases[] = {
        { "no \"!\" at all", header + "C:\\A A \r\n$C:\\B B \r\n", "", "", "" },
        { "a JAM area first", header + "!C:\\A A \r\nC:\\B B \r\n", "A", "A", "" },
        { "a JAM area later", header + "C:\\A A \r\n!C:\\B B \r\n", "B", "", "" },
        { "an indented comment with a \"!\"", header + "   ; do not edit!\r\n!C:\\A A \r\n", "", "", "" },
        { "a note with a \"!\" on the first area", header + "C:\\A A 1:2/3 ; ask Joe!\r\n!C:\\B B \r\n", "A", "", "A" },
        { "a path that holds a \"!\"", header + "C:\\QN\\MSG\\HOT!NEWS HOT \r\n", "HOT", "HOT", "HOT" },
        { "passthru lines: msged and GoldED+ skip them", header + "#C:\\P!Q P \r\n!C:\\A A \r\n", "A", "P", "" },
        { "LF line ends, a last line without one", header + "C:\\A A \n!C:\\B B", "B", "", "" },
        { "a line without a tag is named by its path", header + "!C:\\ONLY \r\n", "!C:\\ONLY", "!C:\\ONLY", "" },
    };
    for (const RulesCase& c : cases) {
        // Whole, and a byte at a time.
        for (std::size_t piece : { c.list.size(), std::size_t { 1 } }) {
            SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", a byte at a time" : ""));
            ReaderWatch w;
            for (std::size_t at = 0; at < c.list.size(); at += piece)
                WatchReaders(w, c.list.data() + at, std::min(piece, c.list.size() - at));
            EndReaderWatch(w);
            EXPECT_EQ(TagLostTo(w, Msged), c.msged);
            EXPECT_EQ(TagLostTo(w, Squish), c.squish);
            EXPECT_EQ(TagLostTo(w, Golded), c.golded);
        }
    }
}

} // namespace
