#include "app/warnings.h"

#include "app/console.h"

std::string_view Decimal(ListCount n, char (&Room)[24])
{
    char* p = Room + sizeof Room;
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return { p, static_cast<std::size_t>(Room + sizeof Room - p) };
}

bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24];
    return !Keep(Failure, StderrName,
        WriteMessage({ Source, ": line ", Decimal(LineNumber, digits),
            " is longer than 128 characters; only the first 128 were converted" }));
}

bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24];
    return !Keep(Failure, StderrName,
        WriteMessage({ Source, ": line ", Decimal(LineNumber, digits), " holds a NUL byte; is it a text file?" }));
}

bool WarnNoAreas(const char* Source, RunFailure& Failure)
{
    // A list that was replaced by one with no areas at all is most likely
    // the wrong source.
    return !Keep(Failure, StderrName, WriteMessage({ Source, ": no areas found; AREAS.BBS lists none" }));
}
