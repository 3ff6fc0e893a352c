// The command line, read into one value before anything is run.
#pragma once

#include <string_view>

#include "platform/platform.h"

enum class Task { Example, Help, Version, Convert };

struct Options {
    Task Do = Task::Convert;
    // The source list; "standard input" when FromStandardInput is set.
    FileName Source;
    bool FromStandardInput = false;
    // Written before the header when not empty.
    std::string_view Origin;
};

// What the command line asks for, or why it can't be run.
struct CommandLine {
    Options Run;
    bool Wrong = false;
    std::string_view Error[2]; // the message, in pieces, when Wrong
};

// Args holds the words, the program's name first.
CommandLine ReadCommandLine(int ArgCount, char** Args);
