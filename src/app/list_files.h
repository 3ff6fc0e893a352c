// The two files of a conversion, with the rules that hold on every
// system: which old list is left alone, how many fresh names the new one
// may try. The system below supplies only the operations.
#pragma once

#include "app/failure.h"
#include "platform/platform.h"

// Opens the source, or standard input; a failure is kept in Failure.
bool OpenSourceList(InFile& File, const FileName& Name, bool FromStandardInput, RunFailure& Failure);

// Refuses an old list that is a device or a FIFO, and one that is a
// directory or that this user may not replace when Replacing.
bool CheckReplacedList(const ListState& Old, const FileName& Name, bool Replacing, RunFailure& Failure);

// Refuses a list whose backup name is its own ("-o LIST.BAK --backup").
bool CheckBackupName(const FileName& Name, RunFailure& Failure);

// Creates the new list that will replace the one List was looked up for.
bool CreateTargetList(NewList& List, const FileName& Name, bool Preview, RunFailure& Failure);
