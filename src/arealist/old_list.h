// Reading an AREAS.BBS that is about to be replaced, as tossers such as
// Squish read it: lines end at CR LF, LF or CR, a Ctrl-Z ends the list,
// ";" starts a comment anywhere on a line, and words are separated by
// spaces and tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/line_break.h"

using OldCount = std::uint64_t;

enum class OldLineKind { Blank, Comment, Origin, Area };

// One line of the old list, taken apart. The views point into the line.
struct OldLine {
    OldLineKind Kind = OldLineKind::Blank;
    char Mark = 0;         // the base mark before the path: '$' (Squish), '!' (JAM) or none
    bool Passthru = false; // a '#' before the path (IsPassthru also reads the words)
    std::string_view Path; // without its marks
    std::string_view Tag;  // empty for a line with only a path
    std::string_view Words; // the links and flags after the tag, up to a ";", trimmed
};

// Takes one line apart, its line end left off. OriginFound tells whether
// an earlier line was the origin line: the first line that is not blank or
// a comment and holds a "!" that is not its first character is the list's
// origin line, and only that one.
OldLine ParseOldLine(std::string_view Line, bool OriginFound);

// Reads the lines of one old list in their order, and knows what only the
// order tells: which line is the origin line, and which comment lines are
// the header this program writes at the top of every list.
class OldListReader {
public:
    OldLine Read(std::string_view Line);
    // True for a line of that header, at the top: Line as Read took it.
    bool IsOurHeader(const OldLine& Line, std::string_view Text);

    bool OriginFound = false;

private:
    bool AtTop = true;
    int HeaderLeft = 3;
};

// The next word of Words (spaces and tabs between words), removed from
// it; empty when there is none.
std::string_view NextWord(std::string_view& Words);

// A word that tells a tosser the area is passthru: a lone "#", or "-0".
bool IsPassthruWord(std::string_view Word);

// Whether an area is passthru: a '#' before its path, or a lone "#" or a
// "-0" among its words.
bool IsPassthru(const OldLine& Line);

// Tells each line of the old list, with its number (from 1) and the
// offset of its first byte in the list. A line longer than the room it is
// gathered in comes cut, with TooLong set.
class OldLineVisitor {
public:
    virtual void Line(std::string_view Text, OldCount Number, OldCount Offset, bool TooLong) = 0;

protected:
    ~OldLineVisitor() = default;
};

// Splits the old list, fed in blocks of any size, into lines.
struct OldLineSplitter {
    OldLineVisitor* Visitor = nullptr;
    char* Room = nullptr; // where a line is gathered
    std::size_t RoomSize = 0;

    std::size_t Used = 0;
    bool TooLong = false;
    bool Pending = false; // characters of a line without its end yet
    bool AfterCr = false;
    bool Ended = false;   // a Ctrl-Z was read
    OldCount Number = 0;
    OldCount Offset = 0;  // of the next byte fed
    OldCount LineStart = 0;
};

void FeedOldList(OldLineSplitter& s, const char* Data, std::size_t Size);
// Tells a last line that had no line end.
void FinishOldList(OldLineSplitter& s);

#if defined(QN2AREAS_SSE2)
// A quick look at an old list, a block at a time, 64 characters a step,
// for what reading its lines would find that a conversion drops: a line of
// more than two words, or one with a ";" or a "!" after its first
// character, but for comment lines. It may see such a line where reading
// the lines finds none (a ";" comment after the words, a "!" in a path
// after blanks), never the other way round: a list it finds clean has no
// links and no origin line.
struct OldListGlance {
    bool MayHoldMore = false; // a line was seen that reading would have to look at
    bool Ended = false;       // a Ctrl-Z ends the list
    // The line being looked at.
    bool AtStart = true;      // the next character is its first
    bool Began = false;       // its first character that is no blank was seen
    bool Comment = false;     // and it was a ";"
    unsigned Starts = 0;      // its words so far, up to 3
    std::uint64_t BlankBefore = 1; // the character before is blank or a line end
    std::uint64_t CrBefore = 0;    // and it is a CR
};

void GlanceAtOldList(OldListGlance& g, const char* Data, std::size_t Size);
#endif
