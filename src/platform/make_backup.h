// The backup that --backup keeps, made the same way on the systems that
// rename over an existing name (POSIX and Windows; DOS steps its old list
// aside instead): the old list, still in place, gets its backup name too,
// by a hard link where the file system has them, so that the list has
// its own name at every moment, and by a copy where it has not. Both are
// made under a fresh name that no file of the user's can have, which then
// takes the backup name in one step.
#pragma once

// Files gives the system's calls, each returning 0 or the system's error
// code: Fresh(Near, Name) makes a fresh name beside Near; Link, Copy and
// Rename (From, To), To never an existing name but for Rename, and a copy
// that fails leaving nothing of its own behind; Remove; and
// CopyInstead(Error), whether a link that failed so may be a copy.
//
// The backup is made in two steps, so that AREAS.BAK changes only with a
// new list put in place: first the old list gets the fresh name (Fresh),
// then, once the new list has taken its name, the fresh name takes the
// backup name (KeepBackupWith); where the new list could not be put in
// place, the fresh name goes (F.Remove), and the older backup stays.
template <typename Name, typename Files>
int MakeFreshBackupWith(const Name& List, const Name& Backup, Files& F, Name& Fresh)
{
    if (int error = F.Fresh(Backup, Fresh))
        return error;
    if (int error = F.Link(List, Fresh)) {
        if (!F.CopyInstead(error))
            return error;
        if (int copied = F.Copy(List, Fresh))
            return copied;
    }
    return 0;
}

template <typename Name, typename Files>
int KeepBackupWith(const Name& Fresh, const Name& Backup, Files& F)
{
    // A link of the list as its backup takes no rename: the fresh name
    // goes anyway.
    int error = F.Rename(Fresh, Backup);
    F.Remove(Fresh);
    return error;
}
