// The run of qn2areas, the same on every system: the title, the usage
// text or the conversion of the named list, and "Done!". Args holds the
// command-line words, the program's name first. Returns the exit status.
#pragma once

#include "platform/exit_status.h"

int RunQn2areas(int ArgCount, char** Args);
