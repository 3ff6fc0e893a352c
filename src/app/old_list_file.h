// Reading the list that a conversion replaces.
#pragma once

#include "app/failure.h"
#include "arealist/old_list.h"
#include "platform/platform.h"

// The longest old line read whole; a longer one comes cut.
#if defined(QN2AREAS_DOS)
constexpr std::size_t OldLineCapacity = 512;
#else
constexpr std::size_t OldLineCapacity = 4096;
#endif

// Tells every line of the list that List replaces to Visitor, up to the
// first Limit bytes; false, with the failure kept, when it can't be read.
// Name is what messages call it.
bool ReadReplacedList(const NewList& List, const char* Name, OldLineVisitor& Visitor, RunFailure& Failure,
    OldCount Limit = ~OldCount { 0 });

// The same for a list open already, read from its start by position.
bool ReadListFile(SourceFile& File, const char* Name, OldLineVisitor& Visitor, RunFailure& Failure,
    OldCount Limit = ~OldCount { 0 });

#if defined(QN2AREAS_SSE2)
// A quick look at the first Limit bytes of the list that List replaces
// (OldListGlance): MayHoldMore is false when reading its lines would find
// nothing that converting drops. False, with the failure kept, when it
// can't be read.
bool GlanceAtReplacedList(const NewList& List, const char* Name, bool& MayHoldMore, RunFailure& Failure, OldCount Limit);
#endif

#if defined(QN2AREAS_PARALLEL)
// A stretch of the old list, for reading a large list on more than one
// core: its lines from the first line start at or after From (From itself
// when 0) to the first at or after To.
struct OldStretch {
    OldCount From = 0, To = 0;
    OldCount Lines = 0; // the lines in it
    bool Last = false;  // the list ends with it
    bool Ended = false; // a Ctrl-Z ends the list in it
    IoStatus Read;
};

// Tells each line of the stretch to Visitor, numbered from 1 within it,
// with its offset in the list. Block and Room (of OldLineCapacity) are
// the reader's own.
void ReadOldStretch(SourceFile& File, OldStretch& Stretch, OldLineVisitor& Visitor, char* Block, std::size_t BlockSize,
    char* Room);
#endif

// The block the old list is read through, for a reader of its own while
// none of the above runs: Size is its size.
char* OldListBlock(std::size_t& Size);

// How many areas the old list holds: its lines that are not blank, not
// comments and not its origin line.
bool CountOldAreas(const NewList& List, const char* Name, OldCount& Areas, RunFailure& Failure);
