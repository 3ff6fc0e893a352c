// Which file a name is on POSIX systems: whether two names, or a name and
// a standard stream, are one file, and a name's full path.
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/system_files.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

namespace {

// The folder a name is in, and its last part.
bool FolderOf(const char* Name, struct stat& Folder, std::string& Last)
{
    std::string name = Name;
    Last = name.substr(name.find_last_of('/') + 1);
    return stat(DirectoryOf(name).c_str(), &Folder) == 0;
}

} // namespace

bool IsSameFile(const FileName& Name, const FileName& Other)
{
    struct stat a, b;
    bool hasA = stat(Name.Text, &a) == 0, hasB = stat(Other.Text, &b) == 0;
    // A device such as /dev/null takes anything, from anyone.
    if (hasA || hasB)
        return hasA && hasB && !S_ISCHR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::string lastA, lastB;
    return FolderOf(Name.Text, a, lastA) && FolderOf(Other.Text, b, lastB) && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino && lastA == lastB;
}

std::size_t FullNameOf(const FileName& Name, char* Room, std::size_t Size)
{
    std::string_view name = Name.Text;
    std::size_t used = 0;
    if (name.empty() || name[0] != '/') {
        if (getcwd(Room, Size) == nullptr)
            return 0;
        used = std::strlen(Room);
        while (name.substr(0, 2) == "./")
            name.remove_prefix(2);
        if (used < Size && Room[used - 1] != '/')
            Room[used++] = '/';
    }
    if (name.size() > Size - used)
        return 0;
    std::memcpy(Room + used, name.data(), name.size());
    return used + name.size();
}

bool IsStandardStream(const FileName& Name, bool Input)
{
    struct stat a, b;
    return stat(Name.Text, &a) == 0 && !S_ISCHR(a.st_mode) && fstat(Input ? 0 : 1, &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}
