// One source line of the area list turned into one AREAS.BBS area line.
#pragma once

#include <cstddef>

#include "text/text.h"

// Only the first 128 characters of a source line are converted.
constexpr std::size_t LineCapacity = 128;
using SourceLine = Text<LineCapacity>;

// The longest area line: the "!" mark, a path and a tag cut from one
// source line, their two trailing spaces, and CR LF.
constexpr std::size_t MaxAreaLine = 1 + LineCapacity + 2 + 2;

// Writes the area line for Line, CR LF included, to out (room for
// MaxAreaLine bytes) and returns its length; returns 0 when the line
// holds no area and is skipped.
std::size_t ConvertSourceLine(SourceLine Line, char* out);
