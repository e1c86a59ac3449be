// The search steps the locators share: folder tests, folder creation, Java
// names and the search-path walk into a caller's buffer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "files/lssearch.h"
#include "support/install_tree.h"

namespace {

class LocatorSearchSteps : public testing::Test {
protected:
    // Case-ignoring collation makes the name tests below, such as the Java extensions, match
    // whatever the case.
    LocatorSearchSteps() { collation.set_os_collation(CASE_IGNORE); }

    InstallTree tree;
    UTCollation collation{nullptr};
};

TEST_F(LocatorSearchSteps, FilesAndFoldersAreToldApart) {
    const std::string file = tree.put(tree.work_dir(), "f");
    EXPECT_EQ(IsFile(file.c_str()), 1u);
    EXPECT_EQ(IsDirectory(file.c_str()), 0u);
    EXPECT_EQ(IsFile(tree.work_dir().c_str()), 0u);
    EXPECT_EQ(IsDirectory(tree.work_dir().c_str()), 1u);
    EXPECT_EQ(IsFile((tree.base() + "/none").c_str()), 0u);
    EXPECT_EQ(IsDirectory((tree.base() + "/none").c_str()), 0u);
    // A folder path with a final slash is still accepted as a writable folder.
    EXPECT_EQ(IsWritableDir(collation, (tree.work_dir() + "/").c_str()), 1u);
    EXPECT_EQ(IsWritableDir(collation, file.c_str()), 0u);
}

TEST_F(LocatorSearchSteps, AFolderIsCreatedWhenMissingAndMustBeOneWhenPresent) {
    const std::string fresh = tree.base() + "/fresh";
    // Creating a folder that already exists succeeds again; a plain file in the way gives 0.
    EXPECT_EQ(create_dir_if_not_exists(fresh.c_str(), 0), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_EQ(create_dir_if_not_exists(fresh.c_str(), 0), 1u);

    const std::string file = tree.put(tree.base(), "plain");
    EXPECT_EQ(create_dir_if_not_exists(file.c_str(), 0), 0u);

    errno = 0;
    // A missing parent is not created, so the call fails with ENOENT.
    EXPECT_EQ(create_dir_if_not_exists((tree.base() + "/no/parent").c_str(), 0), 0u);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(LocatorSearchSteps, JavaNamesAreKnownByTheirExtensionInAnyCase) {
    // .class, .cls, .jar and .zip count in any case, even with nothing before the dot; the
    // extension must end the name, so "a.jar/b" and "a.jarx" do not.
    const std::pair<const char*, unsigned> cases[] = {
        {"a.class", 1}, {"a.CLS", 1}, {"lib/a.Jar", 1}, {"a.zip", 1},  {"a.jar.txt", 0},
        {"a.jar/b", 0}, {"jar", 0},   {".jar", 1},      {"a.jarx", 0},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsJavaFile(collation, name), expected) << name;
}

TEST_F(LocatorSearchSteps, TheInstallationFoldersAreTriedBySharedKindBits) {
    std::vector<std::string> for_kind_0x10;
    // search_locations ends with a row whose subdirectory is null; each row's kinds is a bit set
    // matched against the kind, and subdirectories end with "/".
    for (const a_search_location* row = search_locations; row->subdirectory != nullptr; ++row) {
        if (row->kinds & 0x10) for_kind_0x10.push_back(row->subdirectory);
    }
    EXPECT_EQ(for_kind_0x10, (std::vector<std::string>{"bin32/", "lib32/", "scripts/"}));
}

TEST_F(LocatorSearchSteps, ACandidateIsBuiltWithOneSeparator) {
    char out[16];
    // An empty folder gives "/b", and a folder ending in "/" gets no second one.
    EXPECT_EQ(LS_BuildCandidate(collation, "/a", "b", out, sizeof out), 1u);
    EXPECT_STREQ(out, "/a/b");
    EXPECT_EQ(LS_BuildCandidate(collation, "/a/", "b", out, sizeof out), 1u);
    EXPECT_STREQ(out, "/a/b");
    EXPECT_EQ(LS_BuildCandidate(collation, "", "b", out, sizeof out), 1u);
    EXPECT_STREQ(out, "/b");
    // "/0123456789/abcd" is 16 characters and needs 17 bytes, which a 16-byte out lacks; with
    // "abc" it is 15 characters and fits.
    EXPECT_EQ(LS_BuildCandidate(collation, "/0123456789", "abcd", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LS_BuildCandidate(collation, "/0123456789", "abc", out, sizeof out), 1u);
    EXPECT_STREQ(out, "/0123456789/abc");
}

TEST_F(LocatorSearchSteps, TheWalkIntoASmallBufferPassesOverWhatDoesNotFit) {
    const std::string long_dir = tree.make_dir(tree.base(), "a-rather-long-folder-name");
    const std::string short_dir = tree.make_dir(tree.base(), "s");
    tree.put(long_dir, "n");
    const std::string short_file = tree.put(short_dir, "n");
    tree.env().set("KVTESTPATH", long_dir + ":" + short_dir);

    // out has room for the short folder's path but not the long one's, so _local_searchenv skips
    // the long folder and finds the short one.
    std::vector<char> out(short_file.size() + 1);
    EXPECT_EQ(_local_searchenv(0x1, "n", "KVTESTPATH", out.data(), out.size(), nullptr), short_file.size());
    EXPECT_EQ(std::string(out.data()), short_file);

    // The walk in a full-size work buffer finds the first folder, which then does not fit.
    out.assign(out.size(), '?');
    errno = 0;
    // LS_SearchPath searches in its own full-size buffer, finds the long folder's file first, then
    // fails copying it out with ENAMETOOLONG and an empty out.
    EXPECT_EQ(LS_SearchPath(0x1, "n", "KVTESTPATH", out.data(), out.size(), nullptr), 0u);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(LocatorSearchSteps, AWalkThatFindsNothingLeavesSearchPathOutputAlone) {
    tree.env().set("KVTESTPATH", tree.work_dir());
    char out[8] = "keep";
    // When nothing is found, LS_SearchPath leaves out as it was, while _local_searchenv empties
    // it; an unset variable also gives 0.
    EXPECT_EQ(LS_SearchPath(0x1, "n", "KVTESTPATH", out, sizeof out, nullptr), 0u);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(_local_searchenv(0x1, "n", "KVTESTPATH", out, sizeof out, nullptr), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(_local_searchenv(0x1, "n", "KVUNSETPATH", out, sizeof out, nullptr), 0u);
}

TEST_F(LocatorSearchSteps, TheProgramFolderEndsWithASlash) {
    char out[1025];
    // The length counts the final slash, one more than the program folder.
    EXPECT_EQ(GetPathFromExecName(collation, out, sizeof out), tree.program_dir().size() + 1);
    EXPECT_EQ(std::string(out), tree.program_dir() + "/");
}

}  // namespace
