#include "app/options.h"

#include <cstring>

#include "text/numbers.h"
#include "arealist/origin_line.h"
#include "platform/backup_name.h"
#include "text/text_helpers.h"

namespace {

// DOS and Windows tools answer "/?" with their help (AnswersSlashQuestion).

CommandLine Wrong(std::string_view First, std::string_view Second = {}, std::string_view Third = {})
{
    CommandLine c;
    c.Wrong = true;
    c.Error[0] = First;
    c.Error[1] = Second;
    c.Error[2] = Third;
    return c;
}

// The same, of more pieces.
CommandLine Wrong(std::string_view First, std::string_view Second, std::string_view Third, std::string_view Fourth,
    std::string_view Fifth = {})
{
    CommandLine c = Wrong(First, Second, Third);
    c.Error[3] = Fourth;
    c.Error[4] = Fifth;
    return c;
}

// Which file the run reads or writes Is(Name) holds true of, in words:
// the source, the list (Previewed where a preview shows its new form),
// or, WithBackup, its backup; empty for none.
template <typename Test>
std::string_view WhichFileOfTheRun(const Options& Asked, Test Is, std::string_view Previewed, bool WithBackup)
{
    if (!Asked.FromStandardInput && Is(Asked.Source))
        return "the source";
    if (Is(Asked.Output))
        return Asked.ToStandardOutput ? Previewed : "the new list";
    char backup[1024];
    std::string_view list = Asked.Output.Text;
    if (!WithBackup || !Asked.Backup || BackupNameOf(list.data(), list.size(), backup, sizeof backup) == 0)
        return "";
    return Is(FileName { backup, -1 }) ? "the new list's backup" : "";
}

// Whether the log is, by any name or link, a file the run reads or writes:
// the source, the list (or the one a preview shows the new form of), its
// backup, or the standard stream that carries a list.
// Which of them it is, in words; empty for none.
std::string_view FileOfTheRun(const Options& Asked)
{
    auto stream = [&Asked](bool Input) { return IsStandardStream(Asked.Log, Input); };
    if (Asked.FromStandardInput && stream(true))
        return "standard input, which holds the source";
    auto log = [&Asked](const FileName& Name) { return IsSameFile(Asked.Log, Name); };
    std::string_view which = WhichFileOfTheRun(Asked, log, "the list that standard output previews", !Asked.ToStandardOutput);
    if (!which.empty() || !Asked.ToStandardOutput)
        return which;
    return stream(false) ? "standard output, which takes the list" : "";
}

} // namespace

namespace {

bool MatchesAny(const std::string_view* Patterns, std::size_t Count, std::string_view Tag)
{
    for (std::size_t i = 0; i < Count; ++i) {
        if (MatchesPattern(Patterns[i], Tag))
            return true;
    }
    return false;
}

// Whether standard output, where the run writes to it, is a file the run
// reads or writes: the source, the list (or the one a preview shows the
// new form of), or its backup, which the title or the list would be
// written into (`qn2areas -o - QN.BBS >> QN.BBS`). Which, in words.
std::string_view FileStandardOutputIs(const Options& Asked)
{
    auto output = [](const FileName& Name) { return IsStandardStream(Name, false); };
    return WhichFileOfTheRun(Asked, output, "the list it previews", true);
}

} // namespace

bool IsExcluded(const Options& Asked, std::string_view Tag)
{
    return MatchesAny(Asked.Excluded, Asked.ExcludedCount, Tag);
}

bool IsKept(const Options& Asked, std::string_view Tag)
{
    return MatchesAny(Asked.KeptTags, Asked.KeptTagCount, Tag);
}

namespace {

// The options without a text of their own, long and short: each sets its
// field, but --quiet, which quiets the console (a null field).
struct Flag {
    std::string_view Long;
    char Short;
    bool Options::*Field;
};
constexpr Flag Flags[] = {
    { "--quiet", 'q', nullptr },
    { "--force", 'f', &Options::Force },
    { "--keep-links", 0, &Options::KeepLinks },
    { "--drop-links", 0, &Options::DropLinks },
    { "--backup", 0, &Options::Backup },
    { "--keep-case", 0, &Options::KeepCase },
    { "--keep-paths", 0, &Options::KeepPaths },
    { "--source-order", 0, &Options::SourceOrder },
    { "--check", 0, &Options::Check },
    { "--lf", 0, &Options::Lf },
    { "--crlf", 0, &Options::Crlf },
};

void SetFlag(Options& Asked, const Flag& Given)
{
    if (Given.Field != nullptr)
        Asked.*Given.Field = true;
    else
        Asked.Console = Options::Shows::Nothing;
}

// The command line as it is read: where the next word is, and what has
// been found so far.
struct CommandWords {
    int ArgCount = 0;
    char** Args = nullptr;
    int At = 1;
    int OriginWord = -1;
    std::size_t OriginSkip = 0; // bytes of the word before the origin's text
    int OutputWord = -1;
    std::size_t OutputSkip = 0;
    int LogWord = -1;
    std::size_t LogSkip = 0;
    int SourceWord = -1;
    bool Done = false; // --help or --version: nothing more is read
    // Last: the fields above, at small offsets, take little code on DOS.
    CommandLine Line;
};

// A word that names a text: the option's own word after "=" or after its
// letter, or the next word. Returns false when there is none.
bool TakeText(CommandWords& r, int& Word, std::size_t& Skip, std::size_t From)
{
    if (From < std::string_view(r.Args[r.At]).size()) {
        Word = r.At;
        Skip = From;
        return true;
    }
    if (r.At + 1 == r.ArgCount)
        return false;
    Word = ++r.At;
    Skip = 0;
    return true;
}

// Whether Arg is the option Name, alone or with "=" and its text.
bool IsOption(std::string_view Arg, std::string_view Name)
{
    return Arg == Name || (Arg.size() > Name.size() && Arg.substr(0, Name.size()) == Name && Arg[Name.size()] == '=');
}

// The text of the option in Arg: after its "=", or the next word; false
// where there is none.
bool OptionText(CommandWords& r, std::string_view Arg, std::string_view& Text)
{
    std::size_t equals = Arg.find('=');
    int word = r.At;
    std::size_t skip = equals == std::string_view::npos ? 0 : equals + 1;
    if (equals == std::string_view::npos && !TakeText(r, word, skip, Arg.size()))
        return false;
    Text = r.Args[word] + skip;
    return true;
}

// --map-path FROM=TO, up to Options::MostMaps times.
bool ReadMapPath(CommandWords& r, std::string_view Arg)
{
    Options& asked = r.Line.Asked;
    std::string_view map;
    if (!OptionText(r, Arg, map)) {
        r.Line = Wrong("--map-path needs FROM=TO");
        return false;
    }
    std::size_t equals = map.find('=');
    std::string_view from = map.substr(0, equals), to = equals == std::string_view::npos ? "" : map.substr(equals + 1);
    // TO is written into area lines: a blank or a ";" would end its path,
    // a control character (CR, LF, Ctrl-Z) its line or the list.
    if (from.empty() || to.empty() || to.size() > MostMappedPath || to.find_first_of(" \t;") != std::string_view::npos
        || HoldsControl(to)) {
        static_assert(MostMappedPath == 128, "the message names the longest TO");
        r.Line = Wrong("--map-path takes FROM=TO, TO at most 128 characters with no blank, \";\" or control "
                       "character: ", map);
        return false;
    }
    // A TO that starts with a mark or a comment character makes readers
    // skip or mark every line it starts.
    if (std::string_view("-#!$;%@").find(to[0]) != std::string_view::npos) {
        r.Line = Wrong("--map-path: TO may not start with \"-\", \"#\", \"!\", \"$\", \";\", \"%\" or \"@\", which readers "
                       "take for a mark or a comment: ", map);
        return false;
    }
    if (asked.MapCount == Options::MostMaps) {
        static_assert(Options::MostMaps == 8, "the message names the most maps");
        r.Line = Wrong("--map-path is given more than 8 times");
        return false;
    }
    asked.Maps[asked.MapCount++] = { from, to };
    return true;
}

// --exclude TAG or --keep TAG, each up to Options::MostExcluded times.
bool ReadTagOption(CommandWords& r, std::string_view Arg, bool Keep)
{
    Options& asked = r.Line.Asked;
    std::string_view tag, name = Keep ? "--keep" : "--exclude";
    if (!OptionText(r, Arg, tag)) {
        r.Line = Wrong(name, Keep ? " needs the tag of the area to keep" : " needs the tag of the area to leave out");
        return false;
    }
    static_assert(Options::MostExcluded == 32, "the message names the most tags");
    std::size_t& count = Keep ? asked.KeptTagCount : asked.ExcludedCount;
    if (tag.empty() || count == Options::MostExcluded) {
        r.Line = tag.empty() ? Wrong("the tag of ", name, " is empty") : Wrong(name, " is given more than 32 times");
        return false;
    }
    (Keep ? asked.KeptTags : asked.Excluded)[count++] = tag;
    return true;
}

// --reader NAME: the first names the only reader, each later one more.
bool ReadReader(CommandWords& r, std::string_view Arg)
{
    Options& asked = r.Line.Asked;
    std::string_view name;
    if (!OptionText(r, Arg, name)) {
        r.Line = Wrong("--reader needs golded, msged, squish or squish-dos");
        return false;
    }
    for (int i = 0; i < ReaderCount; ++i) {
        if (name == ReaderOptionNames[i]) {
            asked.Readers = (asked.ReadersNamed ? asked.Readers : 0) | ReaderBit(ReaderNumber(i));
            asked.ReadersNamed = true;
            return true;
        }
    }
    r.Line = Wrong("--reader takes golded, msged, squish or squish-dos, not ", name);
    return false;
}

// Reads one word that starts with "--"; returns false with r.Line.Wrong
// set for a word that is no option.
bool ReadLong(CommandWords& r, std::string_view arg)
{
    Options& asked = r.Line.Asked;
    if (arg == "--help" || arg == "--version") {
        asked.Do = arg == "--help" ? Task::Help : Task::Version;
        r.Done = true;
        return true;
    }
    for (const Flag& f : Flags) {
        if (arg == f.Long) {
            SetFlag(asked, f);
            return true;
        }
    }
    // The options whose text is read once every word is.
    struct TextOption {
        std::string_view Name;
        int CommandWords::*Word;
        std::size_t CommandWords::*Skip;
        std::string_view Missing;
    };
    static constexpr TextOption Texts[] = {
        { "--origin", &CommandWords::OriginWord, &CommandWords::OriginSkip, "--origin needs the text of the origin line" },
        { "--output", &CommandWords::OutputWord, &CommandWords::OutputSkip, "--output needs the name of the new list" },
        { "--log", &CommandWords::LogWord, &CommandWords::LogSkip, "--log needs the name of the log file" },
    };
    for (const TextOption& t : Texts) {
        if (!IsOption(arg, t.Name))
            continue;
        if (arg != t.Name) {
            r.*t.Word = r.At;
            r.*t.Skip = t.Name.size() + 1;
        } else if (!TakeText(r, r.*t.Word, r.*t.Skip, arg.size())) {
            r.Line = Wrong(t.Missing);
            return false;
        }
        return true;
    }
    if (IsOption(arg, "--map-path"))
        return ReadMapPath(r, arg);
    if (IsOption(arg, "--exclude") || IsOption(arg, "--keep"))
        return ReadTagOption(r, arg, arg[2] == 'k');
    if (IsOption(arg, "--reader"))
        return ReadReader(r, arg);
    r.Line = Wrong("unknown option ", arg);
    return false;
}

// Reads one word of short options, "-qf" or "-oFILE".
bool ReadShort(CommandWords& r, std::string_view arg)
{
    Options& asked = r.Line.Asked;
    for (std::size_t i = 1; i < arg.size(); ++i) {
        char c = arg[i];
        if (c == 'h' || c == 'V') {
            asked.Do = c == 'h' ? Task::Help : Task::Version;
            r.Done = true;
            return true;
        }
        if (c == 'o') {
            if (!TakeText(r, r.OutputWord, r.OutputSkip, i + 1)) {
                r.Line = Wrong("-o needs the name of the new list");
                return false;
            }
            return true;
        }
        bool known = false;
        for (const Flag& f : Flags) {
            if (f.Short != 0 && f.Short == c) {
                SetFlag(asked, f);
                known = true;
            }
        }
        if (!known) {
            // "-keep-links": one "-" short of a long option.
            constexpr std::string_view LongNames = " quiet force keep-links drop-links backup keep-case keep-paths "
                                                   "source-order check lf crlf origin output log map-path exclude keep "
                                                   "reader help version ";
            std::string_view word = arg.substr(1, arg.find('=') - 1);
            std::size_t at = LongNames.npos;
            for (std::size_t from = 0; word.size() >= 2 && (at = LongNames.find(word, from)) != LongNames.npos; from = at + 1) {
                if (LongNames[at - 1] == ' ' && LongNames[at + word.size()] == ' ')
                    break;
            }
            if (at != LongNames.npos) {
                r.Line = Wrong("unknown option ", arg, " (did you mean -", arg, "?)");
                return false;
            }
            r.Line = Wrong("unknown option -", std::string_view(arg.data() + i, 1));
            return false;
        }
    }
    return true;
}

bool ReadOperand(CommandWords& r)
{
    if (r.SourceWord >= 0) {
        r.Line = Wrong("one source only: ", r.Args[r.At], " (use -o to name the new list)");
        return false;
    }
    r.SourceWord = r.At;
    return true;
}

// The rule between options, or of the source's name, that the command
// line breaks, in words; null for none.
const char* RuleBroken(const CommandWords& r)
{
    const Options& asked = r.Line.Asked;
    if (asked.Lf && asked.Crlf)
        return "--lf and --crlf can't be used together";
    if (asked.KeepLinks && asked.DropLinks)
        return "--keep-links and --drop-links can't be used together";
    if (asked.KeptTagCount != 0 && !asked.KeepLinks)
        return "--keep works only with --keep-links, which reads the old list";
    if (asked.Check && asked.ToStandardOutput)
        return "--check and -o - can't be used together";
    if (r.SourceWord < 0)
        return "no source list named";
    if (r.Args[r.SourceWord][0] == '\0')
        return "the source name is empty";
    return nullptr;
}

// Once every word is read: the texts of the options, and the rules that
// hold between options.
CommandLine ReadTexts(CommandWords& r)
{
    char** args = r.Args;
    Options& asked = r.Line.Asked;
    if (r.OriginWord >= 0) {
        const char* text = ListTextOf(args, r.OriginWord);
        if (text == nullptr) {
            // The list is written in a code page of DOS (on Windows, the
            // system's OEM code page), which does not have every letter.
            static char digits[24];
            unsigned page = ListCodePage();
            return page == 0 ? Wrong("the origin line must hold only characters of the DOS code page")
                             : Wrong("the origin line must hold only characters of code page ", Decimal(page, digits));
        }
        asked.Origin = std::string_view(text + r.OriginSkip);
        if (const char* fault = OriginLineFault(asked.Origin))
            return Wrong(fault);
    }
    if (r.OutputWord >= 0) {
        const char* name = args[r.OutputWord] + r.OutputSkip;
        if (name[0] == '\0')
            return Wrong("the name of the new list is empty");
        asked.ToStandardOutput = std::string_view(name) == "-";
        if (asked.ToStandardOutput && asked.Console == Options::Shows::Everything)
            asked.Console = Options::Shows::SummaryOnError;
        if (!asked.ToStandardOutput)
            asked.Output = { name, r.OutputWord, r.OutputSkip };
    }
    if (const char* broken = RuleBroken(r))
        return Wrong(broken);

    asked.FromStandardInput = std::string_view(args[r.SourceWord]) == "-";
    asked.Source = asked.FromStandardInput ? FileName { "standard input", -1 } : FileName { args[r.SourceWord], r.SourceWord };
    if (KnowsStandardStreams && (!asked.Quiet() || asked.ToStandardOutput || asked.Check)) {
        if (std::string_view which = FileStandardOutputIs(asked); !which.empty())
            return Wrong("standard output is ", which, ", which the run would write into");
    }
    if (r.LogWord >= 0) {
        // A log appended to the source or to the list would damage it.
        std::string_view name = args[r.LogWord] + r.LogSkip;
        if (name.empty())
            return Wrong("the name of the log file is empty");
        asked.Log = { name.data(), r.LogWord, r.LogSkip };
        asked.Logging = true;
        std::string_view which = name == "-"                 ? "standard output"
            : SameButCase(name, asked.Source.Text)               ? "the source"
            : SameButCase(name, asked.Output.Text)               ? "the new list"
                                                               : FileOfTheRun(asked);
        if (!which.empty())
            return Wrong("--log names ", which, ": ", name);
    }
    return r.Line;
}

} // namespace

CommandLine ReadCommandLine(int ArgCount, char** Args)
{
    CommandWords r;
    r.ArgCount = ArgCount;
    r.Args = Args;
    Options& asked = r.Line.Asked;
    if (ArgCount < 2) {
        asked.Do = Task::Example;
        return r.Line;
    }

    bool optionsEnded = false;
    for (; r.At < ArgCount && !r.Done; ++r.At) {
        std::string_view arg = Args[r.At];
        bool ok = true;
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (AnswersSlashQuestion && !optionsEnded && arg == "/?") {
                asked.Do = Task::Help;
                return r.Line;
            }
            ok = ReadOperand(r);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            ok = ReadLong(r, arg);
        } else {
            ok = ReadShort(r, arg);
        }
        if (!ok)
            return r.Line;
    }
    if (r.Done)
        return r.Line;

    return ReadTexts(r);
}
