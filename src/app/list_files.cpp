/*
 * Opens a conversion's source, refuses old lists that must not be replaced, and creates the new
 * list under a fresh name. Every function returns true to go on; on false, Failed or Refuse has
 * been given the reason for Failure. Nothing is kept here between calls.
 */
#include "app/list_files.h"

#include "app/warnings.h"
#include "platform/backup_name.h"
#include "text/text_helpers.h"

bool OpenSourceList(InFile& File, const FileName& Name, bool FromStandardInput, RunFailure& Failure)
{
    return !Failed(Failure, Name.Text, FromStandardInput ? OpenStandardInput(File) : OpenSource(File, Name));
}

bool CheckReplacedList(const ListState& Old, const FileName& Name, bool Replacing, RunFailure& Failure)
{
    // Without Replacing, a directory gets past this test, but NotRegular is refused either way.
    if (Old.Directory && Replacing)
        return !Failed(Failure, Name.Text, IoFailure("create", "Is a directory"));
    // A device or a FIFO would be replaced by a plain file, or written to;
    // a preview, which reads it, might wait for it or read it for ever.
    if (Old.NotRegular)
        return !Failed(Failure, Name.Text, IoFailure("replace", "it is not a regular file"));
    // NotWritable is null or the reason itself, which becomes the message's text.
    if (Old.NotWritable != nullptr && Replacing)
        return !Failed(Failure, Name.Text, IoFailure("replace", Old.NotWritable));
    return true;
}

bool CheckBackupName(const FileName& Name, RunFailure& Failure)
{
    char backup[512];
    std::string_view name = Name.Text;
    std::size_t length = BackupNameOf(name.data(), name.size(), backup, sizeof backup);
    // Length 0 counts as no clash; names differing only in case do clash.
    bool own = length != 0 && SameButCase({ backup, length }, name);
    if (own)
        Refuse(Failure, { name, " is its own backup name, which --backup would replace; ", name, WasLeftAsItWas });
    return !own;
}

bool CreateTargetList(NewList& List, const FileName& Name, bool Preview, RunFailure& Failure)
{
    // Outlives the lambda, so the last attempt's status can be reported.
    IoStatus made;
    NameTried tried = TryFreshNames([&](unsigned Attempt) {
        bool taken = false;
        made = CreateNewList(List, Attempt, Preview, taken);
        return !made.Failed() ? NameTried::Made : taken ? NameTried::Taken : NameTried::Failed;
    });
    return tried == NameTried::Made || !Failed(Failure, Name.Text, made);
}
