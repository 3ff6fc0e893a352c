// qn2areas: converts the area list of Quenmarel (QN.BBS) into AREAS.BBS.

#include "app/run.h"

#include <cstring>
#include <utility>

#include "app/console.h"
#include "app/convert.h"
#include "app/failure.h"
#include "app/options.h"
#include "app/warnings.h"

namespace {

constexpr std::string_view Title = "\r\n# Convert QN.BBS to AREAS.BBS\r\n\r\n";

// The names of each of the summary's lists that the console shows (the
// new areas, those back from a comment, those no longer listed...), at
// most; the log names all.
constexpr ListCount MostNamed = 20;

// The version, and where the build names it, the commit of its sources.
#if defined(QN2AREAS_NAMES_COMMIT)
#include "qn2areas_commit.h"
#define QN2AREAS_SHOWN_VERSION QN2AREAS_VERSION QN2AREAS_COMMIT
#else
#define QN2AREAS_SHOWN_VERSION QN2AREAS_VERSION
#endif

constexpr std::string_view Synopsis = "Usage: qn2areas [OPTION]... SOURCE\r\n";

// The help fits a 25-line screen, with the prompt: every option on a
// line, one nightly line, the exit statuses. The manual and the guide
// have the rest. A DOS command line can't quote: an option's text is one
// word there.
constexpr std::string_view Help =
    "Writes the areas of SOURCE (QN.BBS; \"-\" reads standard input) to AREAS.BBS.\r\n"
    "  -o, --output FILE   write FILE, not AREAS.BBS (\"-\": to the screen, no file)\r\n";
constexpr std::string_view OriginHelp = !ShellQuotes
    ? "      --origin=TEXT   write TEXT (\"MyBBS!Sysop\", no spaces) first: origin line\r\n"
    : "      --origin TEXT   write TEXT (\"My BBS ! Sysop\") first, as the origin line\r\n";
constexpr std::string_view HelpOptions =
    "      --keep-links    keep the old list's links, notes, comments and order\r\n"
    "      --backup        keep the old list as AREAS.BAK\r\n"
    "      --check         tell what a run would change, writing nothing (exit 3)\r\n"
    "      --keep TAG      with --keep-links, keep old areas of TAG the source lacks\r\n"
    "      --exclude TAG   leave out the areas of TAG (\"*\" and \"?\" match): NETMAIL\r\n"
    "      --map-path FROM=TO  paths that start with FROM start with TO instead\r\n"
    "      --keep-paths    with --keep-links, kept areas keep their old paths\r\n"
    "      --source-order  with --keep-links, the source's order, not the old list's\r\n"
    "      --keep-case     keep the letter case of paths (tags are upper-cased)\r\n"
    "      --lf, --crlf    end the lines in LF (Squish on Linux), or in CR LF\r\n"
    "      --drop-links    replace a list that has links, without keeping them\r\n"
    "      --reader NAME   warn only of golded, msged, squish or squish-dos\r\n"
    "  -f, --force         convert a source that was refused; it never drops links\r\n"
    "  -q, --quiet         show only what to act on, warnings and failures\r\n"
    "      --log FILE      add a dated line for each message to FILE\r\n";
// The usage shows the program by the name it is run by there: with its
// ".exe" where tools answer "/?", whose users read the guide as a file.
constexpr std::string_view HelpAlias = AnswersSlashQuestion
    ? "  -h, --help, /?      this text;  -V, --version  the version;  more: GUIDE.TXT\r\n"
    : "  -h, --help          this text;  -V, --version  the version; man qn2areas\r\n";
constexpr std::string_view Nightly = AnswersSlashQuestion
    ? "Every night, from a batch file (NIGHTLY.BAT):\r\n"
      "  QN2AREAS -q --keep-links --backup --log=QN2AREAS.LOG C:\\QN\\QN.BBS\r\n"
    : "Every night, from cron:\r\n"
      "  30 2 * * * cd /bbs/fido && qn2areas -q --keep-links --backup /bbs/qn/QN.BBS\r\n";
constexpr std::string_view ExitHelp =
    "Exit status: 0 done; 1 failed, the old list kept; 2 wrong command line;\r\n"
    "3 --check: a run would change the list; 4 replaced, then output failed.\r\n";
constexpr std::string_view Example = AnswersSlashQuestion ? "Example:\r\n qn2areas.exe <qn.bbs> \r\n"
                                                          : "Example:\r\n qn2areas <qn.bbs> \r\n";

// Writes each text to standard output until one fails.
bool Show(RunFailure& Failure, std::initializer_list<std::string_view> Texts)
{
    for (std::string_view text : Texts) {
        if (Failed(Failure, StdoutName, WriteOutput(text)))
            return false;
    }
    return true;
}

// The close of standard output, and the report of the run's failure;
// returns the exit status. A quiet run that wrote nothing there does not
// mind what became of it.
// Replaced names the list where it was put in place before the failure,
// which is then told as such, with a status of its own.
int EndRun(RunFailure& Failure, bool UsedStdout = true, const char* Replaced = nullptr)
{
    if (UsedStdout)
        Failed(Failure, StdoutName, CloseOutputStream());
    if (!Failure.Set())
        return 0;
    // Where standard error itself failed, there is nowhere left to say so;
    // the exit status still tells.
    const RunFailure& f = Failure;
    auto tell = [](std::initializer_list<std::string_view> Pieces) {
        LogLine('!', Pieces);
        WriteMessage(Pieces);
    };
    if (f.Refusal[0] != '\0')
        tell({ f.Refusal });
    else
        tell({ "cannot ", f.Status.What, " ", f.Name, ": ", f.Status.Reason, Replaced != nullptr ? "; " : "",
            Replaced != nullptr ? Replaced : "", Replaced != nullptr ? " was replaced before" : "" });
    return StatusOf(Replaced != nullptr ? ExitStatus::ReplacedThenFailed : ExitStatus::Failed);
}

// A line of the summary: shown, unless the run is quiet, and logged.
bool Summary(const Options& Asked, RunFailure& Failure, std::initializer_list<std::string_view> Pieces)
{
    LogLine('+', Pieces);
    if (Asked.Console == Options::Shows::SummaryOnError) {
        for (std::string_view piece : Pieces) {
            if (Failed(Failure, StderrName, WriteText(Stream::Error, piece)))
                return false;
        }
        return !Failed(Failure, StderrName, WriteText(Stream::Error, "\r\n"));
    }
    return Asked.Quiet() || (Show(Failure, Pieces) && Show(Failure, { "\r\n" }));
}

// What the sysop must act on, named one by one: under a heading in the
// summary, or, in a quiet run, each in a line of its own on standard
// error, so that cron mails it; in the log, a line each either way. The log marks each "*", as FidoNet logs
// mark an event that matters.
bool ActOn(const Options& Asked, RunFailure& Failure, Held Kind, ListCount Count)
{
    if (Count == 0)
        return true;
    auto [Heading, Each] = WordsOf(Kind);
    // The console names the first MostNamed, the log every one held.
    auto console = [&](std::initializer_list<std::string_view> Pieces) {
        return Asked.Quiet() ? !Failed(Failure, StderrName, WriteMessage(Pieces))
                         : Show(Failure, Pieces) && Show(Failure, { "\r\n" });
    };
    // The log has the same lines with -q and without: one a name.
    std::string_view indent = Asked.Quiet() ? Each : "  ";
    if (!Asked.Quiet() && !console({ Heading }))
        return false;
    std::size_t cursor = 0;
    ListCount held = 0;
    for (std::string_view line = NextHeld(Kind, cursor); !line.empty(); line = NextHeld(Kind, cursor)) {
        LogLine('*', { Each, line });
        if (held++ < MostNamed && !console({ indent, line }))
            return false;
    }
    // "and N more" counts every name not named, also one that found no
    // room to wait in; the log has those already, written as each was
    // found, but for any it could not be told of.
    char more[32], unheld[32];
    ListCount shown = held < MostNamed ? held : MostNamed, early = LoggedEarly(Kind);
    if (Count > held + early)
        LogLine('*', { Each, "and ", Grouped(Count - held - early, unheld), " more" });
    return Count <= shown || console({ indent, "and ", Grouped(Count - shown, more), " more" });
}

// "Kept the links of 12 areas; 3 areas are new; 2 kept as comments, 1
// dropped.", then what the sysop must act on.
bool ShowKeptLinks(const Options& Asked, const KeptLinks& k, RunFailure& Failure)
{
    if (!k.HadOldList)
        return true; // no old list: nothing was kept, nothing to tell
    char kept[32], fresh[32], back[32], comments[32], dropped[32];
    if (!Summary(Asked, Failure, { "Kept the links of ", Grouped(k.WithLinks, kept), k.WithLinks == 1 ? " area; " : " areas; ",
                                 Grouped(k.New, fresh), k.New == 1 ? " area is new; " : " areas are new; ",
                                 k.CameBack == 0 ? "" : Grouped(k.CameBack, back), k.CameBack == 0 ? "" : " came back; ",
                                 Grouped(k.AsComments, comments), k.AsComments == 1 ? " kept as a comment, " : " kept as comments, ",
                                 Grouped(k.Dropped, dropped), " dropped." }))
        return false;
    // The old list's order is kept; where the source's differs, once.
    char moved[32];
    if (KeepsOldOrder && k.OutOfOrder != 0
        && !Summary(Asked, Failure, { "The areas stay in the old list's order, which the source's differs from at ",
                                    Grouped(k.OutOfOrder, moved), k.OutOfOrder == 1 ? " place" : " places",
                                    " (--source-order takes the source's)" }))
        return false;
    if (KeepsOldOrder && k.OrderLost
        && !Summary(Asked, Failure, { "The list is too large to hold in the old list's order: its areas take the source's" }))
        return false;
    // Long lines the old list held already are told here only, so that a
    // nightly run does not warn of the same lines every night.
    const LongLines& l = k.LongAsBefore;
    char n[32], length[32];
    if (l.Count != 0
        && !Summary(Asked, Failure, { Grouped(l.Count, n), l.Count == 1 ? " line is" : " lines are",
                                    " longer than GoldED+ reads whole (254 characters), as in the old list; the first area ",
                                    std::string_view(l.Tag, l.TagSize), "'s (", Grouped(l.Length, length), ")" }))
        return false;
    struct Act {
        Held Kind;
        ListCount KeptLinks::*Count;
    };
    static constexpr Act Acts[] = { { Held::NewArea, &KeptLinks::New }, { Held::CameBack, &KeptLinks::CameBack },
        { Held::KeptAsComment, &KeptLinks::AsComments }, { Held::Dropped, &KeptLinks::Dropped },
        { Held::PathChanged, &KeptLinks::PathsChanged }, { Held::BaseChanged, &KeptLinks::BasesChanged } };
    for (const Act& a : Acts) {
        if (!ActOn(Asked, Failure, a.Kind, k.*a.Count))
            return false;
    }
    return true;
}

// The list as the log names it: by its full path, so that a run started
// in the wrong folder shows where its list went.
char ListPathRoom[MostNameLength + 8];
std::string_view ListPath = TargetName;

void FindListPath(const Options& Asked)
{
    std::size_t n = FullNameOf(Asked.Output, ListPathRoom, sizeof ListPathRoom);
    ListPath = n != 0 ? std::string_view { ListPathRoom, n } : std::string_view { Asked.Output.Text };
}

// A run's first line in the log, as FidoNet tools begin theirs: the
// version, the lists, and the options that change what is written.
void LogBegin(const Options& Asked)
{
    static char line[2 * MostNameLength + 512];
    std::size_t used = 0;
    auto add = [&used](std::string_view Text) {
        std::size_t n = Text.size() < sizeof line - used ? Text.size() : sizeof line - used;
        std::memcpy(line + used, Text.data(), n);
        used += n;
    };
    add("Begin, qn2areas " QN2AREAS_SHOWN_VERSION ": ");
    add(Asked.Source.Text);
    add(" to ");
    add(Asked.ToStandardOutput ? StdoutName : ListPath);
    static constexpr std::pair<bool Options::*, std::string_view> Flags[] = { { &Options::KeepLinks, " --keep-links" },
        { &Options::DropLinks, " --drop-links" }, { &Options::Backup, " --backup" }, { &Options::KeepCase, " --keep-case" },
        { &Options::KeepPaths, " --keep-paths" }, { &Options::SourceOrder, " --source-order" }, { &Options::Lf, " --lf" }, { &Options::Crlf, " --crlf" },
        { &Options::Force, " --force" }, { &Options::Check, " --check" } };
    for (const auto& [on, name] : Flags) {
        if (Asked.*on)
            add(name);
    }
    if (!Asked.Origin.empty())
        add(" --origin");
    for (std::size_t i = 0; i < Asked.MapCount; ++i) {
        add(" --map-path ");
        add(Asked.Maps[i].From);
        add("=");
        add(Asked.Maps[i].To);
    }
    for (std::size_t i = 0; i < Asked.ExcludedCount; ++i) {
        add(" --exclude ");
        add(Asked.Excluded[i]);
    }
    for (std::size_t i = 0; i < Asked.KeptTagCount; ++i) {
        add(" --keep ");
        add(Asked.KeptTags[i]);
    }
    for (int r = 0; r < ReaderCount && Asked.ReadersNamed; ++r) {
        if ((Asked.Readers & ReaderBit(ReaderNumber(r))) != 0) {
            add(" --reader ");
            add(ReaderOptionNames[r]);
        }
    }
    LogLine('+', { { line, used } }, false);
}

// What the log's lines say the run was, if anything but a run.
std::string_view KindOf(const Options& Asked)
{
    return Asked.Check ? "check: " : Asked.ToStandardOutput ? "preview: " : "";
}

// A run's last line in the log: what became of the list.
void LogEnd(const Options& Asked, const RunFailure& Failure, const Converted& Done, int Status)
{
    char n[32];
    std::string_view kind = KindOf(Asked);
    if (Failure.Set() && !Done.Replaced)
        LogLine('+', { "End, ", kind, Failure.Refusal[0] != '\0' ? "refused: " : "failed: ", ListPath }, false);
    else if (Asked.Check)
        LogLine('+', { "End, check: ", Status == 0 ? "" : "a run would change ", ListPath,
                       Status == 0 ? " is as a run would write it" : "" }, false);
    else if (Done.Unchanged)
        LogLine('+', { "End, ", ListPath, " unchanged" }, false);
    else
        LogLine('+', { "End, ", kind, Grouped(Done.Areas, n), Done.Areas == 1 ? " area written to " : " areas written to ",
                       Asked.ToStandardOutput ? StdoutName : ListPath, Failure.Set() ? "; then standard output failed" : "" },
            false);
}

// A check's answer, shown with -q too: in the summary, or on its own.
bool CheckSays(const Options& Asked, RunFailure& Failure, std::initializer_list<std::string_view> Pieces)
{
    return Summary(Asked, Failure, Pieces) && (!Asked.Quiet() || (Show(Failure, Pieces) && Show(Failure, { "\r\n" })));
}

std::string_view LineEndName(std::string_view End)
{
    return End == "\r\n" ? "CR LF" : End == "\n" ? "LF" : End == "\r" ? "CR" : End.empty() ? "no line end" : "Ctrl-Z";
}

std::string_view WithoutTrailingBlanks(std::string_view Text)
{
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
        Text.remove_suffix(1);
    return Text;
}

// Each line a run would change, so that the mail of a nightly check has
// something to act on, even where only the line ends or the blanks would
// change; past the first ListDifferences::MostNamed, how many more.
bool TellDifference(const Options& Asked, const ListDifference& d, RunFailure& Failure)
{
    char n[24], before[24];
    std::string_view list = Asked.Output.Text, line = Decimal(d.Line, n);
    if (d.OldEnded)
        return CheckSays(Asked, Failure, { "Check: a run would add \"", d.New, "\" to ", list,
                                           d.Line == 1 ? " at its start" : " after its line ",
                                           d.Line == 1 ? "" : Decimal(d.Line - 1, before) });
    if (d.NewEnded)
        return CheckSays(Asked, Failure, { "Check: a run would drop line ", line, " of ", list, ": \"", d.Old, "\"" });
    if (d.Old == d.New)
        return CheckSays(Asked, Failure, { "Check: line ", line, " of ", list, " ends in ", LineEndName(d.OldEnd),
                                           ", where a run ends it in ", LineEndName(d.NewEnd) });
    if (WithoutTrailingBlanks(d.Old) == WithoutTrailingBlanks(d.New))
        return CheckSays(Asked, Failure, { "Check: line ", line, " of ", list,
                                           " differs from a run's only in its blanks at the end" });
    return CheckSays(Asked, Failure, { "Check: line ", line, " of ", list, " is \"", d.Old, "\", where a run writes \"",
                                       d.New, "\"" });
}

bool TellDifferences(const Options& Asked, const ListDifferences& d, RunFailure& Failure)
{
    for (std::size_t i = 0; i < d.Named; ++i) {
        if (!TellDifference(Asked, d.Each[i], Failure))
            return false;
    }
    char n[32];
    ListCount more = d.Count - d.Named;
    return more == 0
        || CheckSays(Asked, Failure, { "Check: and ", Grouped(more, n), more == 1 ? " more line" : " more lines", " of ",
                                     Asked.Output.Text, " would change" });
}

// The conversion, between the title and "Done!"; a check tells, in place
// of "Done!", whether a run would change the list, and returns
// ExitStatus::WouldChange where it would.
int Convert(const Options& Asked, RunFailure& Failure, Converted& done)
{
    // Written at once, so that a console that can't be written to is found
    // before AREAS.BBS is touched.
    if (!Asked.Quiet() && !Show(Failure, { Title }))
        return 0;
    done = ConvertAreaList(Asked, Failure);
    if (Failure.Set())
        return 0;
    if (done.Areas == 0 && !WarnNoAreas(Asked, Failure))
        return 0;
    if (Asked.KeepLinks && !ShowKeptLinks(Asked, done.Kept, Failure))
        return 0;
    if (Asked.Check) {
        // Nothing was written: the list is as a run would leave it, or not.
        bool same = done.Unchanged;
        if (DifferencesNamed && done.Differences.Count != 0 && !TellDifferences(Asked, done.Differences, Failure))
            return 0;
        if (!CheckSays(Asked, Failure, { "Check: ", Asked.Output.Text,
                same ? " is as a run would write it" : " would be changed by a run", "; nothing was written" }))
            return 0;
        return StatusOf(same ? ExitStatus::Done : ExitStatus::WouldChange);
    }
    if (done.Unchanged && !Summary(Asked, Failure, { Asked.Output.Text, " is unchanged" }))
        return 0;
    // A preview's standard error holds its summary, but no "Done!".
    if (Asked.Console == Options::Shows::SummaryOnError)
        LogLine('+', { "Done!" });
    else
        Summary(Asked, Failure, { "Done!" });
    return 0;
}

} // namespace

// A wrong command line that names a log goes to that log too, so that a
// DOS batch job, whose standard error can't be redirected, leaves a word
// of it; but only to a log this program wrote before, which nothing else
// can be, and never to a file it would make.
void LogWrongCommandLine(int ArgCount, char** Args, const CommandLine& Line)
{
    FileName log;
    for (int i = 1; i < ArgCount && std::string_view(Args[i]) != "--"; ++i) {
        std::string_view word = Args[i];
        if (word == "--log" && i + 1 < ArgCount)
            log = { Args[i + 1], i + 1, 0 };
        else if (word.substr(0, 6) == "--log=")
            log = { Args[i] + 6, i, 6 };
    }
    if (log.Word < 0 || log.Text[0] == '\0')
        return;
    // Only a regular file is opened: a FIFO or a stream would keep the run
    // waiting.
    NewList look;
    ListState state;
    bool regular = !LookUpNewList(look, log, state).Failed() && state.Exists && !state.NotRegular && !state.Directory;
    DiscardNewList(look);
    InFile file;
    if (!regular || OpenSource(file, log).Failed())
        return;
    char start[LogLineStart];
    IoRead read = ReadSource(file, start, sizeof start);
    bool ours = !read.Status.Failed() && IsLogLineStart({ start, read.Got });
    CloseSource(file);
    if (!ours)
        return;
    StartLog(log);
    LogLine('!', { Line.Error[0], Line.Error[1], Line.Error[2], Line.Error[3], Line.Error[4] });
    EndLog();
}

int RunQn2areas(int ArgCount, char** Args)
{
    CommandLine line = ReadCommandLine(ArgCount, Args);
    if (line.Wrong) {
        // A command line that can't be run: nothing is opened or created.
        // Where standard error fails, the exit status still tells.
        WriteMessage({ line.Error[0], line.Error[1], line.Error[2], line.Error[3], line.Error[4] },
            { Synopsis, "Try \"qn2areas --help\" for more.\r\n" });
        LogWrongCommandLine(ArgCount, Args, line);
        return StatusOf(ExitStatus::WrongCommandLine);
    }

    RunFailure failure;
    const Options& asked = line.Asked;
    switch (asked.Do) {
    case Task::Example:
        Show(failure, { Title, Example });
        break;
    case Task::Help:
        Show(failure, { Synopsis, Help, OriginHelp, HelpOptions, HelpAlias, Nightly, ExitHelp });
        break;
    case Task::Version:
        Show(failure, { "qn2areas " QN2AREAS_SHOWN_VERSION "\r\n" });
        break;
    case Task::Convert: {
        FindListPath(asked);
        if (asked.Logging) {
            StartLog(asked.Log, KindOf(asked));
            LogBegin(asked);
        }
        PrepareLastWords(asked.Output.Text, ListPath, KindOf(asked));
        Converted done;
        int told = Convert(asked, failure, done);
        int status = EndRun(failure, !asked.Quiet() || asked.ToStandardOutput, done.Replaced ? asked.Output.Text : nullptr);
        status = status != 0 ? status : told;
        LogEnd(asked, failure, done, status);
        EndLog();
        return status;
    }
    }
    return EndRun(failure);
}
