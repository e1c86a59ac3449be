// The user data folder ".korvane17" and where per-user files are placed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/lsuserdir.h"
#include "files/wlangnam.h"
#include "support/install_tree.h"
#include "support/umask_guard.h"

namespace fs = std::filesystem;

namespace {

// With create set to 0 the call returns 1 and writes the tree's home plus "/.korvane17", but
// nothing is made on disk, so a caller can learn the path without side effects.
TEST(LocatorUserDir, WithoutCreateThePathIsGivenAndTheDiskLeftAlone) {
    InstallTree tree;
    char out[1025];
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 0), 1u);
    EXPECT_EQ(std::string(out), tree.home() + "/.korvane17");
    EXPECT_FALSE(fs::exists(out));
}

// UmaskGuard sets umask 022 for this test, so the expected 0755 is 0777 with the group and other
// write bits cleared.
TEST(LocatorUserDir, WithCreateAMissingFolderIsMadeWithMode0777LessTheUmask) {
    InstallTree tree;
    UmaskGuard mask(022);
    char out[1025];
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 1), 1u);
    EXPECT_EQ(std::string(out), tree.home() + "/.korvane17");
    struct stat st {};
    ASSERT_EQ(stat(out, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits already checked by S_ISDIR.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // A second create on the folder that now exists still returns 1.
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 1), 1u) << "an existing folder is used as it is";
}

// A regular file with the folder's name blocks creation, so the call returns 0 and leaves out as
// an empty string.
TEST(LocatorUserDir, AFileInTheWayOrAMissingHomeMakesCreateFail) {
    InstallTree tree;
    tree.put(tree.home(), ".korvane17");
    char out[1025];
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 1), 0u);
    EXPECT_STREQ(out, "");

    tree.env().set("HOME", tree.base() + "/missing/home");
    // errno is cleared first, so the ENOENT check proves this call set it for the home that does
    // not exist.
    errno = 0;
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 1), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENOENT);
}

// An empty HOME is joined as it is, so the path is "/" followed by the folder name.
TEST(LocatorUserDir, AnEmptyHomeGivesAFolderBelowTheRoot) {
    InstallTree tree;
    tree.env().set("HOME", "");
    char out[1025];
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out, sizeof out, 0), 1u);
    EXPECT_STREQ(out, "/.korvane17");
}

TEST(LocatorUserDir, APathThatDoesNotFitGives0) {
    InstallTree tree;
    const std::string expected = tree.home() + "/.korvane17";
    // The buffer is exactly as long as the path, with no byte left for the terminator; the '?'
    // fill shows that out is still emptied on failure.
    std::vector<char> out(expected.size(), '?');
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(out.data(), out.size(), 0), 0u);
    EXPECT_STREQ(out.data(), "");

    // A HOME of 1016 bytes plus the 11-byte "/.korvane17" gives 1027 bytes, and the call fails
    // although the 2048-byte buffer could hold that, so the limit is on path length.
    tree.env().set("HOME", "/" + std::string(1015, 'h'));
    char wide[2048];
    EXPECT_EQ(LS_GetKorvaUserAppDataPath(wide, sizeof wide, 0), 0u) << "home + folder is longer than a path";
    EXPECT_STREQ(wide, "");
}

TEST(LocatorUserDir, PlaceKorvaFilePutsAFileInTheUserDataFolder) {
    InstallTree tree;
    char out[1025];
    const std::string expected = tree.home() + "/.korvane17/x.ini";
    // The return value is the length of the written path, and the user data folder is made on the
    // way.
    EXPECT_EQ(LS_PlaceKorvaFile("x.ini", out, sizeof out), expected.size());
    EXPECT_EQ(std::string(out), expected);
    EXPECT_TRUE(fs::is_directory(tree.home() + "/.korvane17"));
}

TEST(LocatorUserDir, PlaceKorvaFileFallsBackToTheBareName) {
    InstallTree tree;
    tree.put(tree.home(), ".korvane17");
    char out[1025];
    // When the folder cannot be used, the bare name is written and its length, 5, returned.
    EXPECT_EQ(LS_PlaceKorvaFile("x.ini", out, sizeof out), 5u);
    EXPECT_STREQ(out, "x.ini");

    tree.env().unset("HOME");
    tree.env().set("HOME", tree.base() + "/missing/home");
    EXPECT_EQ(LS_PlaceKorvaFile("x.ini", out, sizeof out), 5u);
    EXPECT_STREQ(out, "x.ini");
}

TEST(LocatorUserDir, PlaceKorvaFileHandsTheODBCFileToTheODBCRules) {
    InstallTree tree;
    tree.env().set("HOME", "/home/u");
    char out[1025];
    // ".odbc.ini" goes straight into HOME rather than the user data folder; "/home/u/.odbc.ini" is
    // 17 bytes.
    EXPECT_EQ(LS_PlaceKorvaFile(".odbc.ini", out, sizeof out), 17u);
    EXPECT_STREQ(out, "/home/u/.odbc.ini");
}

TEST(LocatorUserDir, PlaceKorvaFileRefusesAPathThatDoesNotFit) {
    InstallTree tree;
    char out[6] = "?????";
    // A size of 5 leaves no room for "x.ini" and its terminator, so 0 comes back and out is
    // emptied; a null name also gives 0.
    EXPECT_EQ(LS_PlaceKorvaFile("x.ini", out, 5), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LS_PlaceKorvaFile(nullptr, out, sizeof out), 0u);
}

TEST(LocatorUserDir, PlaceINIFileNeedsAUsableUserDataFolder) {
    InstallTree tree;
    char out[1025];
    const std::string expected = tree.home() + "/.korvane17/a.ini";
    EXPECT_EQ(LS_PlaceIniFile("a.ini", 1, out, sizeof out), expected.size());
    EXPECT_EQ(std::string(out), expected);
    EXPECT_FALSE(fs::exists(expected)) << "placing creates no file";

    // A second tree is used so the folder the first call resolved plays no part in the blocked
    // case.
    InstallTree blocked;
    blocked.put(blocked.home(), ".korvane17");
    EXPECT_EQ(LS_PlaceIniFile("a.ini", 0, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

TEST(LocatorUserDir, QualifyINIFileNeedsTheFileAndCreatesTheFolder) {
    InstallTree tree;
    char out[1025] = "?";
    // A missing file gives 0 and an empty out, yet the user data folder is still created.
    EXPECT_EQ(LS_QualifyIniFile("q.ini", 0, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(fs::is_directory(tree.home() + "/.korvane17"));

    tree.make_dir(tree.home() + "/.korvane17", "q.ini");
    // A directory with the file's name is refused; only a regular file yields its full path and
    // length.
    EXPECT_EQ(LS_QualifyIniFile("q.ini", 0, out, sizeof out), 0u) << "a folder is no INI file";

    const std::string file = tree.put(tree.home() + "/.korvane17", "r.ini");
    EXPECT_EQ(LS_QualifyIniFile("r.ini", 0, out, sizeof out), file.size());
    EXPECT_EQ(std::string(out), file);
}

TEST(LocatorUserDir, Kind0x200EndsInTheUserDataFolder) {
    InstallTree tree;
    tree.put(tree.path_dir(0), "u.dat");
    tree.enter_work_dir();
    tree.put(tree.work_dir(), "u.dat");
    char out[1025];
    // With kind 0x200, copies of u.dat in path_dir(0) and the working directory are not found;
    // only once u.dat is in the user data folder does the result name it.
    EXPECT_EQ(LS_QualifyKorvaFile(0x200, "u.dat", out, sizeof out, defaultQualifyCB), 0u);

    const std::string file = tree.put(tree.home() + "/.korvane17", "u.dat");
    LS_QualifyKorvaFile(0x200, "u.dat", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), file);
}

}  // namespace
