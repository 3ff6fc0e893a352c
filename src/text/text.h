// Text: a byte string of bounded length held inline, so that texts can be
// passed and returned by value without touching the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <std::size_t Capacity = 255>
struct Text {
    static_assert(Capacity <= 255, "a Text holds at most 255 characters");

    // Chars first and aligned, so that copies and whole-text loops move
    // sixteen characters at a time.
    alignas(16) char Chars[Capacity] = {};
    std::uint8_t Length = 0;

    // Stores the first Capacity characters of s; the rest is cut off.
    static Text From(std::string_view s)
    {
        Text t;
        t.Length = static_cast<std::uint8_t>(s.size() < Capacity ? s.size() : Capacity);
        // cppcheck 2.10 takes a string_view made from a live string for a
        // dangling one here.
        // cppcheck-suppress invalidLifetime
        std::memcpy(t.Chars, s.data(), t.Length);
        return t;
    }

    std::string_view View() const { return { Chars, Length }; }
};
