// Copying the few characters of a path or a tag. A plain memcpy of a
// length the compiler can't see is a library call or a slow string
// instruction; texts this short go faster as a few overlapping moves.
#pragma once

#include <cstddef>
#include <cstring>

// Copies n bytes; touches nothing outside [From, From + n) and [To, To + n).
inline void CopyShort(char* To, const char* From, std::size_t n)
{
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(To + i, From + i, 16);
        std::memcpy(To + n - 16, From + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(To, From, 8);
        std::memcpy(To + n - 8, From + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(To, From, 4);
        std::memcpy(To + n - 4, From + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            To[i] = From[i];
    }
}
