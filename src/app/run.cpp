// qn2areas: converts the area list of Quenmarel (QN.BBS) into AREAS.BBS.

#include "app/run.h"

#include "app/console.h"
#include "app/convert.h"
#include "app/failure.h"
#include "app/options.h"
#include "app/warnings.h"

namespace {

constexpr std::string_view Title = "\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n";

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

#if defined(QN2AREAS_WITHOUT_ORIGIN)
constexpr std::string_view Synopsis = "Usage: qn2areas [--] SOURCE\r\n";
constexpr std::string_view OriginHelp = "";
#else
constexpr std::string_view Synopsis = "Usage: qn2areas [--origin TEXT] [--] SOURCE\r\n";
constexpr std::string_view OriginHelp =
    "  --origin TEXT  write TEXT first, as the system's origin line (\"My BBS ! Sysop\"),\r\n"
    "                 for the readers that take the first line with a \"!\" as one\r\n";
#endif

constexpr std::string_view Help =
    "Converts the Quenmarel area list SOURCE (conventionally QN.BBS) into\r\n"
    "AREAS.BBS in the current directory. SOURCE \"-\" reads standard input.\r\n"
    "\r\n";
constexpr std::string_view HelpOptions =
    "  --help         show this text\r\n"
    "  --version      show the version\r\n"
    "  --             take the next argument as SOURCE, even one starting with \"-\"\r\n"
    "\r\n"
    "Exit status: 0 converted, or this text shown; 1 a file or console\r\n"
    "operation failed (the old AREAS.BBS stays); 2 the command line was wrong.\r\n";

// Writes each text to standard output until one fails.
bool Show(RunFailure& Failure, std::initializer_list<std::string_view> Texts)
{
    for (std::string_view text : Texts) {
        if (Keep(Failure, StdoutName, WriteOutput(text)))
            return false;
    }
    return true;
}

// The close of standard output, and the report of the run's failure;
// returns the exit status.
int EndRun(RunFailure& Failure)
{
    Keep(Failure, StdoutName, CloseOutput());
    if (!Failure.Set())
        return 0;
    // Where standard error itself failed, there is nowhere left to say so;
    // the exit status still tells.
    const RunFailure& f = Failure;
    WriteMessage({ "cannot ", f.Status.What, " ", f.Name, ": ", f.Status.Reason });
    return ExitFailed;
}

// The conversion, between the title and "Done!".
void Convert(const Options& Run, RunFailure& Failure)
{
    // Written at once, so that a console that can't be written to is found
    // before AREAS.BBS is touched.
    if (!Show(Failure, { Title }))
        return;
    ListCount areas = ConvertAreaList(Run, Failure);
    if (Failure.Set())
        return;
    if (areas == 0 && !WarnNoAreas(Run.Source.Text, Failure))
        return;
    Show(Failure, { "Done!\r\n" });
}

} // namespace

int RunQn2areas(int ArgCount, char** Args)
{
    CommandLine line = ReadCommandLine(ArgCount, Args);
    if (line.Wrong) {
        // A command line that can't be run: nothing is opened or created.
        // Where standard error fails, the exit status still tells.
        WriteMessage({ line.Error[0], line.Error[1] }, { Synopsis, "Try \"qn2areas --help\" for more.\r\n" });
        return ExitUsage;
    }

    RunFailure failure;
    const Options& run = line.Run;
    switch (run.Do) {
    case Task::Example:
        Show(failure, { Title, "Example:\r\n qn2areas.exe <qn.bbs> \r\n" });
        break;
    case Task::Help:
        Show(failure, { Synopsis, Help, OriginHelp, HelpOptions });
        break;
    case Task::Version:
        Show(failure, { "qn2areas " QN2AREAS_VERSION "\r\n" });
        break;
    case Task::Convert:
        Convert(run, failure);
        break;
    }
    return EndRun(failure);
}
