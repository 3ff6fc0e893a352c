// The console: standard output for the run's messages, standard error for
// warnings and the report of a failure. Every line ends in CR LF.
#pragma once

#include <string_view>

// Puts both streams in binary mode where the platform has text modes, so
// that CR LF is written as it stands.
void PrepareConsole();

// Writes to standard output. Does nothing once IoFailed is set; a failure
// is recorded in IoFailed.
void WriteConsole(std::string_view Text);

// Pushes what is buffered for standard output to the system.
void FlushConsole();

// The final flush and close of standard output.
void CloseConsole();

// Writes "qn2areas: Message" and a line end to standard error. A warning
// that can't be written is recorded in IoFailed.
void WriteWarning(std::string_view Message);

// Reports the failure in IoFailed on standard error.
void ReportFailure();
