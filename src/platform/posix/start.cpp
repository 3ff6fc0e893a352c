// qn2areas on Linux and other POSIX systems.

#include <cstring>
#include <exception>
#include <string>

#include "app/run.h"
#include "platform/posix/posix.h"

int main(int argc, char** argv)
{
    // Without a number held for a closed stream, a file of the run could
    // take it; there is no stream left to say so on.
    if (!HoldClosedStreams())
        return StatusOf(ExitStatus::Failed);
    CatchInterrupts();
    try {
        return RunQn2areas(argc, argv);
    } catch (const std::exception& fault) {
        // A fault of the program's own (no memory left, or a bug): the new
        // list went as the run unwound, and the user is told what became of
        // the old one.
        bool replaced = ListWasReplaced();
        std::string words = std::string("qn2areas: internal error (") + fault.what()
            + (replaced ? "), once the list was replaced\n" : "); the list was left as it was\n");
        WriteAll(2, words.data(), words.size());
        return StatusOf(replaced ? ExitStatus::ReplacedThenFailed : ExitStatus::Failed);
    }
}
