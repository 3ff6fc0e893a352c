// Upper-casing and the replacement of one character by another. The pure
// forms return a new text of the same length and leave the argument alone;
// the in-place forms change a text where it stands. The conversion itself
// upper-cases only the path and the tag it copies (CopyShort), with
// UpperChar; the tags' fingerprints fold eight characters at a time
// (UpperChars8).
#pragma once

#include "text/text.h"

// Applies Change to every character of S. For a capacity made of whole
// 16-byte chunks it visits Length rounded up to a chunk, so that the
// compiler can handle sixteen characters at a time with no odd end; the
// spare room beyond Length holds no characters of the text, so changing
// it does no harm.
template <std::size_t Capacity, typename Change>
void ChangeEachChar(Text<Capacity>& S, Change change)
{
    if constexpr (Capacity % 16 == 0) {
        for (std::size_t chunk = 0; chunk < S.Length; chunk += 16) {
            for (std::size_t i = chunk; i < chunk + 16; ++i)
                S.Chars[i] = change(S.Chars[i]);
        }
    } else {
        for (std::size_t i = 0; i < S.Length; ++i)
            S.Chars[i] = change(S.Chars[i]);
    }
}

// Upper-cases a to z and nothing else: no locale, no code page, so bytes
// above 127 pass through exactly as they came. Without a branch, so that
// a loop of it goes many characters a step.
inline char UpperChar(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    unsigned char lower = static_cast<unsigned char>(c - 'a') < 26 ? 1 : 0;
    return static_cast<char>(c - lower * ('a' - 'A'));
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

template <std::size_t Capacity>
void UpperInPlace(Text<Capacity>& S)
{
    ChangeEachChar(S, [](char c) { return UpperChar(c); });
}

// Replaces every From by To.
template <std::size_t Capacity>
void ReplaceInPlace(Text<Capacity>& S, char From, char To)
{
    ChangeEachChar(S, [From, To](char c) { return c == From ? To : c; });
}

template <std::size_t Capacity>
Text<Capacity> UpperStr(Text<Capacity> S)
{
    UpperInPlace(S);
    return S;
}

template <std::size_t Capacity>
Text<Capacity> ReplaceChar(Text<Capacity> S, char From, char To)
{
    ReplaceInPlace(S, From, To);
    return S;
}
