// pagegen given a relative root whose installed.ini does not exist yet: the
// file goes where the product's file-location rules place it, outside the
// root, while the pages go under the root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// The path of the program under test, given by the build.
const std::string pagegen_program = KORVA_PAGEGEN;

// A working folder holding the relative root "inst", a home folder and an
// installation root for KORVA17, side by side in one scratch folder.
class PagegenRelativeRootTest : public testing::Test {
protected:
    // base is declared first, so it exists before the members below call make_dir on it; members
    // are built in declaration order.
    TempDir base;
    std::string work = base.make_dir("work");
    std::string home = base.make_dir("home");
    std::string korva = base.make_dir("korva");

    // The relative root "work/inst" is made in the body, after every member is built.
    PagegenRelativeRootTest() { base.make_dir("work/inst"); }

    ChildResult run_on_inst(const std::vector<std::string>& env) {
        // pagegen is run with "inst" as its root, work as its working folder and only the
        // variables in env.
        return run_program({pagegen_program, "inst"}, env, "", work);
    }

    bool exists(const std::string& path) const { return std::filesystem::exists(path); }
};

// With HOME's .korvane17/inst present, installed.ini goes there and not under the root, while the
// English page still goes under work/inst/support.
TEST_F(PagegenRelativeRootTest, InstalledIniGoesToTheFolderOfTheRootInTheUsersDataFolderWhenItStands) {
    base.make_dir("home/.korvane17/inst");
    ChildResult result = run_on_inst({"HOME=" + home});
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(exists(home + "/.korvane17/inst/installed.ini"));
    EXPECT_FALSE(exists(work + "/inst/installed.ini"));
    EXPECT_TRUE(exists(work + "/inst/support/en/updchk.html"));
}

// An installed.ini already under KORVA17's root is rewritten in place, and the folder in home gets
// none, though it stands.
TEST_F(PagegenRelativeRootTest, InstalledIniAlreadyBelowTheInstallationRootIsRewrittenThere) {
    std::string in_korva = base.write_file("korva/inst/installed.ini", "");
    base.make_dir("home/.korvane17/inst");
    ChildResult result = run_on_inst({"HOME=" + home, "KORVA17=" + korva});
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_NE(read_file(in_korva).find("[URLs]\n"), std::string::npos);
    EXPECT_FALSE(exists(home + "/.korvane17/inst/installed.ini"));
}

TEST_F(PagegenRelativeRootTest, MissingFolderForInstalledIniIsNamedOnceAndNothingIsWritten) {
    struct a_case {
        const char* name;
        const char* in_home;  // a file made below the home folder first, or NULL
        const char* reason;
    };
    const a_case cases[] = {
        {"no folder of the root's name in the user's data folder", nullptr, "No such file or directory"},
        {"a file of the root's name in the user's data folder", ".korvane17/inst", "Not a directory"},
    };
    for (const a_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case puts a file where the folder should be.
        if (c.in_home != nullptr) base.write_file(std::string("home/") + c.in_home, "");
        ChildResult result = run_on_inst({"HOME=" + home});
        EXPECT_TRUE(result.exited_with(1)) << result.exit_code;
        std::string folder = home + "/.korvane17/inst";
        // The reason is the strerror text of ENOENT or ENOTDIR, named once for the folder.
        EXPECT_EQ(result.err,
                  "pagegen: cannot write '" + folder + "/installed.ini': folder '" + folder + "': " + c.reason + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(work + "/inst"));
        // Removed between cases so that the next case starts with no data folder.
        std::filesystem::remove_all(home + "/.korvane17");
    }
}

TEST_F(PagegenRelativeRootTest, AnEmptyRootOrADotIsTheWorkingFolder) {
    const std::string root = work + "/inst";
    for (const char* given : {"", "."}) {
        SCOPED_TRACE(std::string("root '") + given + "'");
        // With "" or "." the working folder is the root itself; installed.ini then goes straight
        // into .korvane17, with no folder of the root's name.
        ChildResult result = run_program({pagegen_program, given}, {"HOME=" + home}, "", root);
        EXPECT_TRUE(result.exited_with(0)) << result.err;
        EXPECT_TRUE(exists(root + "/support/en/updchk.html"));
        EXPECT_TRUE(exists(home + "/.korvane17/installed.ini"));
        // Both outputs are removed so that the second root given starts clean.
        std::filesystem::remove_all(root + "/support");
        std::filesystem::remove_all(home + "/.korvane17");
    }
}

}  // namespace
