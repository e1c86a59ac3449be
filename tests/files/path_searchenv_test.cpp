// Finding a file in the working directory or along a search-path variable.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/buffer_sizes.h"
#include "files/searchenv.h"
#include "path_test_fixtures.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// A relative file name of exactly length bytes, in folders of 200-byte names.
std::string relative_name_of_length(size_t length) {
    std::string name;
    // Folders of 200 bytes plus a slash are added while more than 201 bytes remain, so every
    // component, including the final one, stays at most 201 bytes.
    while (length - name.size() > 201) {
        name += std::string(200, 'n') + "/";
    }
    return name + std::string(length - name.size(), 't');
}

class SearchEnv : public ::testing::Test {
protected:
    std::string search(const char* name, const char* variable = "KORVA_TEST_PATH") {
        char out[SEARCHENV_RESULT_SIZE];
        // The "junk" prefill shows that an empty result was written by _searchenv itself.
        strcpy(out, "junk");
        _searchenv(name, variable, out);
        return out;
    }

    TempDir root;
    EnvGuard env;
    // Members initialise in declaration order, so root exists before cwd makes and enters its
    // "work" directory.
    ScopedWorkingDirectory cwd{root.make_dir("work")};
};

TEST_F(SearchEnv, TriesTheEntriesInOrderAndSkipsEmptyOnes) {
    const std::string first = root.make_dir("first");
    const std::string second = root.write_file("second/tool", "x");
    root.write_file("third/tool", "x");
    // The empty entry between "::" is skipped, "first" lacks the tool, and the "second" match is
    // returned before "third" is tried.
    env.set("KORVA_TEST_PATH", first + "::" + root.path() + "/second:" + root.path() + "/third");
    EXPECT_EQ(search("tool"), second);
    EXPECT_EQ(search("missing"), "");
}

TEST_F(SearchEnv, DropsQuotesAndAddsOneSlash) {
    const std::string quoted = root.write_file("with space/tool", "x");
    // Quotes around an entry are removed and its space kept; an entry ending in '/' gets no second
    // slash.
    env.set("KORVA_TEST_PATH", "\"" + root.path() + "/with space\"");
    EXPECT_EQ(search("tool"), quoted);
    env.set("KORVA_TEST_PATH", root.path() + "/with space/");
    EXPECT_EQ(search("tool"), quoted);
}

TEST_F(SearchEnv, AnUnsetOrEmptyVariableFindsNothing) {
    root.write_file("bin/tool", "x");
    env.unset("KORVA_TEST_PATH");
    EXPECT_EQ(search("tool"), "");
    env.set("KORVA_TEST_PATH", "");
    EXPECT_EQ(search("tool"), "");
    // A null variable name is handled like an unset variable.
    EXPECT_EQ(search("tool", nullptr), "");
}

TEST_F(SearchEnv, ANameInTheWorkingDirectoryComesFirst) {
    root.write_file("work/tool", "x");
    root.write_file("bin/tool", "x");
    env.set("KORVA_TEST_PATH", root.path() + "/bin");
    // A name present in the working directory is returned as that directory plus the name before
    // the variable is searched; "./tool" and an absolute path come back as given.
    EXPECT_EQ(search("tool"), cwd.path() + "/tool");
    EXPECT_EQ(search("./tool"), "./tool");
    const std::string absolute = root.path() + "/bin/tool";
    EXPECT_EQ(search(absolute.c_str()), absolute);
}

TEST_F(SearchEnv, KeepsTheCallersErrnoWhenFound) {
    root.write_file("bin/tool", "x");
    env.set("KORVA_TEST_PATH", root.path() + "/missing:" + root.path() + "/bin");
    errno = EDOM;
    // The failed probe of the missing entry does not leave its errno; the caller's EDOM is still
    // set after success.
    EXPECT_EQ(search("tool"), root.path() + "/bin/tool");
    EXPECT_EQ(errno, EDOM);
}

TEST_F(SearchEnv, AnEntryTooLongForTheResultIsPassedOverNotCut) {
    const std::string found = root.write_file("bin/tool", "x");
    const std::string long_entry = root.path() + "/bin" + std::string(PATH_BUFFER_SIZE, '/');
    env.set("KORVA_TEST_PATH", long_entry);
    errno = 0;
    // An entry longer than PATH_BUFFER_SIZE is skipped with ENAMETOOLONG rather than truncated,
    // and a later entry is still searched.
    EXPECT_EQ(search("tool"), "");
    EXPECT_EQ(errno, ENAMETOOLONG);
    env.set("KORVA_TEST_PATH", long_entry + ":" + root.path() + "/bin");
    EXPECT_EQ(search("tool"), found);

    // A relative name that makes the candidate exactly 1023 bytes is found; one byte more is not.
    const std::string longest_name = relative_name_of_length(SEARCHENV_RESULT_SIZE - 1 - (root.path().size() + 5));
    root.write_file("bin/" + longest_name, "x");
    root.write_file("bin/" + longest_name + "x", "x");
    EXPECT_EQ(search(longest_name.c_str()), root.path() + "/bin/" + longest_name);
    errno = 0;
    EXPECT_EQ(search((longest_name + "x").c_str()), "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(SearchEnv, ANameFoundInAWorkingDirectoryTooLongForTheResultIsRefused) {
    const std::string component(200, 'd');
    std::string deep = root.path();
    // Components of 201 bytes are added until the working directory alone is longer than
    // SEARCHENV_RESULT_SIZE.
    while (deep.size() <= SEARCHENV_RESULT_SIZE) {
        deep += "/" + component;
    }
    root.make_dir(deep.substr(root.path().size() + 1));
    root.write_file(deep.substr(root.path().size() + 1) + "/tool", "x");
    ScopedWorkingDirectory deep_cwd(deep);
    errno = 0;
    // The tool exists in the working directory, but a path that cannot fit is refused with
    // ENAMETOOLONG instead of being cut.
    EXPECT_EQ(search("tool"), "");
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(SearchEnv, AnEmptyNameFindsNothing) {
    root.make_dir("bin");
    env.set("KORVA_TEST_PATH", root.path() + "/bin");
    // An empty name is not matched against the folder itself.
    EXPECT_EQ(search(""), "");
}

}  // namespace
