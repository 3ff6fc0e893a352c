/*
 * Checks how one source line, given without its line end, becomes one area line: "!" for jam or
 * "$" for squish where there is one, the path and a blank, then the tag and a blank where there is
 * a tag. The tables of the first three tests go through Convert, which asks for an upper-cased
 * path and takes the CR LF off after checking it. The KeepCase test calls ConvertSourceLine
 * itself, and the last test tries lines of up to 128 characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "arealist/area_line.h"
#include "support/area_list_text.h"

namespace {

// The area line for one source line, without its CR LF; "(skipped)" when
// none is written.
std::string Convert(const std::string& line)
{
    char out[MaxAreaLine];
    std::size_t n = ConvertSourceLine(line.data(), line.size(), out, false);
    // Size 0 is the answer for a line without an area, so out then holds nothing to compare.
    if (n == 0)
        return "(skipped)";
    std::string s(out, n);
    EXPECT_GE(n, 2u);
    EXPECT_EQ(s.substr(n - 2), "\r\n");
    return s.substr(0, n - 2);
}

// The area is what Convert returns: the CR LF is gone but the closing blank is kept, so a lost
// blank fails the case.
struct Case {
    const char* name;
    std::string source;
    std::string area;
};

TEST(ConvertSourceLine, TakesPathTagAndJamMark)
{
    // A mark is looked for only after the tag, in any case and even inside a longer word: "xjamx"
    // marks, "ja m" doesn't. Where both words are there, jam decides, whatever their order. Space
    // and tab part the fields, but \x0b stays in the path.
    const Case cases[] = {
        { "jam rest marks the base", "c:\\a TAGONE jam", "!C:\\A TAGONE " },
        { "tabs separate fields", "c:\\b\tTAGTWO\tmsg", "C:\\B TAGTWO " },
        { "jam in the tag is no mark", "c:\\c  JAMNEWS", "C:\\C JAMNEWS " },
        { "leading blanks are skipped", "\tc:\\d  D  jam", "!C:\\D D " },
        { "path alone", "c:\\lonely", "C:\\LONELY " },
        { "usual shape, jam", "c:\\msg\\local  LOCAL  jam", "!C:\\MSG\\LOCAL LOCAL " },
        { "usual shape, no jam", "c:\\msg\\net  NETMAIL  msg 100", "C:\\MSG\\NET NETMAIL " },
        { "squish marks a Squish base", "d:\\sq\\fido  FIDO.GEN  Squish 300", "$D:\\SQ\\FIDO FIDO.GEN " },
        { "squish inside a longer word", "p  T  xsquishy", "$P T " },
        { "jam wins over squish", "p  T  squish jam", "!P T " },
        { "jam wins, whichever comes first", "p  T  jam squish", "!P T " },
        { "squish in the path or the tag is no mark", "c:\\squish\\x  SQUISH  msg", "C:\\SQUISH\\X SQUISH " },
        { "squis is no mark", "p  T  squis h", "P T " },
        { "squish after a percent is no mark", "p  T  msg %squish", "P T " },
        { "jam inside a longer word", "p  T  jammed", "!P T " },
        { "jam anywhere in the rest", "p  T  msg xjamx 5", "!P T " },
        { "jam in mixed case", "p  T  JaM", "!P T " },
        { "jam split by a space is no mark", "p  T  ja m", "P T " },
        { "jam in the path is no mark", "c:\\jam\\x  T  msg", "C:\\JAM\\X T " },
        { "many blanks between fields", "p \t \t T \t\t jam", "!P T " },
        { "trailing blanks after the tag", "p T   ", "P T " },
        { "upper-casing knows a to z only", "c:\\\x84z  t\xe4g  msg", "C:\\\x84Z T\xe4G " },
        { "other control characters are ordinary", "p\x0b T", "P\x0b T " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.source), c.area) << c.name;
}

TEST(ConvertSourceLine, IgnoresTextFromTheFirstPercentOrAt)
{
    // The cut comes at the first of the two characters, before the fields count: "c:\100%\x  T
    // jam" keeps only the path "c:\100" and loses tag and mark, while in "p  T  jam% @" the jam
    // stands before the cut and still marks.
    const Case cases[] = {
        { "comment line", "% this is a comment", "(skipped)" },
        { "description line", "@c:\\x  X  jam", "(skipped)" },
        { "description after the fields", "p  T  msg @jam base", "P T " },
        { "jam after a percent is no mark", "p  T  msg %jam", "P T " },
        { "at before percent", "p  T@x  %jam", "P T " },
        { "percent before at", "p  T  jam% @", "!P T " },
        { "percent inside the path", "c:\\100%\\x  T  jam", "C:\\100 " },
        { "at ends the tag", "p  T@desc", "P T " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.source), c.area) << c.name;
}

TEST(ConvertSourceLine, SkipsLinesWithoutAnArea)
{
    // In each of these nothing but blanks is left before the end of the line or the cut, so there
    // is no path to write.
    const Case cases[] = {
        { "empty", "", "(skipped)" },
        { "spaces", "   ", "(skipped)" },
        { "tabs", "\t\t", "(skipped)" },
        { "blanks before a comment", " \t % note", "(skipped)" },
        { "blanks before a description", "  @desc", "(skipped)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.source), c.area) << c.name;
}

// With KeepCase the path keeps the source's letters; the tag, and the
// "JAM" and "SQUISH" looked for, do not depend on it.
TEST(ConvertSourceLine, KeepCaseKeepsOnlyThePathsLetters)
{
    const Case cases[] = {
        { "a Linux path", "/var/spool/Fido/jam/gen  fido.gen  Jam", "!/var/spool/Fido/jam/gen FIDO.GEN " },
        { "a Squish base", "/sq/Gen\tGen\tsquish", "$/sq/Gen GEN " },
        { "8-bit letters as they are", "/m/\x84z  t  msg", "/m/\x84z T " },
        { "a path alone", "/Only", "/Only " },
    };
    for (const Case& c : cases) {
        // Called directly because Convert passes false for KeepCase.
        char out[MaxAreaLine];
        std::size_t size = ConvertSourceLine(c.source.data(), c.source.size(), out, true);
        // Must stop the test on failure: size is unsigned, so size - 2 would wrap round for a
        // skipped line.
        ASSERT_GE(size, 2u) << c.name;
        EXPECT_EQ(std::string(out, size - 2), c.area) << c.name;
    }
}

TEST(ConvertSourceLine, LongestLinesFitTheOutput)
{
    // 128 characters in, 131 bytes out: 126 of path, a blank, the tag, a blank and CR LF.
    std::string path(126, 'p');
    EXPECT_EQ(Convert(path + " t"), std::string(126, 'P') + " T ");
    // A path alone also reaches 131 bytes: 128, one blank and CR LF.
    std::string word(128, 'w');
    EXPECT_EQ(Convert(word), std::string(128, 'W') + " ");
    // A mark adds a byte in front, but the " jam " that earns it isn't copied: 127 characters in,
    // 126 bytes out.
    std::string jam = "p " + std::string(120, 't') + " jam ";
    EXPECT_EQ(Convert(jam), "!P " + std::string(120, 'T') + " ");
}

} // namespace
