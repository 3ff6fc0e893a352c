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

std::string_view Grouped(ListCount n, char (&Room)[32])
{
    char* p = Room + sizeof Room;
    int digits = 0;
    do {
        if (digits != 0 && digits % 3 == 0)
            *--p = ',';
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
        ++digits;
    } while (n != 0);
    return { p, static_cast<std::size_t>(Room + sizeof Room - p) };
}

bool WriteWarning(RunFailure& Failure, std::initializer_list<std::string_view> Pieces)
{
    return !Failed(Failure, StderrName, WriteMessage(Pieces));
}

bool WarnNoTag(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": ", Path,
        " has no area tag; readers skip such a line" });
}

bool WarnListedAgain(const char* Source, ListCount LineNumber, ListCount FirstLine, std::string_view Tag,
    RunFailure& Failure)
{
    char digits[24], first[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": area ", Tag, " is listed again (first on line ",
        Decimal(FirstLine, first), "); readers use only one of them" });
}

bool WarnTagsNotChecked(const char* Source, ListCount LineNumber, ListCount Capacity, RunFailure& Failure)
{
    char digits[24], most[32];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": tags from here on were not checked for ",
        "repeats; only the first ", Grouped(Capacity, most), " are" });
}

bool WarnUpperCased(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": the path ", Path,
        " is upper-cased; on a system with case-sensitive names, use --keep-case" });
}

bool Summarise(const char* Source, const WarningCounts& Counts, RunFailure& Failure)
{
    constexpr std::string_view What[] = { " more lines longer than 128 characters", " more areas without a tag",
        " more areas listed again" };
    for (int kind = 0; kind < static_cast<int>(Repeated::Kinds); ++kind) {
        if (Counts.Given[kind] <= WarningCounts::MaxEach)
            continue;
        char count[32];
        if (!WriteWarning(Failure, { Source, ": ", Grouped(Counts.Given[kind] - WarningCounts::MaxEach, count), What[kind] }))
            return false;
    }
    return true;
}

bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits),
        " is longer than 128 characters; only the first 128 were converted" });
}

bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), " holds a NUL byte; is it a text file?" });
}

bool WarnNoAreas(const Options& Run, RunFailure& Failure)
{
    // A list that was replaced by one with no areas at all is most likely
    // the wrong source.
    std::string_view list = Run.ToStandardOutput ? std::string_view("the new list") : Run.Output.Text;
    return WriteWarning(Failure, { Run.Source.Text, ": no areas found; ", list, " lists none" });
}
