#include <gtest/gtest.h>

#include <string>

#include "text/text_helpers.h"

namespace {

using Text255 = Text<255>;

std::string AllBytes()
{
    std::string s;
    for (int c = 1; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

TEST(UpperStr, ChangesOnlyTheLettersAToZ)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        { "", "" },
        { "abcxyz", "ABCXYZ" },
        { "c:\\msg\\jam\\local", "C:\\MSG\\JAM\\LOCAL" },
        { "ALREADY UPPER 0123 !@#%`{|}~", "ALREADY UPPER 0123 !@#%`{|}~" },
        { "\x84\x94\x81\xe4\xff\x80", "\x84\x94\x81\xe4\xff\x80" }, // code page letters stay
        { std::string("a\tb\0cd", 6), std::string("A\tB\0CD", 6) },
    };
    for (const Case& c : cases) {
        Text255 in = Text255::From(c.in);
        Text255 out = UpperStr(in);
        EXPECT_EQ(out.View(), c.out) << c.in;
        EXPECT_EQ(in.View(), c.in) << "the argument is left alone";
    }
}

TEST(UpperStr, MapsEveryByteByCode)
{
    std::string all = AllBytes();
    Text255 out = UpperStr(Text255::From(all));
    ASSERT_EQ(out.Length, 255);
    for (int c = 1; c < 256; ++c) {
        int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
        EXPECT_EQ(static_cast<unsigned char>(out.Chars[c - 1]), want) << "code " << c;
    }
}

TEST(ReplaceChar, ReplacesEveryOccurrenceAndKeepsTheLength)
{
    struct Case {
        std::string in;
        char from, to;
        std::string out;
    };
    const Case cases[] = {
        { "", '\t', ' ', "" },
        { "c:\\a\tTAG\t\tjam", '\t', ' ', "c:\\a TAG  jam" },
        { "\t\t\t", '\t', ' ', "   " },
        { "no tabs here", '\t', ' ', "no tabs here" },
        { "same", 's', 's', "same" },
        { "a\xe1" "a", '\xe1', '!', "a!a" },
    };
    for (const Case& c : cases) {
        Text255 in = Text255::From(c.in);
        Text255 out = ReplaceChar(in, c.from, c.to);
        EXPECT_EQ(out.View(), c.out) << c.in;
        EXPECT_EQ(in.View(), c.in) << "the argument is left alone";
    }
}

TEST(TextValue, KeepsOnlyWhatFitsItsCapacity)
{
    std::string longer(300, 'x');
    EXPECT_EQ(Text<255>::From(longer).Length, 255);
    EXPECT_EQ(Text<128>::From(longer).View(), std::string(128, 'x'));
    EXPECT_EQ(Text<128>::From("short").View(), "short");
}

} // namespace

TEST(MatchesPattern, TakesStarsAndQuestionMarksInAnyCase)
{
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        { "NETMAIL", "NETMAIL", true }, { "netmail", "NETMAIL", true }, { "NETMAIL", "NETMAIL2", false },
        { "NET*", "NETMAIL", true }, { "*MAIL", "NETMAIL", true }, { "*", "", true }, { "", "", true },
        { "", "A", false }, { "N?TMAIL", "NETMAIL", true }, { "N?TMAIL", "NTMAIL", false },
        { "*.LOCAL", "BBS.LOCAL", true }, { "*.LOCAL", "BBS.LOCAL.X", false }, { "A*B*C", "AXXBXXC", true },
        { "A*B*C", "AXXBXX", false }, { "**", "AB", true }, { "\xe9*", "\xe9t\xe9", true }, { "\xe9", "\xc9", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesPattern(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}
