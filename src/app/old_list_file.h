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

// The block the old list is read through, for a reader of its own while
// none of the above runs: Size is its size.
char* OldListBlock(std::size_t& Size);

// How many areas the old list holds: its lines that are not blank, not
// comments and not its origin line.
bool CountOldAreas(const NewList& List, const char* Name, OldCount& Areas, RunFailure& Failure);
