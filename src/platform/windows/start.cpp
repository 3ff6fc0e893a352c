// qn2areas on Windows: the command line is taken as UTF-16, so that a name
// in any script reaches the files as the user typed it.

#include <exception>
#include <string>

#include "app/run.h"
#include "platform/windows/win32.h"

extern "C" int wmain(int argc, wchar_t** argv)
{
    PrepareStreams();
    CatchConsoleStops();
    char** args = nullptr;
    TakeCommandLine(argc, argv, args);
    try {
        return RunQn2areas(argc, args);
    } catch (const std::exception& fault) {
        // A fault of the program's own (no memory left, or a bug): the new
        // list goes, and the user is told what became of the old one.
        RemoveTemporaryList();
        bool replaced = ListWasReplaced();
        std::string words = std::string("qn2areas: internal error (") + fault.what()
            + (replaced ? "), once the list was replaced\r\n" : "); the list was left as it was\r\n");
        WriteStream(Stream::Error, words.data(), words.size());
        return StatusOf(replaced ? ExitStatus::ReplacedThenFailed : ExitStatus::Failed);
    }
}
