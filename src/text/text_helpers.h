// Upper-casing of a to z, and the comparing and matching of texts in any
// case. The conversion upper-cases only the path and the tag it copies
// (CopyShort), with UpperChar; the tags' fingerprints fold eight
// characters at a time (UpperChars8).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

// Upper-cases a to z and nothing else: no locale, no code page, so bytes
// above 127 pass through exactly as they came. Without a branch, so that
// a loop of it goes many characters a step.
inline char UpperChar(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    unsigned char lower = static_cast<unsigned char>(c - 'a') < 26 ? 1 : 0;
    return static_cast<char>(c - lower * ('a' - 'A'));
}

// Whether Text holds a control character (CR, LF, Ctrl-Z, DEL, ...), which
// would end a line of a list early, or its file, or has no place in it.
inline bool HoldsControl(std::string_view Text)
{
    for (char ch : Text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127)
            return true;
    }
    return false;
}

// Whether two texts are the same but for the case of a to z.
inline bool SameButCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

// Whether Text matches Pattern, in which "*" stands for any characters and
// "?" for any one, a to z in any case (as --exclude takes a tag).
inline bool MatchesPattern(std::string_view Pattern, std::string_view Text)
{
    // The classic greedy walk: back to the last "*" on a mismatch.
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < Text.size()) {
        if (p < Pattern.size() && Pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < Pattern.size() && (Pattern[p] == '?' || UpperChar(Pattern[p]) == UpperChar(Text[t]))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == '*')
        ++p;
    return p == Pattern.size();
}

// Eight characters at once, a to z upper-cased and nothing else: each byte
// with its top bit set can't borrow from the next, and stays at or above
// 0x80 after a subtraction only when it was at least the byte subtracted.
inline std::uint64_t UpperChars8(std::uint64_t w)
{
    constexpr std::uint64_t Ones = 0x0101010101010101u, Tops = 0x8080808080808080u;
    std::uint64_t atLeastA = (w | Tops) - Ones * 'a';
    std::uint64_t pastZ = (w | Tops) - Ones * ('z' + 1);
    std::uint64_t lower = atLeastA & ~pastZ & ~w & Tops;
    return w - (lower >> 2);
}
