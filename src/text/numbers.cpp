/*
 * Both functions fill the caller's Room backwards from its end, lowest digit first, and return a
 * view into it that is good only while Room is.
 */
#include "text/numbers.h"

std::string_view Decimal(ListCount n, char (&Room)[24])
{
    char* p = Room + sizeof Room;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return { p, static_cast<std::size_t>(Room + sizeof Room - p) };
}

std::string_view Grouped(ListCount n, char (&Room)[32])
{
    char* p = Room + sizeof Room;
    int digits = 0;
    do {
        // The comma goes in before the fourth digit, not after the third: 999 gets none.
        if (digits != 0 && digits % 3 == 0)
            *--p = ',';
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
        ++digits;
    } while (n != 0);
    return { p, static_cast<std::size_t>(Room + sizeof Room - p) };
}
