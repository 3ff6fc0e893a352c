// The two files of a conversion, with the rules that hold on every
// system: which old list is left alone, how many fresh names the new one
// may try. The system below supplies only the operations.
#pragma once

#include "app/failure.h"
#include "platform/platform.h"

// The name of the list that every conversion writes.
constexpr const char* TargetName = "AREAS.BBS";

// Opens the source, or standard input; a failure is kept in Failure.
bool OpenSourceList(SourceFile& File, FileName Name, bool FromStandardInput, RunFailure& Failure);

// Creates the new list that will replace Name, after refusing an old list
// that is a directory or that this user may not replace.
bool CreateTargetList(NewList& List, FileName Name, RunFailure& Failure);
