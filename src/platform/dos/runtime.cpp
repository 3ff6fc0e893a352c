// What the compiler and the conversion expect of a C library, for a DOS
// program that has none: a few memory functions and the bit-scan helper
// that 64-bit masks need on a 16-bit processor.

#include <cstddef>
#include <cstdint>

#include "platform/exit_status.h"

extern "C" {

void* memcpy(void* To, const void* From, std::size_t n)
{
    auto* to = static_cast<unsigned char*>(To);
    const auto* from = static_cast<const unsigned char*>(From);
    while (n-- > 0)
        *to++ = *from++;
    return To;
}

void* memmove(void* To, const void* From, std::size_t n)
{
    auto* to = static_cast<unsigned char*>(To);
    const auto* from = static_cast<const unsigned char*>(From);
    if (to < from) {
        while (n-- > 0)
            *to++ = *from++;
    } else {
        while (n-- > 0)
            to[n] = from[n];
    }
    return To;
}

void* memset(void* To, int c, std::size_t n)
{
    auto* to = static_cast<unsigned char*>(To);
    while (n-- > 0)
        *to++ = static_cast<unsigned char>(c);
    return To;
}

int memcmp(const void* A, const void* B, std::size_t n)
{
    const auto* a = static_cast<const unsigned char*>(A);
    const auto* b = static_cast<const unsigned char*>(B);
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* S, int c, std::size_t n)
{
    const auto* s = static_cast<const unsigned char*>(S);
    for (; n > 0; --n, ++s) {
        if (*s == static_cast<unsigned char>(c))
            return const_cast<unsigned char*>(s);
    }
    return nullptr;
}

std::size_t strlen(const char* s)
{
    std::size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// 64-bit division, which a 16-bit processor has no instruction for: one
// bit of the quotient a step.
std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder)
{
    std::uint64_t q = 0, r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= std::uint64_t { 1 } << bit;
        }
    }
    if (remainder != nullptr)
        *remainder = r;
    return q;
}

// Trailing zero bits of a 64-bit value that is not zero.
int __ctzdi2(std::uint64_t x)
{
    auto low = static_cast<std::uint32_t>(x);
    if (low != 0)
        return __builtin_ctz(low);
    return 32 + __builtin_ctz(static_cast<std::uint32_t>(x >> 32));
}

} // extern "C"

// What a string_view throws on a position past its end, which the program
// never asks for; with no exceptions here, the run ends at once with the
// status of a failed run (the list is replaced only at the very end, so
// it stays as it was), never --check's "a run would change it".
namespace std {
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...)
{
    asm volatile("int $0x21" : : "a"(0x4C00 | StatusOf(ExitStatus::Failed)));
    __builtin_unreachable();
}
} // namespace std
