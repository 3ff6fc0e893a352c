// A run in the process over a system in memory (memory_platform.h): an
// old AREAS.BBS, a source and options, giving the new list and the
// messages.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/run.h"
#include "support/argv.h"
#include "support/memory_platform.h"

// Lines joined, each with CR LF.
inline std::string Lines(std::initializer_list<const char*> Each)
{
    std::string text;
    for (const char* line : Each)
        text.append(line).append("\r\n");
    return text;
}

inline const std::string Header = Lines({ ";", ";           Quenmarel to AREAS.BBS convertor", ";" });

struct Night {
    int Status = 0;
    std::string List;     // AREAS.BBS after the run
    std::string Warnings; // standard error, the title left out
    std::string Summary;  // standard output, the title left out
};

// A run over Old with Source and the options, QN.BBS its source.
inline Night RunOver(const std::string& Old, const std::string& Source, const std::vector<std::string>& Options)
{
    Memory = {};
    Memory.Source = Source;
    Memory.OldList = Memory.List = Old;
    std::vector<std::string> args = { "qn2areas" };
    args.insert(args.end(), Options.begin(), Options.end());
    args.emplace_back("QN.BBS");
    std::vector<char*> argv = ArgvOf(args);
    Night n;
    n.Status = RunQn2areas(static_cast<int>(args.size()), argv.data());
    n.List = Memory.List;
    // The note on the CR of CR LF that Squish on Linux logs as junk is
    // held to the end-to-end tests; here it is left out.
    for (std::size_t at = 0; at < Memory.Stderr.size();) {
        std::size_t end = Memory.Stderr.find('\n', at);
        end = end == std::string::npos ? Memory.Stderr.size() : end + 1;
        std::string line = Memory.Stderr.substr(at, end - at);
        if (line.find("Squish logs \"Junk in area definition\"") == std::string::npos)
            n.Warnings += line;
        at = end;
    }
    const std::string title = "\n# Convert QN.BBS to AREAS.BBS\n\n";
    n.Summary = Memory.Stdout.rfind(title, 0) == 0 ? Memory.Stdout.substr(title.size()) : Memory.Stdout;
    return n;
}

inline Night KeepLinks(const std::string& Old, const std::string& Source, std::vector<std::string> Options = {})
{
    Options.insert(Options.begin(), "--keep-links");
    return RunOver(Old, Source, Options);
}
