#include "app/list_files.h"

bool OpenSourceList(SourceFile& File, FileName Name, bool FromStandardInput, RunFailure& Failure)
{
    return !Keep(Failure, Name.Text, FromStandardInput ? OpenStandardInput(File) : OpenSource(File, Name));
}

bool CreateTargetList(NewList& List, FileName Name, RunFailure& Failure)
{
    ListState old;
    if (Keep(Failure, Name.Text, LookUpNewList(List, Name, old)))
        return false;
    if (old.Directory)
        return !Keep(Failure, Name.Text, IoFailure("create", "Is a directory"));
    if (old.NotWritable != nullptr)
        return !Keep(Failure, Name.Text, IoFailure("replace", old.NotWritable));

    for (unsigned attempt = 0;; ++attempt) {
        bool taken = false;
        IoStatus made = CreateNewList(List, attempt, taken);
        if (!made.Failed())
            return true;
        if (!taken || attempt + 1 == FreshNameAttempts)
            return !Keep(Failure, Name.Text, made);
    }
}
