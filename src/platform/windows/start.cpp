// qn2areas on Windows: the command line is taken as UTF-16, so that a name
// in any script reaches the files as the user typed it.

#include "app/run.h"
#include "platform/windows/win32.h"

extern "C" int wmain(int argc, wchar_t** argv)
{
    PrepareStreams();
    CatchConsoleStops();
    char** args = nullptr;
    TakeCommandLine(argc, argv, args);
    return RunQn2areas(argc, args);
}
