// Where the backup history file and diagnostic files go: the folder an
// environment variable names, the user data folder, the working folder, the
// temp folder; and what happens when none of them may be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "files/lslogdir.h"
#include "support/child_process.h"
#include "support/install_tree.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Runs locate(out, size) in a child that mode bits stop (become_unprivileged)
// and gives back its result and the text it left in out ("?" when it left out
// alone), as "result:text". The tree's base folder is opened up so that the
// user nobody can reach it.
std::string located_unprivileged(const InstallTree& tree, const std::function<unsigned(char*, unsigned)>& locate) {
    // Without this the child, once it runs as nobody, could not pass into the folders under the
    // base, and every candidate would fail for that reason rather than for the mode bits each test
    // sets.
    EXPECT_EQ(chmod(tree.base().c_str(), 0755), 0);
    ChildResult child = run_in_child([&] {
        if (!become_unprivileged()) return 2;
        // The "?" is a marker: if locate leaves out untouched, the printed text is "?", which
        // tells a call that never wrote apart from one that wrote an empty string.
        char out[1025] = "?";
        const unsigned length = locate(out, sizeof out);
        // Standard output is the only channel back to the parent, so the answer is "length:text";
        // a 6-character path "/tmp/x" prints as "6:/tmp/x".
        std::printf("%u:%s", length, out);
        return 0;
    });
    // Exit code 2 means become_unprivileged failed, so the answer would not reflect the mode bits
    // and must not be trusted by the caller's comparison.
    EXPECT_TRUE(child.exited_with(0)) << child.exit_code;
    return child.out;
}

// Builds what located_unprivileged gives back on success, so "/tmp/x" becomes "6:/tmp/x".
std::string result(const std::string& path) { return std::to_string(path.size()) + ":" + path; }

// Makes each folder read-only for everyone, its owner included.
void make_read_only(std::initializer_list<std::string> folders) {
    for (const std::string& folder : folders)
        EXPECT_EQ(chmod(folder.c_str(), 0555), 0) << folder;
}

TEST(LocatorBackupHistory, AWritableLogFolderComesFirst) {
    InstallTree tree;
    const std::string logs = tree.make_dir(tree.base(), "logs");
    // With or without a final slash on the variable, the result holds exactly one slash between
    // the folder and the name.
    for (const std::string& value : {logs, logs + "/"}) {
        tree.env().set("KVLOGDIR", value);
        char out[1025];
        const std::string expected = logs + "/history.log";
        EXPECT_EQ(LS_PlaceBackupHistoryFile("history.log", out, sizeof out), expected.size()) << value;
        EXPECT_EQ(std::string(out), expected) << value;
    }
}

TEST(LocatorBackupHistory, AnUnusableLogFolderIsPassedOverForTheUserDataFolder) {
    InstallTree tree;
    const std::string expected = tree.home() + "/.korvane17/history.log";
    // A path that does not exist and a plain file both count as unusable, and both lead to the
    // same user data folder answer.
    for (const std::string& value : {tree.base() + "/missing", tree.put(tree.base(), "a-file")}) {
        tree.env().set("KVLOGDIR", value);
        char out[1025];
        EXPECT_EQ(LS_PlaceBackupHistoryFile("history.log", out, sizeof out), expected.size()) << value;
        EXPECT_EQ(std::string(out), expected) << value;
    }
    // The fallback creates the user data folder, not only names it.
    EXPECT_TRUE(fs::is_directory(tree.home() + "/.korvane17"));
}

TEST(LocatorBackupHistory, AReadOnlyLogFolderIsPassedOver) {
    InstallTree tree;
    // Home is opened to everyone so that the child, running as nobody, can create .korvane17
    // there; without this the fallback would fail too.
    ASSERT_EQ(chmod(tree.home().c_str(), 0777), 0);
    const std::string read_only = tree.make_dir(tree.base(), "read-only");
    make_read_only({read_only});
    tree.env().set("KVLOGDIR", read_only);
    const std::string answer = located_unprivileged(
        tree, [](char* out, unsigned size) { return LS_PlaceBackupHistoryFile("history.log", out, size); });
    EXPECT_EQ(answer, result(tree.home() + "/.korvane17/history.log"));
}

TEST(LocatorBackupHistory, WithNoWritableFolderThereIsNoPlace) {
    InstallTree tree;
    tree.enter_work_dir();
    // HOME naming a plain file rules out the user data folder, and the read-only working folder
    // rules out the next candidate, so the answer is "0:": length 0 and out emptied, not the "?"
    // marker.
    tree.env().set("HOME", tree.put(tree.base(), "not-a-folder"));
    make_read_only({tree.work_dir()});
    const std::string answer = located_unprivileged(
        tree, [](char* out, unsigned size) { return LS_PlaceBackupHistoryFile("history.log", out, size); });
    EXPECT_EQ(answer, "0:");
}

TEST(LocatorDiagnostics, AWritableDiagnosticsFolderIsTakenWithoutItsFinalSlash) {
    InstallTree tree;
    const std::string diag = tree.make_dir(tree.base(), "diag");
    tree.env().set("KVDIAGDIR", diag + "/");
    char out[1025];
    EXPECT_EQ(LS_GetDiagnosticDir(out, sizeof out), diag.size());
    EXPECT_EQ(std::string(out), diag);
    // The 6 is the length of "/x.log"; a diag path of 10 characters gives 16.
    EXPECT_EQ(LS_PlaceDiagnosticFile("x.log", out, sizeof out), diag.size() + 6);
    EXPECT_EQ(std::string(out), diag + "/x.log");
}

TEST(LocatorDiagnostics, OtherwiseTheDiagnosticsFolderOfTheUserDataFolderIsMade) {
    InstallTree tree;
    // The missing folder named by KVDIAGDIR is not created; the locator moves on and creates the
    // diagnostics folder under the user data folder.
    tree.env().set("KVDIAGDIR", tree.base() + "/missing");
    const std::string expected = tree.home() + "/.korvane17/diagnostics";
    char out[1025];
    EXPECT_EQ(LS_GetDiagnosticDir(out, sizeof out), expected.size());
    EXPECT_EQ(std::string(out), expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST(LocatorLogFolders, WithoutAUserDataFolderTheWorkingFolderServes) {
    struct Case {
        unsigned (*place)(const char* name, char* out, unsigned size);
        const char* expected;
    };
    // With HOME a plain file, both locators give the name relative to the working folder with a
    // "./" prefix.
    const Case cases[] = {{LS_PlaceBackupHistoryFile, "./history.log"}, {LS_PlaceDiagnosticFile, "./history.log"}};
    for (const Case& c : cases) {
        InstallTree tree;
        tree.enter_work_dir();
        tree.env().set("HOME", tree.put(tree.base(), "not-a-folder"));
        char out[1025];
        EXPECT_EQ(c.place("history.log", out, sizeof out), std::strlen(c.expected));
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(LocatorDiagnostics, WhenHomeAndWorkingFolderAreNotWritableTheTempFolderServes) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string scratch = tree.make_dir(tree.base(), "scratch");
    // Mode 0777 lets the unprivileged child write in scratch, so TMPDIR is the one writable
    // candidate left once home and the working folder are made read-only.
    ASSERT_EQ(chmod(scratch.c_str(), 0777), 0);
    tree.env().set("TMPDIR", scratch);
    make_read_only({tree.home(), tree.work_dir()});
    const std::string answer = located_unprivileged(tree, LS_GetDiagnosticDir);
    EXPECT_EQ(answer, result(scratch));
}

TEST(LocatorDiagnostics, WithEveryCandidateUnusableOutIsLeftUntouched) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string read_only = tree.make_dir(tree.base(), "read-only");
    tree.env().set("TMPDIR", read_only);
    make_read_only({tree.home(), tree.work_dir(), read_only});
    // Unlike the backup history locator, which empties out when it finds no place, both diagnostic
    // calls leave out holding the "?" marker.
    EXPECT_EQ(located_unprivileged(tree, LS_GetDiagnosticDir), "0:?");
    EXPECT_EQ(
        located_unprivileged(tree, [](char* out, unsigned size) { return LS_PlaceDiagnosticFile("x.log", out, size); }),
        "0:?");
}

TEST(LocatorDiagnostics, AFolderThatDoesNotFitGives0AndLeavesOutUntouched) {
    InstallTree tree;
    const std::string diag = tree.make_dir(tree.base(), "diag");
    tree.env().set("KVDIAGDIR", diag);
    // A size of 1, or of exactly diag.size(), leaves no room for the terminating zero, which needs
    // diag.size() + 1 bytes; both are refused with ENAMETOOLONG and out kept.
    for (const unsigned size : {1u, static_cast<unsigned>(diag.size())}) {
        char out[1025] = "?";
        // errno is cleared so that the check below sees only what this call set.
        errno = 0;
        EXPECT_EQ(LS_GetDiagnosticDir(out, size), 0u) << size;
        EXPECT_EQ(errno, ENAMETOOLONG) << size;
        EXPECT_STREQ(out, "?") << size;
    }
}

TEST(LocatorLogFolders, APathThatDoesNotFitGives0) {
    InstallTree tree;
    tree.env().set("KVLOGDIR", tree.make_dir(tree.base(), "logs"));
    tree.env().set("KVDIAGDIR", tree.make_dir(tree.base(), "diag"));
    // 1020 characters of name plus the folder path and a slash pass 1024, so no 1025-byte out can
    // hold the result; here out is emptied rather than kept.
    const std::string long_name(1020, 'x');
    for (auto place : {LS_PlaceBackupHistoryFile, LS_PlaceDiagnosticFile}) {
        char out[1025] = "?";
        errno = 0;
        EXPECT_EQ(place(long_name.c_str(), out, sizeof out), 0u);
        EXPECT_EQ(errno, ENAMETOOLONG);
        EXPECT_STREQ(out, "");
    }
}

}  // namespace
