/*
 * Checks ASCII-only upper-casing, case-blind comparison and wildcard matching against tables of
 * expected results. Two helpers run the same text through the one-character and the
 * eight-character routine, so both must meet one expectation. A second test sweeps the byte codes
 * 1 to 255.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/text_helpers.h"

namespace {

std::string Upper(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += UpperChar(c);
    return out;
}

// Eight characters at a time, as the tags' fingerprints take them.
std::string Upper8(std::string_view s)
{
    std::string out(s);
    // Pads with NULs to a multiple of eight so that the last copy stays inside the string: 9
    // characters become (9 + 7) / 8 * 8 = 16, and an empty string stays at 0 and skips the loop.
    out.resize((s.size() + 7) / 8 * 8, '\0');
    for (std::size_t at = 0; at < out.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, out.data() + at, 8);
        w = UpperChars8(w);
        std::memcpy(out.data() + at, &w, 8);
    }
    out.resize(s.size());
    return out;
}

std::string AllBytes()
{
    std::string s;
    // Starting at 1 puts code c at index c - 1, which the sweep below relies on.
    for (int c = 1; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

TEST(UpperChar, ChangesOnlyTheLettersAToZ)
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
        EXPECT_EQ(Upper(c.in), c.out) << c.in;
        EXPECT_EQ(Upper8(c.in), c.out) << c.in;
        EXPECT_TRUE(SameButCase(c.in, c.out)) << c.in;
    }
    // These two codes lie 32 apart, just as 'a' and 'A' do, so ignoring that bit for every byte
    // would fail here.
    EXPECT_FALSE(SameButCase("\xe4", "\xc4")) << "no code page's letters";
    EXPECT_FALSE(SameButCase("ab", "abc"));
}

TEST(UpperChar, MapsEveryByteByCode)
{
    std::string all = AllBytes();
    for (const std::string& out : { Upper(all), Upper8(all) }) {
        ASSERT_EQ(out.size(), 255u);
        for (int c = 1; c < 256; ++c) {
            int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
            // Where char is signed, 0xE9 would compare as -23 without the cast.
            EXPECT_EQ(static_cast<unsigned char>(out[static_cast<std::size_t>(c - 1)]), want) << "code " << c;
        }
    }
}

TEST(MatchesPattern, TakesStarsAndQuestionMarksInAnyCase)
{
    // A question mark takes exactly one character, so N?TMAIL refuses NTMAIL, while a star may
    // take none.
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

} // namespace
