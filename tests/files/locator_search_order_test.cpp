// The product search: which places each file kind tries, in which order, and
// which it never tries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/wlangnam.h"
#include "support/install_tree.h"

namespace {

enum class Place {
    program_dir, root, bin32, lib32, java, scripts, res, tix, eclipse_plugins, jre_bin, bin32_jre_bin,
    working_dir, user_data_dir, path_first, path_second, library_path,
};

const Place kAllPlaces[] = {
    Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::java, Place::scripts,
    Place::res, Place::tix, Place::eclipse_plugins, Place::jre_bin, Place::bin32_jre_bin,
    Place::working_dir, Place::user_data_dir, Place::path_first, Place::path_second, Place::library_path,
};

std::string folder_of(const InstallTree& tree, Place place) {
    switch (place) {
        case Place::program_dir: return tree.program_dir();
        case Place::root: return tree.root();
        case Place::bin32: return tree.root() + "/bin32";
        case Place::lib32: return tree.root() + "/lib32";
        case Place::java: return tree.root() + "/java";
        case Place::scripts: return tree.root() + "/scripts";
        case Place::res: return tree.root() + "/res";
        case Place::tix: return tree.root() + "/tix";
        case Place::eclipse_plugins: return tree.root() + "/eclipse/plugins";
        case Place::jre_bin: return tree.root() + "/jre180/bin";
        case Place::bin32_jre_bin: return tree.root() + "/bin32/jre180/bin";
        case Place::working_dir: return tree.work_dir();
        case Place::user_data_dir: return tree.home() + "/.korvane17";
        case Place::path_first: return tree.path_dir(0);
        case Place::path_second: return tree.path_dir(1);
        case Place::library_path: return tree.library_dir();
    }
    return {};
}

// What the search answers for a file found at place: a path found in the
// working folder stays relative.
std::string expected_result(const InstallTree& tree, Place place, const std::string& name) {
    return place == Place::working_dir ? name : folder_of(tree, place) + "/" + name;
}

struct KindOrder {
    int kind;
    std::vector<Place> order;
};

const KindOrder kSearchOrders[] = {
    {0x1, {Place::program_dir, Place::root, Place::bin32, Place::path_first, Place::path_second}},
    {0x2, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::library_path}},
    {0x4, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::java, Place::path_first,
           Place::path_second}},
    {0x8, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::res, Place::path_first,
           Place::path_second}},
    {0x10, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::scripts, Place::working_dir,
            Place::user_data_dir, Place::path_first, Place::path_second}},
    {0x20, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::tix, Place::working_dir,
            Place::user_data_dir, Place::path_first, Place::path_second}},
    {0x40, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::working_dir,
            Place::user_data_dir, Place::path_first, Place::path_second}},
    {0x80, {Place::program_dir, Place::root, Place::bin32, Place::eclipse_plugins, Place::jre_bin,
            Place::bin32_jre_bin, Place::path_first, Place::path_second}},
    {0x100, {Place::program_dir, Place::root, Place::bin32}},
    {0x200, {Place::program_dir, Place::root, Place::bin32, Place::lib32, Place::scripts, Place::user_data_dir}},
    {0x400, {Place::program_dir, Place::root, Place::bin32, Place::lib32}},
};

TEST(LocatorSearchOrder, each_kind_tries_its_places_in_order_and_never_the_others) {
    const std::string name = "target.file";
    for (const KindOrder& row : kSearchOrders) {
        SCOPED_TRACE(testing::Message() << "kind 0x" << std::hex << row.kind);
        InstallTree tree;
        tree.enter_work_dir();
        // The file lies in every place; shared libraries must be loadable ELF files.
        for (Place place : kAllPlaces) {
            if (row.kind == 0x2) {
                tree.put_elf(folder_of(tree, place), name, InstallTree::process_elf_class());
            } else {
                tree.put(folder_of(tree, place), name);
            }
        }
        char out[1025];
        for (Place place : row.order) {
            const std::string expected = expected_result(tree, place, name);
            EXPECT_EQ(LS_QualifyKorvaFile(row.kind, name.c_str(), out, sizeof out, defaultQualifyCB),
                      expected.size());
            EXPECT_STREQ(out, expected.c_str());
            std::filesystem::remove(folder_of(tree, place) + "/" + name);
        }
        // Only places the kind never tries still hold the file.
        EXPECT_EQ(LS_QualifyKorvaFile(row.kind, name.c_str(), out, sizeof out, defaultQualifyCB), 0u);
        EXPECT_STREQ(out, "");
    }
}

TEST(LocatorSearchOrder, without_an_installation_root_the_program_folder_then_the_kind_rules) {
    InstallTree tree;
    tree.env().unset("KORVA17");
    tree.put(tree.root() + "/res", "msgs.res");
    tree.put(tree.path_dir(1), "msgs.res");
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "msgs.res", out, sizeof out, defaultQualifyCB),
              tree.path_dir(1).size() + 9);
    EXPECT_EQ(std::string(out), tree.path_dir(1) + "/msgs.res");

    tree.put(tree.program_dir(), "msgs.res");
    LS_QualifyKorvaFile(0x8, "msgs.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.program_dir() + "/msgs.res");
}

TEST(LocatorSearchOrder, an_installation_root_of_slashes_only_counts_as_unset) {
    InstallTree tree;
    tree.env().set("KORVA17", "///");
    tree.put(tree.path_dir(0), "x.res");
    char out[1025];
    LS_QualifyKorvaFile(0x8, "x.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.path_dir(0) + "/x.res");
}

TEST(LocatorSearchOrder, kind_0x8_never_looks_in_the_working_folder_and_kind_0x40_does_after_the_installation) {
    InstallTree tree;
    tree.enter_work_dir();
    tree.put(tree.work_dir(), "both.cfg");
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "both.cfg", out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_EQ(LS_QualifyKorvaFile(0x40, "both.cfg", out, sizeof out, defaultQualifyCB), 8u);
    EXPECT_STREQ(out, "both.cfg");

    tree.put(tree.root() + "/lib32", "both.cfg");
    LS_QualifyKorvaFile(0x40, "both.cfg", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.root() + "/lib32/both.cfg");
}

TEST(LocatorSearchOrder, the_user_data_folder_is_searched_but_never_created) {
    InstallTree tree;
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x40, "u.ini", out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_FALSE(std::filesystem::exists(tree.home() + "/.korvane17"));
}

}  // namespace
