// qn2areas on Linux and other POSIX systems.

#include "app/run.h"
#include "platform/posix/posix.h"

int main(int argc, char** argv)
{
    HoldClosedStreams();
    CatchInterrupts();
    return RunQn2areas(argc, argv);
}
