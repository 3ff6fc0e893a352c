// The console: standard output for the run's messages, standard error for
// warnings and the report of a failure. Every line ends as the system's
// console lines do: in CR LF on Windows and DOS, in LF elsewhere. Each
// write returns what became of it; the run decides what follows.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

constexpr const char* StdoutName = "standard output";
constexpr const char* StderrName = "standard error";

// Writes Text to standard output, or to the stream To.
IoStatus WriteOutput(std::string_view Text);
IoStatus WriteText(Stream To, std::string_view Text);

// Writes "qn2areas: ", the pieces and a line end to standard error, and
// then More as it stands, in as few writes as the message allows.
IoStatus WriteMessage(std::initializer_list<std::string_view> Pieces, std::initializer_list<std::string_view> More = {});

// The run's log (--log), in the style FidoNet tools share: a mark ("!" a
// refusal or failure, "?" a warning, "*" something to act on, "+" a line
// of the summary), the day,
// the month and the time, the program's short name, and the message as
// the console shows it: "! 05 Jan 02:30:07 QN2A cannot open NOPE.BBS: ...".
// A log that can't be written never changes the run: one warning on the
// console says so, and nothing more is logged.
// Opens the log; each line then says, after the program's short name,
// Kind ("check: ", "preview: ") of what the run was, if anything.
void StartLog(const FileName& Name, std::string_view Kind = {});
// WithKind false: the line says nothing of the run's kind (its first and
// last lines, which say it in their own words).
// Lead, where there is one, comes first.
void LogLine(char Mark, std::initializer_list<std::string_view> Pieces, bool WithKind = true, std::string_view Lead = {});
// Whether Text starts as a line of such a log does, its first
// LogLineStart characters: "+ 30 Dec 02:30:07 QN2A ".
constexpr std::size_t LogLineStart = 23;
bool IsLogLineStart(std::string_view Text);
void EndLog();

// Makes what a run that a signal or Ctrl-C stops says as it ends: on the
// console that List was left as it was (or that it was replaced, once it
// was), and in the log, where there is one, an End line that names the
// list by ListPath.
void PrepareLastWords(std::string_view List, std::string_view ListPath, std::string_view Kind);
