// The command line, read into one value before anything is run.
#pragma once

#include <string_view>

#include "arealist/area_list.h"
#include "arealist/reader_model.h"
#include "platform/platform.h"

enum class Task { Example, Help, Version, Convert };

// The name of the list that every conversion writes unless told otherwise.
constexpr const char* TargetName = "AREAS.BBS";

struct Options {
    Task Do = Task::Convert;
    // The source list; "standard input" when FromStandardInput is set.
    FileName Source;
    bool FromStandardInput = false;
    // The new list; ToStandardOutput writes it there instead, and then
    // Output names the list it previews, which the refusals compare with.
    FileName Output { TargetName, -1 };
    bool ToStandardOutput = false;
    // Written before the header when not empty.
    std::string_view Origin;
    // What the run shows on the console beside its warnings.
    enum class Shows : unsigned char {
        Everything,     // its title, its summary and "Done!", on standard output
        Nothing,        // -q: of the summary only what to act on, on standard error
        SummaryOnError, // a preview's: standard output is the list
    } Console = Shows::Everything;
    // Nothing on standard output but, for a preview, the list.
    bool Quiet() const { return Console != Shows::Everything; }
    bool Force = false;     // convert a source that was refused
    bool KeepLinks = false; // carry what the sysop added from the old list
    bool DropLinks = false; // replace a list in spite of its links and origin line
    bool Backup = false;    // keep the replaced list as AREAS.BAK
    bool KeepCase = false;  // paths keep the letter case of the source
    bool KeepPaths = false; // kept areas keep the old list's path
    bool SourceOrder = false; // kept areas take the source's order, not the old list's
    bool Check = false;     // decide as a run would, and write nothing anywhere
    // The log that each message is appended to, when Logging.
    FileName Log;
    bool Logging = false;
    bool Lf = false;        // the new list's lines end in LF
    bool Crlf = false;      // in CR LF, whatever the old list's did
    // The programs that read the list (--reader), whose misreadings are
    // told: every one unless named.
    ReaderSet Readers = AllReaders;
    bool ReadersNamed = false;
    // The tables last, the fields above at small offsets, which take
    // little code on DOS. The paths that --map-path changes, in the order
    // given.
    static constexpr std::size_t MostMaps = 8;
    std::size_t MapCount = 0;
    PathMap Maps[MostMaps];
    // The tags left out of the new list (--exclude), "*" and "?" matching.
    static constexpr std::size_t MostExcluded = 32;
    std::size_t ExcludedCount = 0;
    std::string_view Excluded[MostExcluded];
    // The areas that the source doesn't list which --keep-links keeps as
    // they stand (--keep), "*" and "?" matching.
    std::size_t KeptTagCount = 0;
    std::string_view KeptTags[MostExcluded];
};

// Whether Tag is one that --exclude leaves out, or --keep keeps.
bool IsExcluded(const Options& Asked, std::string_view Tag);
bool IsKept(const Options& Asked, std::string_view Tag);

// What the command line asks for, or why it can't be run.
struct CommandLine {
    Options Asked;
    bool Wrong = false;
    std::string_view Error[5]; // the message, in pieces, when Wrong
};

// Args holds the words, the program's name first. Options may stand
// before and after the source, until "--".
CommandLine ReadCommandLine(int ArgCount, char** Args);
