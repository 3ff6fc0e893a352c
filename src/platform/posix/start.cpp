// qn2areas on Linux and other POSIX systems.

#include "app/run.h"
#include "platform/posix/posix.h"

int main(int argc, char** argv)
{
    // Without a number held for a closed stream, a file of the run could
    // take it; there is no stream left to say so on.
    if (!HoldClosedStreams())
        return 1;
    CatchInterrupts();
    return RunQn2areas(argc, argv);
}
