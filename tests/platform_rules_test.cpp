// The rules of the system layer that need no system to be tried: the forms
// of Windows names, the OEM conversion, the device names, the backup's
// name and its making, a failure's reason cut short, and counts past 32
// bits.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "arealist/area_list.h"
#include "platform/backup_name.h"
#include "platform/device_name.h"
#include "platform/make_backup.h"
#include "platform/platform.h"
#include "platform/windows/long_path.h"

namespace {

TEST(WindowsNames, TheFullPathsLengthChoosesTheLongForm)
{
    const std::wstring deep = L"C:\\" + std::wstring(240, L'd') + L"\\QN.BBS";
    struct Case {
        const char* name;
        std::wstring given, full, want;
    };
    const Case cases[] = {
        { "short", L"QN.BBS", L"C:\\BBS\\QN.BBS", L"QN.BBS" },
        { "a short name in a deep folder", L"QN.BBS", deep, L"\\\\?\\" + deep },
        { "a share", L"\\\\srv\\share\\" + std::wstring(250, L'x'), L"\\\\srv\\share\\" + std::wstring(250, L'x'),
            L"\\\\?\\UNC\\srv\\share\\" + std::wstring(250, L'x') },
        { "a device name stays", L"\\\\.\\Z:\\" + std::wstring(270, L'z'), L"\\\\.\\Z:\\" + std::wstring(270, L'z'),
            L"\\\\.\\Z:\\" + std::wstring(270, L'z') },
        { "the long form stays", L"\\\\?\\C:\\" + std::wstring(270, L'l'), L"\\\\?\\C:\\" + std::wstring(270, L'l'),
            L"\\\\?\\C:\\" + std::wstring(270, L'l') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongPathForm(c.given, c.full), c.want) << c.name;
}

TEST(WindowsNames, TheUtf8OemCodePageTakesNoBestFitFlag)
{
    EXPECT_EQ(OemConversionFor(65001).Flags, 0u);
    EXPECT_FALSE(OemConversionFor(65001).ReportLost);
    for (unsigned page : { 437u, 850u, 866u }) {
        EXPECT_EQ(OemConversionFor(page).Flags, 0x400u) << page;
        EXPECT_TRUE(OemConversionFor(page).ReportLost) << page;
    }
}

TEST(DeviceNames, AreFoundInEveryFormDosAndWindowsTakeThem)
{
    for (const char* device : { "NUL", "nul", "CON", "PRN", "AUX", "COM1", "com9", "LPT1", "NUL.BBS", "C:\\BBS\\AUX",
             "dir/con.txt", "C:NUL", "NUL " })
        EXPECT_TRUE(IsDeviceName(device)) << device;
    for (const char* file : { "AREAS.BBS", "NULL", "COM", "COM0", "LPT", "CONSOLE", "C:\\NUL\\AREAS.BBS", "" })
        EXPECT_FALSE(IsDeviceName(file)) << file;
}

TEST(BackupNames, ReplaceTheExtensionInTheSameFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        { "AREAS.BBS", "AREAS.BAK" },
        { "/bbs/lists/areas.txt", "/bbs/lists/areas.BAK" },
        { "C:\\BBS\\AREAS", "C:\\BBS\\AREAS.BAK" },
        { "dir.d/list", "dir.d/list.BAK" },
        { ".list", ".list.BAK" },
    };
    for (const auto& [path, want] : cases) {
        char room[64];
        std::size_t n = BackupNameOf(path.data(), path.size(), room, sizeof room);
        EXPECT_EQ(std::string(room, n), want) << path;
    }
    char small[8];
    EXPECT_EQ(BackupNameOf("AREAS.BBS", 9, small, sizeof small), 0u);
}

// A disk of names, each of a file (a number); a link gives a name the same
// file, a copy a file of its own. Each call can be made to fail.
struct BackupDisk {
    std::map<std::string, int> Names;
    int Files = 0;
    int FreshError = 0, LinkError = 0, CopyError = 0, RenameError = 0;
    int Fresh(const std::string& Near, std::string& Name)
    {
        Name = "." + Near + ".fresh";
        return FreshError;
    }
    int Link(const std::string& From, const std::string& To)
    {
        if (LinkError == 0)
            Names[To] = Names.at(From);
        return LinkError;
    }
    static bool CopyInstead(int Error) { return Error == 18; } // EXDEV, say
    int Copy(const std::string& From, const std::string& To)
    {
        if (CopyError == 0)
            Names[To] = Names.count(From) != 0 ? ++Files : 0;
        return CopyError;
    }
    int Rename(const std::string& From, const std::string& To)
    {
        if (RenameError != 0)
            return RenameError;
        Names[To] = Names.at(From);
        Names.erase(From);
        return 0;
    }
    void Remove(const std::string& Name) { Names.erase(Name); }
};

// The backup is made in two steps: the old list gets a fresh name (a link,
// or a copy where links can't be made), which takes the backup name only
// once the new list is in place. Whatever step fails, the older backup
// stays, and nothing of the backup's own is left behind.
TEST(Backups, TheOldListTakesTheBackupNameOnlyOnceAsked)
{
    struct BackupCase {
        const char* name;
        int freshError, linkError, copyError, renameError;
        int made; // MakeFreshBackupWith's error
        int kept; // KeepBackupWith's
        bool copied;
    };
    const BackupCase cases[] = {
        { "a link", 0, 0, 0, 0, 0, 0, false },
        { "a copy, where no link can be made", 0, 18, 0, 0, 0, 0, true },
        { "no fresh name", 5, 0, 0, 0, 5, 0, false },
        { "a link that fails otherwise", 0, 13, 0, 0, 13, 0, false },
        { "a copy that fails", 0, 18, 28, 0, 28, 0, false },
        { "a backup name that can't be taken", 0, 0, 0, 13, 0, 13, false },
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackupDisk disk;
        disk.Names = { { "AREAS.BBS", 1 }, { "AREAS.BAK", 2 } };
        disk.Files = 2;
        disk.FreshError = c.freshError;
        disk.LinkError = c.linkError;
        disk.CopyError = c.copyError;
        disk.RenameError = c.renameError;
        std::string fresh;
        EXPECT_EQ(MakeFreshBackupWith(std::string("AREAS.BBS"), std::string("AREAS.BAK"), disk, fresh), c.made);
        EXPECT_EQ(disk.Names.at("AREAS.BAK"), 2); // the older backup, until the new list is in place
        if (c.made != 0) {
            EXPECT_EQ(disk.Names.size(), 2u); // nothing of its own left
            continue;
        }
        EXPECT_EQ(disk.Names.at(fresh), c.copied ? 3 : 1);
        EXPECT_EQ(KeepBackupWith(fresh, std::string("AREAS.BAK"), disk), c.kept);
        EXPECT_EQ(disk.Names.count(fresh), 0u);
        EXPECT_EQ(disk.Names.at("AREAS.BAK"), c.kept != 0 ? 2 : c.copied ? 3 : 1);
        EXPECT_EQ(disk.Names.at("AREAS.BBS"), 1);
    }
}

TEST(Failures, AReasonTooLongIsCutWhereACharacterStarts)
{
    // 126 bytes, then a three-byte character across the cut.
    std::string reason(126, 'r');
    reason += "\xE2\x82\xAC" "tail";
    IoStatus s = IoFailure("write", reason.c_str());
    EXPECT_STREQ(s.What, "write");
    EXPECT_EQ(std::string(s.Reason), std::string(126, 'r'));
    EXPECT_EQ(std::string(IoFailure("read", "short").Reason), "short");
}

// A sink that only counts, for lines numbered past what 32 bits hold.
class LineNumbers final : public AreaListSink {
public:
    bool WriteText(const char*, std::size_t) override { return true; }
    bool LongLine(ListCount n) override
    {
        Long = n;
        return true;
    }
    bool AreaWithoutTag(ListCount n, std::string_view) override
    {
        NoTag = n;
        return true;
    }
    ListCount Long = 0, NoTag = 0;
};

TEST(Counts, LineNumbersGoPast32Bits)
{
    LineNumbers sink;
    char out[1024];
    AreaListConversion c;
    c.Sink = &sink;
    c.Out = out;
    c.OutSize = sizeof out;
    StartAreaList(c);
    c.LineNumber = 0xFFFFFFFFu; // as after 2^32 - 1 empty lines
    const std::string lines = std::string(200, 'x') + "\r\nonly\r\n";
    FeedAreaList(c, lines.data(), lines.size());
    FinishAreaList(c);
    EXPECT_EQ(sink.Long, ListCount { 0x100000000u });
    EXPECT_EQ(sink.NoTag, ListCount { 0x100000001u });
}

} // namespace
