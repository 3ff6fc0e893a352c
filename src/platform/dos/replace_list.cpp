#include "platform/dos/replace_list.h"

#include "platform/platform.h"

std::size_t FolderPartOf(const char* Name)
{
    std::size_t part = 0;
    for (std::size_t i = 0; Name[i] != '\0'; ++i) {
        if (Name[i] == '\\' || Name[i] == '/' || Name[i] == ':')
            part = i + 1;
    }
    return part;
}

ListReplacement ReplaceList(const ListFileServices& Files, const char* Temporary, const char* Final,
    const char* KeepAs)
{
    ListReplacement r;
    const char* aside = nullptr; // where the old list stepped aside to
    if (KeepAs != nullptr && Files.Exists(Final)) {
        // The older backup goes first: DOS renames only onto a free name.
        if (Files.Exists(KeepAs)) {
            if (int error = Files.Delete(KeepAs)) {
                r.Error = error;
                return r;
            }
        }
        if (int error = Files.Rename(Final, KeepAs)) {
            r.Error = error;
            return r;
        }
        aside = KeepAs;
    } else if (Files.Exists(Final)) {
        // A fresh name that no file has, in the list's folder: DOS renames
        // only onto a free name, and within a drive.
        int error = ErrorFileExists;
        std::size_t folder = FolderPartOf(Final);
        folder = folder + 13 <= sizeof r.BackupName ? folder : 0;
        for (std::size_t i = 0; i < folder; ++i)
            r.BackupName[i] = Final[i];
        TryFreshNames([&](unsigned Attempt) {
            Files.FreshName(Attempt, "BAK", r.BackupName + folder);
            if (Files.Exists(r.BackupName))
                return NameTried::Taken;
            error = Files.Rename(Final, r.BackupName);
            return error == 0 ? NameTried::Made : error == ErrorFileExists ? NameTried::Taken : NameTried::Failed;
        });
        if (error != 0) {
            r.BackupName[0] = '\0';
            r.Error = error;
            return r;
        }
        aside = r.BackupName;
    }
    if (int error = Files.Rename(Temporary, Final)) {
        r.Error = error;
        if (aside != nullptr && Files.Rename(aside, Final) == 0) {
            r.OldListRestored = true;
            r.BackupName[0] = '\0';
        } else if (aside == KeepAs && aside != nullptr) {
            // Say where the old list is, as much of the name as there is room for.
            std::size_t i = 0;
            for (; i + 1 < sizeof r.BackupName && KeepAs[i] != '\0'; ++i)
                r.BackupName[i] = KeepAs[i];
            r.BackupName[i] = '\0';
        }
        return r;
    }
    // A backup kept as asked stays; one of a fresh name goes.
    if (aside == r.BackupName && Files.Delete(r.BackupName) == 0)
        r.BackupName[0] = '\0';
    return r;
}
