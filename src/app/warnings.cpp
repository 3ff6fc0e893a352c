/*
 * Words the warnings about a source and passes each, as a row of text pieces, to WriteWarning,
 * whose result goes back to the caller, false when standard error failed. Numbers are turned into
 * text in small local buffers that last until that call returns. The functions for a single line
 * do not look at WarningCounts: a caller that caps a kind asks Show first, and TellRepeatsLeft,
 * run after the last of them, reads the counts Show kept.
 */
#include "app/warnings.h"

#include "app/console.h"
#include "app/old_list_file.h"

#include <cstring>

bool WarnNoTag(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": ", Path,
        " has no area tag" });
}

bool WarnListedAgain(const char* Source, ListCount LineNumber, ListCount FirstLine, std::string_view Tag,
    ReaderSet Readers, RunFailure& Failure)
{
    // Two buffers, as both line numbers stand in the same message.
    char digits[24], first[24];
    // What each reader does with a tag listed twice, by which of GoldED+,
    // Squish and msged read the list.
    constexpr std::string_view Said[8] = { ")",
        "): GoldED+ keeps the first line's path",
        "): Squish keeps the last line's path",
        "): GoldED+ keeps the first line's path and Squish the last's",
        "): msged lists both",
        "): GoldED+ keeps the first line's path and msged lists both",
        "): Squish keeps the last line's path and msged lists both",
        "): GoldED+ keeps the first line's path, Squish the last's and msged lists both" };
    // Bit 1 is GoldED+, 2 either Squish reader, 4 msged, and the sum is the index into Said:
    // GoldED+ with msged gives 1 + 4 = 5. With none of them it is 0, which only closes the bracket
    // opened before the first line's number.
    unsigned which = ((Readers & ReaderBit(AreaReader::Golded)) != 0 ? 1U : 0U) | ((Readers & SquishEither) != 0 ? 2U : 0U)
        | ((Readers & ReaderBit(AreaReader::Msged)) != 0 ? 4U : 0U);
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), ": area ", Tag, " is listed again (first on line ",
        Decimal(FirstLine, first), Said[which] });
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

bool TellRepeatsLeft(const char* Source, const WarningCounts& Counts, RunFailure& Failure)
{
    // In the order of CappedWarning, whose value is the index; a new kind needs its text at the
    // same place.
    constexpr std::string_view What[] = { " more lines longer than ", " more areas without a tag",
        " more areas listed again", " more lines holding NUL bytes, left out",
        " more areas made JAM bases by a \"JAM\" past their type word" };
    for (int kind = 0; kind < static_cast<int>(CappedWarning::Kinds); ++kind) {
        // Given counts the shown warnings too: 20 leave nothing to tell, 23 leave 3. Past this
        // test the subtraction below cannot go under 1.
        if (Counts.Given[kind] <= WarningCounts::MaxEach)
            continue;
        char count[32], most[24];
        bool longLines = kind == static_cast<int>(CappedWarning::LongLine);
        // Only the text for long lines ends in want of a number; the other kinds get two empty
        // pieces. The first failed write ends the loop.
        if (!WriteWarning(Failure, { Source, ": ", Grouped(Counts.Given[kind] - WarningCounts::MaxEach, count), What[kind],
                                     longLines ? Decimal(LineCapacity, most) : "", longLines ? " characters" : "" }))
            return false;
    }
    return true;
}

bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24], most[24];
    // Made once and used twice in the message, so the buffer must stay unchanged until it is
    // written.
    std::string_view capacity = Decimal(LineCapacity, most);
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), " is longer than ", capacity,
        " characters; only the first ", capacity, " were converted" });
}

bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure)
{
    char digits[24];
    return WriteWarning(Failure, { Source, ": line ", Decimal(LineNumber, digits), " holds a NUL byte; it was left out" });
}

bool WarnNoAreas(const Options& Asked, RunFailure& Failure)
{
    // A list that was replaced by one with no areas at all is most likely
    // the wrong source.
    return WriteWarning(Failure, { Asked.Source.Text, ": no areas found" });
}
