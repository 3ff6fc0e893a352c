// The warnings of a conversion, about a source that may not say what the
// user meant; each names the source and the line.
#pragma once

#include <initializer_list>
#include <string_view>

#include "app/failure.h"
#include "app/options.h"
#include "arealist/area_list.h"

// The decimal digits of n, written into the end of Room.
std::string_view Decimal(ListCount n, char (&Room)[24]);

// n with a comma between each three digits: "3,999,980".
std::string_view Grouped(ListCount n, char (&Room)[32]);

// The kinds of warning that a long list may give many times over.
enum class Repeated { LongLine, NoTag, ListedAgain, Kinds };

// Gives the first MaxEach warnings of each kind, and counts the rest,
// which Summarise then tells of in one line each, so that a bad list does
// not flood a terminal or a cron mail.
struct WarningCounts {
    static constexpr ListCount MaxEach = 20;
    ListCount Given[static_cast<int>(Repeated::Kinds)] = {};

    // True when this one is to be shown.
    bool Show(Repeated Kind) { return ++Given[static_cast<int>(Kind)] <= MaxEach; }
};

// Writes a warning of these pieces; false, with the failure kept, when
// standard error could not take it.
bool WriteWarning(RunFailure& Failure, std::initializer_list<std::string_view> Pieces);

// Each writes its warning; false, with the failure kept, when standard
// error could not take it.
bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNoTag(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure);
bool WarnListedAgain(const char* Source, ListCount LineNumber, ListCount FirstLine, std::string_view Tag,
    RunFailure& Failure);
bool WarnTagsNotChecked(const char* Source, ListCount LineNumber, ListCount Capacity, RunFailure& Failure);
bool WarnUpperCased(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure);
// One line for each kind of which more were given than were shown.
bool Summarise(const char* Source, const WarningCounts& Counts, RunFailure& Failure);
bool WarnNoAreas(const Options& Run, RunFailure& Failure);
