// Pure helpers that normalise a source line before it is taken apart.
// Both return a new text of the same length and leave the argument alone.
#pragma once

#include "text/text.h"

// Upper-cases a to z and nothing else: no locale, no code page, so bytes
// above 127 pass through exactly as they came.
template <std::size_t Capacity>
Text<Capacity> UpperStr(Text<Capacity> S)
{
    for (std::size_t i = 0; i < S.Length; ++i) {
        unsigned char c = static_cast<unsigned char>(S.Chars[i]);
        if (c >= 'a' && c <= 'z')
            S.Chars[i] = static_cast<char>(c - ('a' - 'A'));
    }
    return S;
}

// Replaces every From by To.
template <std::size_t Capacity>
Text<Capacity> ReplaceChar(Text<Capacity> S, char From, char To)
{
    for (std::size_t i = 0; i < S.Length; ++i) {
        if (S.Chars[i] == From)
            S.Chars[i] = To;
    }
    return S;
}
