// The test program run by hand, without the KORVA_BUILD_BIN that CTest sets:
// in the build tree it finds the build's bin folder beside its own folder;
// elsewhere it says what is missing and exits non-zero instead of crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/build_bin.h"
#include "support/child_process.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A test of this program that needs the ICU build from the bin folder.
constexpr char TEST_THAT_NEEDS_ICU[] = "--gtest_filter=IcuTailoring.CaseAndAccentSensitivityDecideTheOrderOfUtf8Pairs";

// Runs the program at `program` with an empty environment on the one test above.
ChildResult run_without_environment(const std::string& program) {
    return run_program({program, TEST_THAT_NEEDS_ICU}, {});
}

TEST(TestProgramRunDirectly, FindsTheBinFolderBesideItsOwnFolder) {
    const ChildResult result = run_without_environment(fs::read_symlink("/proc/self/exe").string());
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.signal << "\n" << result.out << result.err;
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test."), std::string::npos) << result.out;
}

TEST(TestProgramRunDirectly, KorvaBuildBinNamesTheFolderUnlessItIsEmpty) {
    const std::string beside = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
    TempDir elsewhere;
    EnvGuard env;
    env.set("KORVA_BUILD_BIN", elsewhere.path());
    EXPECT_EQ(build_bin_folder(), elsewhere.path());
    EXPECT_EQ(build_bin_file("libqxicu17_r.so"), elsewhere.path() + "/libqxicu17_r.so");
    env.set("KORVA_BUILD_BIN", "");
    EXPECT_EQ(build_bin_folder(), beside);
    env.unset("KORVA_BUILD_BIN");
    EXPECT_EQ(build_bin_folder(), beside);
}

TEST(TestProgramRunDirectly, WithoutABinFolderItSaysSoAndExitsNonZero) {
    TempDir dir;
    const std::string copy = dir.make_dir("tests") + "/collate_icu_tests";
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    const ChildResult result = run_without_environment(copy);
    EXPECT_TRUE(result.exited_with(2)) << result.exit_code << " " << result.signal << "\n" << result.err;
    EXPECT_NE(result.err.find("KORVA_BUILD_BIN is not set"), std::string::npos) << result.err;
}

TEST(TestProgramRunDirectly, AKorvaBuildBinThatNamesNoFolderIsSaidAndExitsNonZero) {
    TempDir dir;
    const std::string file = dir.write_file("bin", "");
    for (const std::string& named : {dir.path() + "/missing", file}) {
        const ChildResult result = run_program({fs::read_symlink("/proc/self/exe").string(), TEST_THAT_NEEDS_ICU},
                                               {"KORVA_BUILD_BIN=" + named});
        EXPECT_TRUE(result.exited_with(2)) << named << ": " << result.exit_code << " " << result.signal << "\n"
                                           << result.err;
        EXPECT_NE(result.err.find("KORVA_BUILD_BIN names " + named + ", which is not a folder"), std::string::npos)
            << result.err;
    }
}

}  // namespace
