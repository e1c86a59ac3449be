// The product search: which places each file kind tries, in which order, and
// which it never tries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/wlangnam.h"
#include "support/install_tree.h"

namespace {

// Each place a search can look, from the installation folders to the working folder, user data
// folder and search paths.
enum class Place {
    PROGRAM_DIR,
    ROOT,
    BIN32,
    LIB32,
    JAVA,
    SCRIPTS,
    RES,
    TIX,
    ECLIPSE_PLUGINS,
    JRE_BIN,
    BIN32_JRE_BIN,
    WORKING_DIR,
    USER_DATA_DIR,
    PATH_FIRST,
    PATH_SECOND,
    LIBRARY_PATH,
};

// Every Place must be listed here, since the order test puts the file in each one and expects the
// places a kind never tries to stay unreached.
const Place ALL_PLACES[] = {
    Place::PROGRAM_DIR,   Place::ROOT,        Place::BIN32,         Place::LIB32,           Place::JAVA,
    Place::SCRIPTS,       Place::RES,         Place::TIX,           Place::ECLIPSE_PLUGINS, Place::JRE_BIN,
    Place::BIN32_JRE_BIN, Place::WORKING_DIR, Place::USER_DATA_DIR, Place::PATH_FIRST,      Place::PATH_SECOND,
    Place::LIBRARY_PATH,
};

// Maps a Place to its folder within the tree; the folders under root are fixed names, PATH_FIRST
// and PATH_SECOND are the first and second PATH entries.
std::string folder_of(const InstallTree& tree, Place place) {
    switch (place) {
        case Place::PROGRAM_DIR:
            return tree.program_dir();
        case Place::ROOT:
            return tree.root();
        case Place::BIN32:
            return tree.root() + "/bin32";
        case Place::LIB32:
            return tree.root() + "/lib32";
        case Place::JAVA:
            return tree.root() + "/java";
        case Place::SCRIPTS:
            return tree.root() + "/scripts";
        case Place::RES:
            return tree.root() + "/res";
        case Place::TIX:
            return tree.root() + "/tix";
        case Place::ECLIPSE_PLUGINS:
            return tree.root() + "/eclipse/plugins";
        case Place::JRE_BIN:
            return tree.root() + "/jre180/bin";
        case Place::BIN32_JRE_BIN:
            return tree.root() + "/bin32/jre180/bin";
        case Place::WORKING_DIR:
            return tree.work_dir();
        case Place::USER_DATA_DIR:
            return tree.home() + "/.korvane17";
        case Place::PATH_FIRST:
            return tree.path_dir(0);
        case Place::PATH_SECOND:
            return tree.path_dir(1);
        case Place::LIBRARY_PATH:
            return tree.library_dir();
    }
    return {};
}

// What the search answers for a file found at place: a path found in the
// working folder stays relative.
std::string expected_result(const InstallTree& tree, Place place, const std::string& name) {
    // For WORKING_DIR the answer is the bare name, as the search gives no folder for a file found
    // there.
    return place == Place::WORKING_DIR ? name : folder_of(tree, place) + "/" + name;
}

struct KindOrder {
    int kind;
    std::vector<Place> order;
};

// For each kind, the places the search tries in order; a place missing from a row is one that kind
// must never try.
const KindOrder SEARCH_ORDERS[] = {
    {0x1, {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x2, {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::LIBRARY_PATH}},
    {0x4,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::JAVA, Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x8,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::RES, Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x10,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::SCRIPTS, Place::WORKING_DIR,
      Place::USER_DATA_DIR, Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x20,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::TIX, Place::WORKING_DIR, Place::USER_DATA_DIR,
      Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x40,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::WORKING_DIR, Place::USER_DATA_DIR,
      Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x80,
     {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::ECLIPSE_PLUGINS, Place::JRE_BIN, Place::BIN32_JRE_BIN,
      Place::PATH_FIRST, Place::PATH_SECOND}},
    {0x100, {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32}},
    {0x200, {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32, Place::SCRIPTS, Place::USER_DATA_DIR}},
    {0x400, {Place::PROGRAM_DIR, Place::ROOT, Place::BIN32, Place::LIB32}},
};

TEST(LocatorSearchOrder, EachKindTriesItsPlacesInOrderAndNeverTheOthers) {
    const std::string name = "target.file";
    for (const KindOrder& row : SEARCH_ORDERS) {
        SCOPED_TRACE(testing::Message() << "kind 0x" << std::hex << row.kind);
        InstallTree tree;
        tree.enter_work_dir();
        // The file lies in every place; shared libraries must be loadable ELF files.
        for (Place place : ALL_PLACES) {
            // Kind 0x2 copies must pass the library check, so they are written as ELF files of
            // this process's class.
            if (row.kind == 0x2) {
                tree.put_elf(folder_of(tree, place), name, InstallTree::process_elf_class());
            } else {
                tree.put(folder_of(tree, place), name);
            }
        }
        char out[1025];
        for (Place place : row.order) {
            const std::string expected = expected_result(tree, place, name);
            EXPECT_EQ(LS_QualifyKorvaFile(row.kind, name.c_str(), out, sizeof out, defaultQualifyCB), expected.size());
            EXPECT_STREQ(out, expected.c_str());
            // Removing the copy just found makes the next place in the row the expected answer, so
            // each row checks its whole order one step at a time.
            std::filesystem::remove(folder_of(tree, place) + "/" + name);
        }
        // Only places the kind never tries still hold the file.
        EXPECT_EQ(LS_QualifyKorvaFile(row.kind, name.c_str(), out, sizeof out, defaultQualifyCB), 0u);
        EXPECT_STREQ(out, "");
    }
}

TEST(LocatorSearchOrder, WithoutAnInstallationRootTheProgramFolderThenTheKindRules) {
    InstallTree tree;
    // Without KORVA17 the installation folders are not searched, so the res copy is never found
    // and the second PATH entry's copy is.
    tree.env().unset("KORVA17");
    tree.put(tree.root() + "/res", "msgs.res");
    tree.put(tree.path_dir(1), "msgs.res");
    char out[1025];
    // The 9 is the length of "/msgs.res".
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "msgs.res", out, sizeof out, defaultQualifyCB), tree.path_dir(1).size() + 9);
    EXPECT_EQ(std::string(out), tree.path_dir(1) + "/msgs.res");

    // The program folder is still searched without an installation root and comes first.
    tree.put(tree.program_dir(), "msgs.res");
    LS_QualifyKorvaFile(0x8, "msgs.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.program_dir() + "/msgs.res");
}

TEST(LocatorSearchOrder, AnInstallationRootOfSlashesOnlyCountsAsUnset) {
    InstallTree tree;
    // "///" has nothing but slashes, so it is treated like an unset KORVA17 and the search falls
    // through to PATH.
    tree.env().set("KORVA17", "///");
    tree.put(tree.path_dir(0), "x.res");
    char out[1025];
    LS_QualifyKorvaFile(0x8, "x.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.path_dir(0) + "/x.res");
}

TEST(LocatorSearchOrder, Kind0x8NeverLooksInTheWorkingFolderAndKind0x40DoesAfterTheInstallation) {
    InstallTree tree;
    tree.enter_work_dir();
    tree.put(tree.work_dir(), "both.cfg");
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "both.cfg", out, sizeof out, defaultQualifyCB), 0u);
    // Kind 0x40 finds the file in the working folder and answers with the bare 8-character name
    // "both.cfg".
    EXPECT_EQ(LS_QualifyKorvaFile(0x40, "both.cfg", out, sizeof out, defaultQualifyCB), 8u);
    EXPECT_STREQ(out, "both.cfg");

    // A copy in lib32 wins over the working folder for kind 0x40, as lib32 comes earlier in its
    // order.
    tree.put(tree.root() + "/lib32", "both.cfg");
    LS_QualifyKorvaFile(0x40, "both.cfg", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.root() + "/lib32/both.cfg");
}

TEST(LocatorSearchOrder, TheUserDataFolderIsSearchedButNeverCreated) {
    InstallTree tree;
    char out[1025];
    // The user data folder does not exist, and searching it must not create it.
    EXPECT_EQ(LS_QualifyKorvaFile(0x40, "u.ini", out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_FALSE(std::filesystem::exists(tree.home() + "/.korvane17"));
}

}  // namespace
