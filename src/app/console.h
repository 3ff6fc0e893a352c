// The console: standard output for the run's messages, standard error for
// warnings and the report of a failure. Every line ends in CR LF.
#pragma once

#include <initializer_list>
#include <string_view>

// Writes to standard output. Does nothing once IoFailed is set; a failure
// is recorded in IoFailed.
void WriteConsole(std::string_view Text);

// The final close of standard output.
void CloseConsole();

// Writes "qn2areas: ", the pieces and a line end to standard error. A
// warning that can't be written is recorded in IoFailed.
void WriteWarning(std::initializer_list<std::string_view> Pieces);

// A command line that can't be run: "qn2areas: " and the message on
// standard error, then the usage lines as they stand.
void WriteUsage(std::initializer_list<std::string_view> Message, std::initializer_list<std::string_view> Usage);

// Reports the failure in IoFailed on standard error:
// "qn2areas: cannot open NOPE.BBS: No such file or directory".
void ReportFailure();
