// Runs the built qn2areas as a user would, and captures what it shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct RunOptions {
    std::string Directory;          // the current directory of the run
    std::string StdoutPath;         // when set, standard output goes to this file
    std::string StderrPath;         // when set, standard error goes to this file
    bool CloseStdinAndStderr = false; // start the program with both closed
    bool CloseStdin = false;        // start the program with standard input closed
    bool CloseStdout = false;       // start the program with standard output closed
    bool StdoutToClosedPipe = false; // standard output a pipe whose reading end is closed
    bool IgnoreBrokenPipe = false;   // start the program with SIGPIPE ignored, as nohup may
    bool AsUnprivilegedUser = false; // drop to "nobody" (only when run as root)
    int Umask = 022;
    long FileSizeLimit = 0;         // when set, the largest file the program may write (RLIMIT_FSIZE)
    std::string Program;            // when set, run this copy of the program instead
    std::string StdinPath;          // when set, standard input comes from this file
    std::string TemporaryFolder;    // when set, the program's TMPDIR
    // The native program ends its console lines in LF, Windows and DOS in
    // CR LF: a lone LF it shows is given its CR, so that one expectation
    // serves all three, unless the console's own bytes are asked for.
    bool RawConsole = false;
    // When set, called with the program's process id once it has started,
    // while its output is still being gathered.
    std::function<void(int Pid)> WhileRunning;
};

struct RunResult {
    int Status = -1; // exit status, or -1 when the program did not exit normally
    int Signal = 0;  // the signal that ended it, or 0
    std::string Stdout;
    std::string Stderr;
};

// The program under test: QN2AREAS_PROGRAM, or the one built beside the
// tests; run through the words of QN2AREAS_LAUNCHER when that is set (a
// Windows build under Wine).
std::vector<std::string> ProgramCommand();
bool RunsUnderLauncher();
// The DOS build under DOSBox: names are 8.3, standard error can't be
// redirected, and nothing but the command line and standard input and
// output reach the program.
bool RunsUnderDos();

RunResult RunProgram(const std::vector<std::string>& Args, const RunOptions& Options);
