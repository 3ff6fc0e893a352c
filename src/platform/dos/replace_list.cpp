#include "platform/dos/replace_list.h"

namespace {

constexpr int ErrorFileExists = 0x50;

} // namespace

ListReplacement ReplaceList(const ListFileServices& Files, const char* Temporary, const char* Final)
{
    ListReplacement r;
    if (Files.Exists(Final)) {
        // A fresh name that no file has: DOS renames only onto a free name.
        int error = ErrorFileExists;
        for (unsigned attempt = 0; attempt < 100 && error != 0; ++attempt) {
            Files.FreshName(attempt, "BAK", r.BackupName);
            if (Files.Exists(r.BackupName))
                continue;
            error = Files.Rename(Final, r.BackupName);
            if (error == ErrorFileExists)
                continue;
            if (error != 0)
                break;
        }
        if (error != 0) {
            r.BackupName[0] = '\0';
            r.Error = error;
            return r;
        }
    }
    if (int error = Files.Rename(Temporary, Final)) {
        r.Error = error;
        if (r.BackupName[0] != '\0' && Files.Rename(r.BackupName, Final) == 0) {
            r.OldListRestored = true;
            r.BackupName[0] = '\0';
        }
        return r;
    }
    if (r.BackupName[0] != '\0' && Files.Delete(r.BackupName) == 0)
        r.BackupName[0] = '\0';
    return r;
}
