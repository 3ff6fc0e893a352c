// Reading an AREAS.BBS that is about to be replaced, as tossers such as
// Squish read it: lines end at CR LF, LF or CR, a Ctrl-Z ends the list,
// ";" starts a comment anywhere on a line, and words are separated by
// spaces and tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arealist/line_break.h"

// The longest line read and written, on every system: Squish reads a line
// into 4,095 bytes with fgets, so that a line of 4,093 characters and its
// CR LF is the longest it reads whole. A longer old line comes cut.
constexpr std::size_t OldLineCapacity = 4093;

// An area the source no longer lists is kept with what the sysop added
// to it as a comment of this mark and then its old line, which every
// reader skips, until a later source lists its tag again.
constexpr std::string_view DroppedAreaMark = ";dropped by qn2areas: ";

enum class OldLineKind { Blank, Comment, Origin, Area };

// One line of the old list, taken apart. The views point into the line.
struct OldLine {
    OldLineKind Kind = OldLineKind::Blank;
    char Mark = 0;         // the base mark before the path: '$' (Squish), '!' (JAM) or none
    bool Passthru = false; // a '#' before the path (IsPassthru also reads the words)
    std::string_view Path; // without its marks
    std::string_view Tag;  // empty for a line with only a path
    std::string_view Words; // the links and flags after the tag, up to a ";", trimmed
    std::string_view Note;  // from that ";" to the line's end: a note of the sysop's
};

// Takes one line apart, its line end left off. OriginFound tells whether
// an earlier line was the origin line, or an area: the first line that is
// not blank or a comment is the list's origin line where it holds a "!"
// that is not its first character, and no later line is.
OldLine ParseOldLine(std::string_view Line, bool OriginFound);

// Reads the lines of one old list in their order, and knows what only the
// order tells: which line is the origin line, and which comment lines are
// the header this program writes at the top of every list.
class OldLineParser {
public:
    OldLine Read(std::string_view Line);
    // Whether a line, as Read took it, is one of that header, at the top:
    // only its three lines in their order are, so that the sysop's own ";"
    // lines stay. Its first line, a lone ";", is one only if the title
    // follows: Maybe, until the next line tells (then TitleFollowed).
    enum class Header { No, Yes, Maybe };
    Header IsOurHeader(const OldLine& Line, std::string_view Text);
    bool TitleFollowed = false; // the last Maybe was the header's

    bool OriginFound = false;

private:
    bool AtTop = true;
    int HeaderAt = 0; // the header's lines seen in their order; 3 once done
};

// The next word of Words (spaces and tabs between words), removed from
// it; empty when there is none.
std::string_view NextWord(std::string_view& Words);

// A word that tells a tosser the area is passthru: a lone "#", or "-0".
bool IsPassthruWord(std::string_view Word);

// Whether an area is passthru: a '#' before its path, a first word "P" or
// "PASSTHRU" (in any case) before its tag, or a lone "#" or a "-0" among
// its words.
bool IsPassthru(const OldLine& Line);

// Whether a comment line is one this program writes for an area whose path
// starts with ";" (";PATH TAG "), which every reader skips: a run whose
// source lists that area writes it anew, so it is not kept as the sysop's.
bool IsCommentedAreaLine(std::string_view Line);
