// The warnings of a conversion, about a source that may not say what the
// user meant; each names the source and the line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "app/failure.h"
#include "app/held_messages.h"
#include "app/options.h"
#include "arealist/area_list.h"
#include "text/numbers.h"

// The kinds of warning that a long list may give many times over.
enum class CappedWarning { LongLine, NoTag, ListedAgain, NulLine, JamAfterType, Kinds };

// Gives the first MaxEach warnings of each kind, and counts the rest,
// which TellRepeatsLeft then tells of in one line each, so that a bad list does
// not flood a terminal or a cron mail.
struct WarningCounts {
    static constexpr ListCount MaxEach = 20;
    ListCount Given[static_cast<int>(CappedWarning::Kinds)] = {};

    // True when this one is to be shown.
    bool Show(CappedWarning Kind) { return ++Given[static_cast<int>(Kind)] <= MaxEach; }
};

// What a refusal says became of the list, in two pieces: the list's name
// and " was left as it was", or, for a list that -o - previews, that
// nothing was written.
inline std::string_view ListName(const Options& Asked)
{
    return Asked.ToStandardOutput ? "" : Asked.Output.Text;
}
constexpr std::string_view WasLeftAsItWas = " was left as it was";
inline std::string_view LeftAsItWas(const Options& Asked)
{
    return Asked.ToStandardOutput ? "nothing was written to standard output" : WasLeftAsItWas;
}
// The new list, as a warning names it.
inline std::string_view NewListName(const Options& Asked)
{
    return Asked.ToStandardOutput ? "the new list" : Asked.Output.Text;
}

// Writes a warning of these pieces, or holds it while messages are held
// (held_messages.cpp); false, with the failure kept, when standard error
// could not take it. Mark is that of its log line: "?" a warning, "*"
// something to act on.
bool WriteWarning(RunFailure& Failure, std::initializer_list<std::string_view> Pieces, char Mark = '?');

// Each writes its warning; false, with the failure kept, when standard
// error could not take it.
bool WarnLongLine(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNulByte(const char* Source, ListCount LineNumber, RunFailure& Failure);
bool WarnNoTag(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure);
// Names what each of Readers does with the tag.
bool WarnListedAgain(const char* Source, ListCount LineNumber, ListCount FirstLine, std::string_view Tag,
    ReaderSet Readers, RunFailure& Failure);
bool WarnTagsNotChecked(const char* Source, ListCount LineNumber, ListCount Capacity, RunFailure& Failure);
bool WarnUpperCased(const char* Source, ListCount LineNumber, std::string_view Path, RunFailure& Failure);
// One line for each kind of which more were given than were shown.
bool TellRepeatsLeft(const char* Source, const WarningCounts& Counts, RunFailure& Failure);
bool WarnNoAreas(const Options& Asked, RunFailure& Failure);
