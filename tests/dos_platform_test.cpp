// The DOS program's command line and its way of putting a new list in
// place, tried here with a file system in memory.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/command_tail.h"
#include "platform/dos/replace_list.h"

namespace {

std::vector<std::string> Split(const std::string& tail)
{
    std::vector<char> room(tail.begin(), tail.end());
    room.push_back('x'); // the room for the last NUL; never a character of the tail
    char* words[8];
    int n = SplitCommandTail(room.data(), static_cast<int>(tail.size()), words, 8);
    return { words, words + n };
}

TEST(DosCommandTail, SplitsAtEveryControlCharacterAndSpace)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(Split(""), Words {});
    EXPECT_EQ(Split("   \t "), Words {});
    EXPECT_EQ(Split(" QN.BBS"), Words { "QN.BBS" });
    EXPECT_EQ(Split("QN.BBS"), Words { "QN.BBS" });
    EXPECT_EQ(Split(" --  C:\\QN\\QN.BBS\tEXTRA"), (Words { "--", "C:\\QN\\QN.BBS", "EXTRA" }));
    // No quoting: quotes are characters of the words.
    EXPECT_EQ(Split(" \"MY LIST\""), (Words { "\"MY", "LIST\"" }));
    // Any code of 32 or less ends a word; codes above 127 do not.
    EXPECT_EQ(Split(std::string(" A\x01" "B\x1f" "C\x8e\xe9", 8)), (Words { "A", "B", "C\x8e\xe9" }));
    // The tail ends at its length: what follows is not read.
    std::vector<char> room = { ' ', 'A', 'B', 'C', 'D' };
    char* words[2];
    ASSERT_EQ(SplitCommandTail(room.data(), 3, words, 2), 1);
    EXPECT_STREQ(words[0], "AB");
}

TEST(DosCommandTail, KeepsAtMostTheWordsThereIsRoomFor)
{
    char tail[] = "A B C D";
    char* words[2];
    ASSERT_EQ(SplitCommandTail(tail, 7, words, 2), 2);
    EXPECT_STREQ(words[0], "A");
    EXPECT_STREQ(words[1], "B");
}

// A directory in memory, whose renames and deletes can be made to fail.
struct FakeDisk {
    std::map<std::string, std::string> Files;
    int FailRenameNumber = 0; // the n-th rename fails (1 for the first), 0 for none
    int RenameError = 5;
    bool FailDelete = false;
    int Renames = 0;
};

FakeDisk* Disk = nullptr;

ListFileServices FakeServices()
{
    ListFileServices s;
    s.Rename = [](const char* from, const char* to) {
        ++Disk->Renames;
        if (Disk->Renames == Disk->FailRenameNumber)
            return Disk->RenameError;
        if (Disk->Files.count(to) != 0)
            return 5; // DOS renames only onto a free name
        auto it = Disk->Files.find(from);
        if (it == Disk->Files.end())
            return 2;
        Disk->Files[to] = it->second;
        Disk->Files.erase(from);
        return 0;
    };
    s.Delete = [](const char* name) {
        if (Disk->FailDelete)
            return 5;
        return Disk->Files.erase(name) == 1 ? 0 : 2;
    };
    s.Exists = [](const char* name) { return Disk->Files.count(name) != 0; };
    s.FreshName = [](unsigned attempt, const char* extension, char* room) {
        std::snprintf(room, 13, "QN2A%04X.%s", attempt, extension);
    };
    return s;
}

class DosReplaceList : public testing::Test {
protected:
    void SetUp() override { Disk = &disk; }
    void TearDown() override { Disk = nullptr; }
    FakeDisk disk;
};

TEST_F(DosReplaceList, PutsTheNewListInPlaceAndRemovesTheBackup)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    ListReplacement r = ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS");
    EXPECT_EQ(r.Error, 0);
    EXPECT_EQ(disk.Files, (std::map<std::string, std::string> { { "AREAS.BBS", "new" } }));
}

TEST_F(DosReplaceList, AFirstListNeedsNoBackup)
{
    disk.Files = { { "QN2ATEMP.TMP", "new" } };
    EXPECT_EQ(ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS").Error, 0);
    EXPECT_EQ(disk.Files, (std::map<std::string, std::string> { { "AREAS.BBS", "new" } }));
    EXPECT_EQ(disk.Renames, 1);
}

TEST_F(DosReplaceList, BackupTakesAFreeName)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" }, { "QN2A0000.BAK", "someone's" },
        { "QN2A0001.BAK", "another" } };
    EXPECT_EQ(ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS").Error, 0);
    EXPECT_EQ(disk.Files, (std::map<std::string, std::string> { { "AREAS.BBS", "new" },
                              { "QN2A0000.BAK", "someone's" }, { "QN2A0001.BAK", "another" } }));
}

// DOS renames only within a drive: the old list steps aside in its own
// folder, wherever the run was started (-o F:\\BBS\\AREAS.BBS from C:).
TEST_F(DosReplaceList, TheOldListStepsAsideInItsOwnFolder)
{
    EXPECT_EQ(FolderPartOf("F:\\BBS\\AREAS.BBS"), 7u);
    EXPECT_EQ(FolderPartOf("F:AREAS.BBS"), 2u);
    EXPECT_EQ(FolderPartOf("AREAS.BBS"), 0u);
    disk.Files = { { "F:\\BBS\\AREAS.BBS", "old" }, { "F:\\BBS\\QN2ATEMP.TMP", "new" } };
    std::vector<std::string> renamed;
    ListFileServices services = FakeServices();
    static std::vector<std::string>* seen = nullptr;
    seen = &renamed;
    services.Rename = [](const char* from, const char* to) {
        seen->push_back(std::string(from) + " > " + to);
        auto it = Disk->Files.find(from);
        Disk->Files[to] = it->second;
        Disk->Files.erase(it);
        return 0;
    };
    EXPECT_EQ(ReplaceList(services, "F:\\BBS\\QN2ATEMP.TMP", "F:\\BBS\\AREAS.BBS").Error, 0);
    EXPECT_EQ(renamed, (std::vector<std::string> { "F:\\BBS\\AREAS.BBS > F:\\BBS\\QN2A0000.BAK",
                           "F:\\BBS\\QN2ATEMP.TMP > F:\\BBS\\AREAS.BBS" }));
    EXPECT_EQ(disk.Files, (std::map<std::string, std::string> { { "F:\\BBS\\AREAS.BBS", "new" } }));
}

TEST_F(DosReplaceList, FailureToStepAsideLeavesEverythingAsItWas)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    disk.FailRenameNumber = 1;
    disk.RenameError = 0x13; // write-protected
    ListReplacement r = ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS");
    EXPECT_EQ(r.Error, 0x13);
    EXPECT_STREQ(r.BackupName, "");
    EXPECT_EQ(disk.Files["AREAS.BBS"], "old");
    // The caller removes the temporary file, as after any failure.
    EXPECT_EQ(disk.Files.count("QN2ATEMP.TMP"), 1u);
}

TEST_F(DosReplaceList, FailureOfTheSecondRenamePutsTheOldListBack)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    disk.FailRenameNumber = 2;
    ListReplacement r = ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS");
    EXPECT_EQ(r.Error, 5);
    EXPECT_TRUE(r.OldListRestored);
    EXPECT_STREQ(r.BackupName, "");
    EXPECT_EQ(disk.Files, (std::map<std::string, std::string> { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }));
}

TEST_F(DosReplaceList, OldListThatCantBePutBackIsNamed)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    // The new list can't take the name, nor the old one its name back.
    ListFileServices s = FakeServices();
    s.Rename = [](const char* from, const char* to) {
        ++Disk->Renames;
        if (Disk->Renames > 1)
            return 5;
        Disk->Files[to] = Disk->Files[from];
        Disk->Files.erase(from);
        return 0;
    };
    ListReplacement r = ReplaceList(s, "QN2ATEMP.TMP", "AREAS.BBS");
    EXPECT_EQ(r.Error, 5);
    EXPECT_FALSE(r.OldListRestored);
    EXPECT_STREQ(r.BackupName, "QN2A0000.BAK");
    EXPECT_EQ(disk.Files["QN2A0000.BAK"], "old");
}

TEST_F(DosReplaceList, BackupThatCantBeDeletedIsNamedButTheNewListIsInPlace)
{
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    disk.FailDelete = true;
    ListReplacement r = ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS");
    EXPECT_EQ(r.Error, 0);
    EXPECT_STREQ(r.BackupName, "QN2A0000.BAK");
    EXPECT_EQ(disk.Files["AREAS.BBS"], "new");
}

// --backup on DOS: the old list steps aside under its backup name, which
// an older backup gives up first, and stays there; where the new list
// can't take its name, the old list is put back, and where it can't be,
// the backup name says where it is.
TEST_F(DosReplaceList, KeepAsKeepsTheOldListUnderItsBackupName)
{
    struct KeepCase {
        const char* name;
        std::map<std::string, std::string> files;
        int failRename;
        int error;
        std::map<std::string, std::string> after;
        const char* backupName;
    };
    const KeepCase cases[] = {
        { "an older backup gives way", { { "AREAS.BBS", "old" }, { "AREAS.BAK", "older" }, { "QN2ATEMP.TMP", "new" } }, 0, 0,
            { { "AREAS.BBS", "new" }, { "AREAS.BAK", "old" } }, "" },
        { "a first backup", { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }, 0, 0,
            { { "AREAS.BBS", "new" }, { "AREAS.BAK", "old" } }, "" },
        { "no old list: nothing to keep", { { "QN2ATEMP.TMP", "new" } }, 0, 0, { { "AREAS.BBS", "new" } }, "" },
        { "the new list can't take its name: the old one comes back",
            { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }, 2, 5,
            { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }, "" },
        { "the old list can't step aside", { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }, 1, 5,
            { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } }, "" },
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        disk = {};
        disk.Files = c.files;
        disk.FailRenameNumber = c.failRename;
        ListReplacement r = ReplaceList(FakeServices(), "QN2ATEMP.TMP", "AREAS.BBS", "AREAS.BAK");
        EXPECT_EQ(r.Error, c.error);
        EXPECT_EQ(disk.Files, c.after);
        EXPECT_STREQ(r.BackupName, c.backupName);
    }
    // Where the old list can't be put back either, the backup name says
    // where it is.
    disk = {};
    disk.Files = { { "AREAS.BBS", "old" }, { "QN2ATEMP.TMP", "new" } };
    ListFileServices s = FakeServices();
    s.Rename = [](const char* from, const char* to) {
        if (++Disk->Renames > 1)
            return 5;
        Disk->Files[to] = Disk->Files[from];
        Disk->Files.erase(from);
        return 0;
    };
    ListReplacement r = ReplaceList(s, "QN2ATEMP.TMP", "AREAS.BBS", "AREAS.BAK");
    EXPECT_EQ(r.Error, 5);
    EXPECT_FALSE(r.OldListRestored);
    EXPECT_STREQ(r.BackupName, "AREAS.BAK");
    EXPECT_EQ(disk.Files["AREAS.BAK"], "old");
}

} // namespace
