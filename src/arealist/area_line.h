// One source line of the area list turned into one AREAS.BBS area line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/text.h"

// Only the first 128 characters of a source line are converted.
constexpr std::size_t LineCapacity = 128;
using SourceLine = Text<LineCapacity>;

// The longest area line: the "!" or "$" mark, a path and a tag cut from
// one source line, their two trailing spaces, and CR LF.
constexpr std::size_t MaxAreaLine = 1 + LineCapacity + 2 + 2;

// One bit for each of the 128 characters of a line: bit i is set when
// character i is of the kind the mask is for. Taking a line apart then
// costs a few bit operations per field instead of a branch per character.
struct LineMask {
    std::uint64_t Lo = 0, Hi = 0;
};

// A source line ready to be taken apart: upper-cased, its tabs turned into
// spaces, and with masks of where its spaces, its "%" and "@", and the
// letters J and S that may start a "JAM" or a "SQUISH" stand. Mask bits at
// or past Line.Length mean nothing.
struct NormalLine {
    SourceLine Line;
    LineMask Space, Ignored, Marks;
};

// Where the fields of a normalised line stand, as positions in its Line.
struct AreaFields {
    std::size_t PathStart = 0, PathEnd = 0;
    std::size_t TagStart = 0, TagEnd = 0; // equal when the line has no tag
    std::size_t End = 0;  // where ignored text starts, or the line's end
    char Prefix = ' ';    // '!' for a JAM base, '$' for a Squish base
    bool IsArea = false;  // false: nothing but blanks, and nothing is written
};

// Finds the fields, and the base type the rest gives: "JAM" anywhere in
// it marks a JAM base, and otherwise "SQUISH" a Squish base.
AreaFields FindAreaFields(const NormalLine& n);


// Normalises n.Line where it stands and fills in the masks: the way for a
// line gathered piece by piece.
void NormaliseLine(NormalLine& n);

// The fast way, for a line that starts at p with at least LineCapacity
// bytes readable there: copies the line into n.Line, normalised, and fills
// in the masks, in one pass that also finds where the line ends. Returns
// the number of characters before the first CR, LF or Ctrl-Z, or
// LineCapacity when the first LineCapacity characters hold none. Sets
// n.Line.Length to the smaller of the two.
std::size_t ScanLine(const char* p, NormalLine& n);

// ScanLine with sixteen characters a step (SSE2, or the plain loops), as
// on processors without AVX2; for the tests, which compare the two.
std::size_t ScanLineSse2(const char* p, NormalLine& n);

// Writes the area line for a normalised line, CR LF included, to out (room
// for MaxAreaLine bytes) and returns its length; returns 0 when the line
// holds no area and is skipped. KeepCase, when given, is the line as the
// source gave it: the path is then written in its letter case.
std::size_t WriteAreaLine(const NormalLine& n, const AreaFields& f, char* out, const char* KeepCase);
std::size_t WriteAreaLine(const NormalLine& n, char* out);

// Both at once, in one call, as the conversion takes each line: finds the
// fields into Fields and writes the area line.
std::size_t FindAndWriteAreaLine(const NormalLine& n, AreaFields& Fields, char* out, const char* KeepCase);

// Both steps at once, for a line on its own.
std::size_t ConvertSourceLine(const SourceLine& Line, char* out);
