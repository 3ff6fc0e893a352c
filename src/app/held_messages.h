// The messages a run holds back until it is decided, so that a refused
// run shows its refusal alone: its warnings, and the names the summary
// lists. They wait in a room of a fixed size (on DOS, in the memory above
// the program); what finds no room is counted and told of.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "app/failure.h"

// What is held: warnings, and each of the summary's lists.
enum class Held : unsigned char { Warning, NewArea, CameBack, KeptAsComment, Dropped, PathChanged, BaseChanged, Kinds };
constexpr auto HeldKinds = static_cast<std::size_t>(Held::Kinds);
// KeepPaths tells how the paths put back are named.
void HoldMessages(bool KeepPaths = false);
// A refused run: nothing held is shown, and nothing more is held.
void DropHeldMessages();
// Writes the held warnings in their order (WriteWarning), and holds no
// more.
bool ReleaseWarnings(RunFailure& Failure);
// Keeps one line for the summary. One that finds no room is logged at
// once, so that the log names every one (DOS holds few).
void HoldSummaryLine(Held Kind, std::initializer_list<std::string_view> Pieces);
// The held lines of Kind in turn, from Cursor 0 on; empty after the last.
std::string_view NextHeld(Held Kind, std::size_t& Cursor);
// How the summary names the lines of a kind: under a heading, or each on
// a line of its own (on standard error with -q, and in the log).
struct HeldWords {
    std::string_view Heading, Each;
};
HeldWords WordsOf(Held Kind);
// The lines of Kind that found no room, logged at once.
ListCount LoggedEarly(Held Kind);

