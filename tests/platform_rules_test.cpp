// The rules of the system layer that need no system to be tried: the forms
// of Windows names, the OEM conversion, the device names, the backup's
// name, a failure's reason cut short, and counts past 32 bits.

#include <gtest/gtest.h>

#include <string>

#include "arealist/area_list.h"
#include "platform/backup_name.h"
#include "platform/device_name.h"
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
    bool NulByte(ListCount) override { return true; }
    bool AreaWithoutTag(ListCount n, std::string_view) override
    {
        NoTag = n;
        return true;
    }
    bool RepeatedTag(ListCount, ListCount, std::string_view) override { return true; }
    bool TagsNotChecked(ListCount) override { return true; }
    bool PathUpperCased(ListCount, std::string_view) override { return true; }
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
