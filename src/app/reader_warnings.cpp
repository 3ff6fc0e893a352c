/*
 * Turns what the reader check finds in the new list into warnings, and keeps their number bounded.
 * StartReaderCheck ties Words to the run's options and failure, then hands it to the check as the
 * one to tell; each misreading arrives at Misread, which asks Shown whether its line is still to
 * be named. FinishReaderCheck ends the check first and only then lets Finish write the totals.
 * Check and Words are single objects shared by these calls, so one list is checked at a time, from
 * start to finish.
 */
#include "app/reader_warnings.h"

#include <cstring>

#include "app/warnings.h"

namespace {

// Squish on Linux and the other POSIX systems runs in binary mode, and
// reads the CR of CR LF as a word of the line (SquishHereKeepsCr).

int CountOf(ReaderSet Who)
{
    int n = 0;
    for (int r = 0; r < ReaderCount; ++r)
        n += (Who & ReaderBit(ReaderNumber(r))) != 0 ? 1 : 0;
    return n;
}

// The article is part of the name, as the warning goes on with " base". A *.MSG base leaves the
// switch for the last return, so every path returns a text.
std::string_view BaseName(BaseKind Base)
{
    switch (Base) {
    case BaseKind::Squish:
        return "a Squish";
    case BaseKind::Jam:
        return "a JAM";
    case BaseKind::Hudson:
        return "a Hudson";
    case BaseKind::Msg:
        break;
    }
    return "a *.MSG";
}

// The readers as they are named: Squish on both systems once, where both
// read alike.
ReaderSet AsNamed(ReaderSet Who)
{
    // Dropping one of the two bits makes the pair count as one name, so that commas, "and" and the
    // verb come out right. Squish on DOS alone keeps its bit and its own name.
    return (Who & SquishEither) == SquishEither ? Who & ~ReaderBit(AreaReader::SquishDos) : Who;
}

// The longest line the readers read whole, the shortest of them.
std::size_t ReadWhole(ReaderSet Who)
{
    // The order of the tests decides: a set with both GoldED+ and msged gets GoldedPiece, whatever
    // else is in it.
    if ((Who & ReaderBit(AreaReader::Golded)) != 0)
        return GoldedPiece;
    if ((Who & ReaderBit(AreaReader::Msged)) != 0)
        return MsgedPiece;
    return SquishRead - 1;
}

// Both last as long as the program, so the pointer StartReaderCheck returns stays valid after it.
ReaderCheck Check;
ReaderWarnings Words;

} // namespace

ReaderCheck* StartReaderCheck(const Options& Asked, bool OriginFirst, RunFailure& Failure)
{
    // Words keeps pointers to both, and Misread and Finish follow them: Asked and Failure must
    // outlive the check, and this comes before anything can be told.
    Words.Start(Asked, Failure);
    StartCheck(Check, Asked.Readers, OriginFirst, Words);
    return &Check;
}

bool FinishReaderCheck(ReaderCheck& Checked, bool CrLf)
{
    // Ending the check can still report the last line, which has to be counted before Finish tells
    // how many lines were not shown. If it fails, Finish is not called.
    return EndCheck(Checked) && Words.Finish(Checked.Notes, CrLf);
}

// The result points into Room, so the caller keeps Room for as long as it uses the names. Text
// that does not fit is cut, never written past the end.
std::string_view ReaderNamesOf(ReaderSet Who, char (&Room)[64])
{
    Who = AsNamed(Who);
    int left = CountOf(Who);
    std::size_t used = 0;
    auto add = [&](std::string_view Text) {
        std::size_t n = Text.size() < sizeof Room - used ? Text.size() : sizeof Room - used;
        std::memcpy(Room + used, Text.data(), n);
        used += n;
    };
    for (int r = 0; r < ReaderCount; ++r) {
        if ((Who & ReaderBit(ReaderNumber(r))) == 0)
            continue;
        add(ReaderNames[r]);
        --left;
        // After the decrement, left is the names still to come: with three readers it is 2, 1 and
        // 0, which gives ", ", " and " and nothing.
        add(left == 0 ? "" : left == 1 ? " and " : ", ");
    }
    return { Room, used };
}

bool ReaderWarnings::Shown(std::uint64_t Line)
{
    // A line that several readers misread in different ways counts once.
    Lines += Line != LastLine ? 1 : 0;
    // Only the line before is remembered, so the misreadings of one line must come together; a
    // line told again after another would count twice. It is set for lines past the limit too, to
    // keep their count right.
    LastLine = Line;
    return Lines <= MostShown;
}

// True also when the line is only counted, so the check goes on; false comes from a warning that
// could not be written.
bool ReaderWarnings::Misread(std::uint64_t Line, ReaderSet Who, const MeantLine& Meant, const Misreading& How,
    std::size_t Length)
{
    if (!Shown(Line))
        return true;
    // The views passed to WriteWarning point into these, so they stay in scope for the whole
    // switch.
    char names[64], n[24], length[32], limit[32];
    std::string_view who = ReaderNamesOf(Who, names);
    bool one = CountOf(AsNamed(Who)) == 1;
    auto verb = [one](std::string_view One, std::string_view Many) { return one ? One : Many; };
    std::string_view list = NewListName(*Asked), line = Decimal(Line, n);
    std::string_view tag = Meant.Area.Tag;
    bool semicolon = Meant.Area.Path.find(';') != std::string_view::npos || tag.find(';') != std::string_view::npos;
    switch (How.What) {
    case Misreading::Lost:
        return WriteWarning(*Failure, { list, ": line ", line, ": area ", tag, " is lost to ", who,
                                       semicolon ? verb(", which cuts", ", which cut") : "",
                                       semicolon ? " the line at the \";\" in its path or tag" : "" });
    case Misreading::TakenForOrigin:
        return WriteWarning(*Failure, { list, ": line ", line, ": area ", tag, " is lost to ", who,
                                       verb(", which takes", ", which take"), " its line for the origin line",
                                       Asked->Origin.empty() ? "; --origin gives the list an origin line of its own"
                                                          : "; a \"!\" in the first area's line does that" });
    case Misreading::TagRead:
        // One character more than the tag, with a CR last, is taken as the line end's doing, and
        // gets advice on --lf instead of a CR printed in the message.
        if (How.Read.size() == tag.size() + 1 && How.Read.back() == '\r')
            return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"),
                                           " the CR of CR LF as part of the tag of area ", tag,
                                           "; --lf ends the lines in LF alone" });
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"), " area ", tag,
                                       " as ", How.Read });
    case Misreading::PathRead:
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"), " the path of area ",
                                       tag, " as ", How.Read });
    case Misreading::BaseRead:
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"), " area ", tag, " as ",
                                       BaseName(How.Base), " base" });
    case Misreading::PassthruRead:
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"),
                                       Meant.Area.Passthru ? " passthru area " : " area ", tag,
                                       Meant.Area.Passthru ? " as a base" : " as passthru" });
    case Misreading::TaglessRead:
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" lists", " list"), " path ",
                                       Meant.Area.Path, " as an area with an empty tag",
                                       (Who & ReaderBit(AreaReader::Squish)) != 0 ? " (Squish on Linux: a CR, left of CR LF)" : "" });
    case Misreading::PieceRead:
        // Where Who holds several readers, the limit told is the smallest among them. A comment
        // line has no tag to name, so that piece is empty.
        return WriteWarning(*Failure, { list, ": line ", line, ": ", who, verb(" reads", " read"), " the end of ",
                                       Meant.Is == MeantLine::AreaLine ? "the line of area " : "a comment line",
                                       Meant.Is == MeantLine::AreaLine ? tag : "",
                                       How.Read.empty() ? " as an area with an empty tag" : " as an area, ",
                                       How.Read.empty() ? "" : How.Read,
                                       ": the line has ", Grouped(Length, length), " characters, more than ",
                                       Grouped(ReadWhole(Who), limit), verb(" it reads whole", " they read whole") });
    case Misreading::None:
        break;
    }
    return true;
}

bool ReaderWarnings::Finish(const ReaderNotes& Notes, bool CrLf)
{
    std::string_view list = NewListName(*Asked);
    char n[32], names[64];
    // With 23 misread lines, 20 were named and this tells of 3 more. As in the tests below, a
    // failed write ends the totals at once.
    if (Lines > MostShown
        && !WriteWarning(*Failure, { list, ": ", Grouped(Lines - MostShown, n), " more lines that readers misread" }))
        return false;
    if (Notes.JamLinked != 0
        && !WriteWarning(*Failure, { list, ": Squish has no JAM: it reads the ", Grouped(Notes.JamLinked, n),
                                    Notes.JamLinked == 1 ? " JAM area" : " JAM areas", " with links (",
                                    std::string_view(Notes.JamTag, Notes.JamTagSize),
                                    Notes.JamLinked == 1 ? ")" : " first)",
                                    " as *.MSG folders whose names start with \"!\", and a toss into one fails" }))
        return false;
    // GoldED+ is masked out even where it was asked for: this warning names only msged and Squish.
    ReaderSet pWho = Asked->Readers & (SquishEither | ReaderBit(AreaReader::Msged));
    constexpr std::string_view AtPathP = " as *.MSG areas at the path P or PASSTHRU; \"#\" before a path marks a "
                                         "passthru area for every reader";
    if (Notes.PassthruWords != 0
        && !WriteWarning(*Failure, { list, ": ", ReaderNamesOf(pWho, names), CountOf(pWho) == 1 ? " reads" : " read",
                                    " the ", Grouped(Notes.PassthruWords, n),
                                    Notes.PassthruWords == 1 ? " \"P TAG\" line (" : " \"P TAG\" lines (",
                                    std::string_view(Notes.PassthruTag, Notes.PassthruTagSize),
                                    Notes.PassthruWords == 1 ? ")" : " first)",
                                    AtPathP }))
        return false;
    // The count alone is not enough: the advice to use --lf fits only a list written with CR LF,
    // where Squish keeps the CR.
    if (SquishHereKeepsCr && CrLf && Notes.Junk != 0
        && !WriteWarning(*Failure, { list, ": Squish logs \"Junk in area definition\" for the CR of CR LF on ",
                                    Grouped(Notes.Junk, n), Notes.Junk == 1 ? " line" : " lines",
                                    ", on every run; --lf ends the lines in LF alone" }))
        return false;
    return true;
}
