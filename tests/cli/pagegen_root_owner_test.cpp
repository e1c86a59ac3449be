// pagegen run by root on an installation root that another user owns: it acts
// only where that user could, whatever links the user planted below the root;
// and runs on one root take turns. Tests that plant another user's files need
// root to make them, and are skipped otherwise.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_mode.h"
#include "support/child_process.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/version_record_fixture.h"
#include <update_service_settings.h>  // generated into the build tree

namespace {

const std::string PAGEGEN_AS_ROOT = KORVA_PAGEGEN;
const std::string GET_UPDATES_KEY =
    std::string("GetUpdates=") + UPDATE_SERVICE_BASE_URL + "/update_checker/updateservice?";
const std::string WHOLE_PAGE_END = "</HTML>\n<html><body></body></html>\n";
const char* const PAGE_FOLDER_LANGUAGES[] = {"en", "de", "fr", "ja", "zh"};

const std::string LINK_NOT_FOLLOWED =
    "symbolic link not followed: it belongs to neither root, this user nor the owner of its target";

// The user that owns the root in these tests.
uid_t planted_user() {
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

// Makes a symbolic link at path to target, owned by owner.
void plant_link(const std::string& target, const std::string& path, uid_t owner) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

void give(const std::string& path, uid_t owner) { ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0); }

const char PROTECTED_HARDLINKS[] = "/proc/sys/fs/protected_hardlinks";

// Gives existing (a file, or a symbolic link itself) the second name
// new_name, made by user, as where fs.protected_hardlinks is 0 (the setting
// is 0 only while the name is made, under a lock of the setting that tests
// running at once share, and then restored). Where the setting cannot be
// written, root makes the name: root may link any file, whatever the setting.
// The folder new_name goes in is made when missing and given to user, and
// every folder above existing must let user search it.
void hard_link_as(uid_t user, const std::string& existing, const std::string& new_name) {
    const std::string folder = std::filesystem::path(new_name).parent_path().string();
    std::filesystem::create_directories(folder);
    give(folder, user);
    int setting = open(PROTECTED_HARDLINKS, O_RDWR | O_CLOEXEC);
    char saved[8] = "";
    if (setting == -1 || flock(setting, LOCK_EX) != 0 || pread(setting, saved, sizeof saved - 1, 0) <= 0 ||
        pwrite(setting, "0", 1, 0) != 1) {
        if (setting != -1) close(setting);
        std::printf("%s cannot be set to 0 here: root makes the second name %s\n", PROTECTED_HARDLINKS,
                    new_name.c_str());
        ASSERT_EQ(link(existing.c_str(), new_name.c_str()), 0) << new_name;
        return;
    }
    int made = run_forked([&] { return setuid(user) == 0 && link(existing.c_str(), new_name.c_str()) == 0 ? 0 : 1; });
    EXPECT_EQ(pwrite(setting, saved, std::strlen(saved), 0), static_cast<ssize_t>(std::strlen(saved)));
    close(setting);
    ASSERT_EQ(made, 0) << "the user cannot make " << new_name;
}

// The GetUpdates query of the installed.ini at path, after the URL's start.
std::string query_of(const std::string& installed_ini) {
    std::string text = read_file(installed_ini);
    size_t start = text.find(GET_UPDATES_KEY);
    if (start == std::string::npos) return "(no GetUpdates line)";
    start += GET_UPDATES_KEY.size();
    return text.substr(start, text.find('\n', start) - start);
}

class PagegenRootOwnerTest : public testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_ROOT("another user plants links and files under the root");
        give(root, planted_user());
    }

    TempDir base;
    std::string root = base.make_dir("inst");

    std::string file(const std::string& name) const { return root + "/" + name; }

    ChildResult run_pagegen() { return run_program({PAGEGEN_AS_ROOT, root}, {}); }
};

// Where a link stands below the root and whose it and its target are.
struct a_link_case {
    const char* name;
    const char* link;  // below the root
    uid_t link_owner;
    uid_t target_owner;
    bool followed;
};

TEST_F(PagegenRootOwnerTest, FollowsAFolderLinkOnlyWhenRootOrTheOwnerOfItsTargetMadeIt) {
    const uid_t user = planted_user();
    const a_link_case cases[] = {
        {"the user's link to a folder of root", "support/en", user, 0, false},
        {"the user's link at support to a folder of root", "support", user, 0, false},
        {"the user's link to a folder of the user", "support/de", user, user, true},
        {"an administrator's link to a folder of root", "support/fr", 0, 0, true},
        {"an administrator's link to a folder of the user", "support/ja", 0, user, true},
    };
    for (const a_link_case& c : cases) {
        TempDir tree;
        std::string case_root = tree.make_dir("inst");
        give(case_root, user);
        std::string target = tree.make_dir("outside");
        tree.write_file("outside/updchk.html", "a page of the folder's owner\n");
        tree.write_file("outside/.updchk.html.0123456789ABCDEF", "a file of the folder's owner\n");
        for (const char* name : {"outside/updchk.html", "outside/.updchk.html.0123456789ABCDEF"})
            ASSERT_EQ(chmod(tree.file(name).c_str(), 0644), 0);
        give(target, c.target_owner);
        plant_link(target, case_root + "/" + c.link, c.link_owner);

        ChildResult result = run_program({PAGEGEN_AS_ROOT, case_root}, {});
        EXPECT_EQ(result.out, "") << c.name;
        if (c.followed) {
            EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.err;
            EXPECT_TRUE(read_file(tree.file("outside/updchk.html")).ends_with(WHOLE_PAGE_END)) << c.name;
            EXPECT_FALSE(std::filesystem::exists(tree.file("outside/.updchk.html.0123456789ABCDEF"))) << c.name;
            continue;
        }
        EXPECT_TRUE(result.exited_with(1)) << c.name;
        EXPECT_EQ(result.err,
                  "pagegen: cannot create folder '" + case_root + "/" + c.link + "': " + LINK_NOT_FOLLOWED + "\n")
            << c.name;
        EXPECT_EQ(read_file(tree.file("outside/updchk.html")), "a page of the folder's owner\n") << c.name;
        EXPECT_EQ(mode_of(tree.file("outside/updchk.html")), 0644u) << c.name;
        EXPECT_EQ(read_file(tree.file("outside/.updchk.html.0123456789ABCDEF")), "a file of the folder's owner\n")
            << c.name;
        for (const char* language : PAGE_FOLDER_LANGUAGES)
            EXPECT_FALSE(std::filesystem::exists(target + "/" + language)) << c.name << ": " << language;
        EXPECT_TRUE(std::filesystem::is_symlink(case_root + "/" + c.link)) << c.name;
    }
}

TEST_F(PagegenRootOwnerTest, TheRootsOwnPathFollowsOnlyTheLinksFollowedBelowIt) {
    const uid_t user = planted_user();
    const struct {
        const char* name;
        const char* link;  // below the base folder, to the target
        uid_t link_owner;
        const char* target;  // below the base folder
        uid_t target_owner;
        const char* root;  // the root given, below the base folder
        bool followed;
    } cases[] = {
        {"root's link to a folder of root's", "opt/korva", 0, "srv/korva", 0, "opt/korva", true},
        {"the owner's link to the owner's folder", "home/inst", user, "srv/korva", user, "home/inst", true},
        {"the owner's link to a folder of root's", "home/inst", user, "srv/korva", 0, "home/inst", false},
        {"the owner's link above the root to a folder of root's", "home/up", user, "srv", 0, "home/up/korva", false},
    };
    for (const auto& c : cases) {
        TempDir tree;
        ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
        const std::string target = tree.make_dir(c.target);
        const std::string folder = tree.make_dir("srv/korva");
        give(target, c.target_owner);
        give(tree.make_dir(std::filesystem::path(c.link).parent_path().string()), c.link_owner);
        plant_link(target, tree.file(c.link), c.link_owner);
        const std::string root_given = tree.file(c.root);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_NE(watch, -1);
        ASSERT_NE(inotify_add_watch(watch, folder.c_str(), IN_ALL_EVENTS), -1);

        ChildResult result = run_program({PAGEGEN_AS_ROOT, root_given}, {});
        EXPECT_EQ(result.out, "") << c.name;
        alignas(inotify_event) char events[4096];
        const ssize_t length = read(watch, events, sizeof events);
        close(watch);
        if (c.followed) {
            EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.err;
            EXPECT_TRUE(read_file(folder + "/support/en/updchk.html").ends_with(WHOLE_PAGE_END)) << c.name;
            EXPECT_TRUE(std::filesystem::exists(folder + "/installed.ini")) << c.name;
            continue;
        }
        EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, "pagegen: cannot use root '" + root_given + "': " + LINK_NOT_FOLLOWED + "\n") << c.name;
        EXPECT_EQ(length, -1) << c.name << ": the folder behind the link was opened or changed";
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name;
    }
}

TEST_F(PagegenRootOwnerTest, ReadsMarkersOnlyThroughLinksItFollowsAndNeverOpensADevice) {
    const uid_t user = planted_user();
    base.write_file("secret/version.txt", "version=31337.4242.77.99\n");
    ASSERT_EQ(chmod(base.file("secret/version.txt").c_str(), 0600), 0);
    base.write_file("users/version.txt", "version=18.1.0.3\n");
    give(base.file("users/version.txt"), user);
    // Links of the user: to a file of root only, to devices, to a file of the user's own.
    plant_link(base.file("secret/version.txt"), file("documentation/en/version.txt"), user);
    plant_link("/dev/zero", file("lib32/libqxserv17_r.so"), user);
    plant_link("/dev/urandom", file("bin64/tqsrv17"), user);
    plant_link(base.file("users/version.txt"), file("documentation/de/version.txt"), user);
    // An administrator's link to a device: followed, the device found but never opened.
    plant_link("/dev/zero", file("lib64/libqxserv17_r.so"), 0);

    ChildResult result = run_pagegen();
    ASSERT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.err;
    EXPECT_EQ(query_of(file("installed.ini")),
              "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.0&os1=SOLARIS_X64&p2=KV:DOC_DE&v2=18.1.0.3&os2=SOLARIS_X86"
              "&bitness=32");
}

TEST_F(PagegenRootOwnerTest, ALinkOrMarkerWithASecondNameIsNotTrustedAsItsOwners) {
    const uid_t user = planted_user();
    ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
    base.make_dir("outside/ssl-private");
    ASSERT_EQ(chmod(base.file("outside/ssl-private").c_str(), 0700), 0);
    ASSERT_EQ(symlink(base.file("outside/ssl-private").c_str(), base.file("outside/private").c_str()), 0);
    base.write_file("outside/users/version.txt", "version=18.1.0.3\n");
    ASSERT_EQ(symlink(base.file("outside/users/version.txt").c_str(), base.file("outside/doc-link").c_str()), 0);
    base.write_file("outside/secret/version.txt", "version=31337.4242.77.99\n");
    base.write_file("outside/secret/libqxserv17_r.so",
                    bytes_with_record_at(product_version_record("x", 31337, 1, 2, 3), 40));
    for (const char* name : {"outside/secret/version.txt", "outside/secret/libqxserv17_r.so"})
        ASSERT_EQ(chmod(base.file(name).c_str(), 0600), 0);
    // Root's links, given a second name below the root by its owner; root's
    // files likewise; and a file of the owner's own with two names, as cp -al copies it.
    hard_link_as(user, base.file("outside/private"), file("support"));
    hard_link_as(user, base.file("outside/doc-link"), file("documentation/de/version.txt"));
    hard_link_as(user, base.file("outside/secret/version.txt"), file("documentation/en/version.txt"));
    hard_link_as(user, base.file("outside/secret/libqxserv17_r.so"), file("lib32/libqxserv17_r.so"));
    base.write_file("inst/bin64/qxisql", product_version_record("qxisql", 17, 0, 11, 5));
    give(file("bin64/qxisql"), user);
    hard_link_as(user, file("bin64/qxisql"), file("bin64/qxconsole"));

    ChildResult result = run_pagegen();
    EXPECT_TRUE(result.exited_with(1)) << result.exit_code;
    EXPECT_EQ(result.err, "pagegen: cannot create folder '" + file("support") +
                              "': symbolic link not followed: it has more than one name\n");
    EXPECT_EQ(query_of(file("installed.ini")),
              "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.0&os1=SOLARIS_X86&p2=KV:DOC_EN&p3=KV:AT&os3=SOLARIS_X64"
              "&bitness=32");
    EXPECT_TRUE(std::filesystem::is_empty(base.file("outside/ssl-private")));
}

TEST_F(PagegenRootOwnerTest, EveryFailureBehindALinkNotFollowedReadsTheSameWhateverLiesBehindIt) {
    const uid_t user = planted_user();
    const struct {
        const char* name;
        const char* link;    // below the root
        const char* target;  // below the base folder
        const char* action;
        const char* reason;
    } cases[] = {
        {"a file of root's", "support/en", "outside/file", "create folder", LINK_NOT_FOLLOWED.c_str()},
        {"nothing", "support/en", "outside/missing", "create folder", LINK_NOT_FOLLOWED.c_str()},
        {"a folder of root's", "support/en", "outside/folder", "create folder", LINK_NOT_FOLLOWED.c_str()},
        {"nothing in a folder the owner may not search", "support/en", "outside/closed/missing", "create folder",
         LINK_NOT_FOLLOWED.c_str()},
        {"a file of root's at a page", "support/upkv32.html", "outside/file", "write", "Not a regular file"},
        {"nothing at a page", "support/upkv32.html", "outside/missing", "write", "Not a regular file"},
    };
    for (const auto& c : cases) {
        TempDir tree;
        std::string case_root = tree.make_dir("inst");
        give(case_root, user);
        tree.write_file("outside/file", "root's\n");
        tree.make_dir("outside/folder");
        tree.make_dir("outside/closed");
        ASSERT_EQ(chmod(tree.file("outside/closed").c_str(), 0700), 0);
        plant_link(tree.file(c.target), case_root + "/" + c.link, user);

        ChildResult result = run_program({PAGEGEN_AS_ROOT, case_root}, {});
        EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, "pagegen: cannot " + std::string(c.action) + " '" + case_root + "/" + c.link +
                                  "': " + c.reason + "\n")
            << c.name;
        EXPECT_EQ(read_file(tree.file("outside/file")), "root's\n") << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(tree.file("outside/folder"))) << c.name;
    }
}

TEST_F(PagegenRootOwnerTest, InstalledIniWithASecondNameIsRefusedAndLeftAsItIs) {
    // A file the root's owner may not read, given a second name below the root.
    base.write_file("outside/group-file", "[Group]\nsecret=1\n\n");
    ASSERT_EQ(chmod(base.file("outside/group-file").c_str(), 0660), 0);
    ASSERT_EQ(link(base.file("outside/group-file").c_str(), file("installed.ini").c_str()), 0);
    base.write_file("inst/support/upkv32.html", "old\n");

    ChildResult result = run_pagegen();
    EXPECT_TRUE(result.exited_with(1)) << result.exit_code;
    EXPECT_EQ(result.err, "pagegen: cannot write '" + file("installed.ini") + "': Too many links\n");
    EXPECT_EQ(read_file(base.file("outside/group-file")), "[Group]\nsecret=1\n\n");
    EXPECT_EQ(mode_of(base.file("outside/group-file")), 0660u);
    EXPECT_EQ(read_file(file("support/upkv32.html")), "old\n");
    EXPECT_FALSE(std::filesystem::exists(file("support/en")));
}

// Runs pagegen on root once, in a child process of its own, with no
// environment and its messages dropped. True when it exited 0.
bool run_pagegen_quietly(const std::string& root) {
    pid_t run = fork();
    if (run == 0) {
        std::freopen("/dev/null", "w", stderr);
        char* const no_environment[] = {nullptr};
        execle(PAGEGEN_AS_ROOT.c_str(), PAGEGEN_AS_ROOT.c_str(), root.c_str(), static_cast<char*>(nullptr),
               no_environment);
        _exit(127);
    }
    int status = 0;
    return waitpid(run, &status, 0) == run && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs pagegen on root `runs` times, one run after the other, in a child
// process of its own. Returns the child's pid; it exits with the number of
// runs that did not exit 0.
pid_t start_run_loop(const std::string& root, int runs) {
    pid_t loop = fork();
    if (loop != 0) return loop;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        if (!run_pagegen_quietly(root)) ++failed;
    }
    _exit(failed);
}

// Runs pagegen on root, one run after the other, in a child process of its
// own, `runs` times or until the time `until`, whichever comes first.
// Returns the child's pid; it exits with the number of runs made.
pid_t start_runs_until(const std::string& root, int runs, std::chrono::steady_clock::time_point until) {
    pid_t loop = fork();
    if (loop != 0) return loop;
    int made = 0;
    while (made < runs && std::chrono::steady_clock::now() < until) {
        run_pagegen_quietly(root);
        ++made;
    }
    _exit(made);
}

// Swaps the names a and b (renameat2 RENAME_EXCHANGE) in a loop, as the user
// owner, in a child process of its own, from its first swap on for as long as
// the object lives.
class SwapLoop {
public:
    SwapLoop(const std::string& a, const std::string& b, uid_t owner) {
        int swapping[2];
        if (pipe(swapping) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(swapping[0]);
            if (setgid(owner) != 0 || setuid(owner) != 0) _exit(100);
            if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) _exit(101);
            if (write(swapping[1], "s", 1) != 1) _exit(102);
            for (;;)
                renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }
        close(swapping[1]);
        char swapped = 0;
        started_ = pid_ != -1 && read(swapping[0], &swapped, 1) == 1;
        close(swapping[0]);
    }
    ~SwapLoop() {
        if (pid_ == -1) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    SwapLoop(const SwapLoop&) = delete;
    SwapLoop& operator=(const SwapLoop&) = delete;

    // True once the first swap is done.
    bool started() const { return started_; }

private:
    pid_t pid_ = -1;
    bool started_ = false;
};

TEST_F(PagegenRootOwnerTest, InstalledIniSwappedWithALinkBesideRunsNeverLeadsOutsideTheRoot) {
    // The owner keeps swapping the real installed.ini with a link to a file
    // in a folder only root may write: a run must never open anything
    // there, nor make, write or remove anything (its journal included).
    ASSERT_EQ(chmod(base.path().c_str(), 0711), 0);  // the owner reaches the root
    const std::string outside = base.make_dir("outside");
    base.write_file("outside/pwn.ini", "[root's]\nsecret=1\n\n");
    ASSERT_EQ(chmod(base.file("outside/pwn.ini").c_str(), 0600), 0);
    base.write_file("inst/installed.ini", "[old]\nv=1\n\n");
    plant_link(outside + "/pwn.ini", file("swap"), planted_user());
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_NE(watch, -1);
    ASSERT_NE(inotify_add_watch(watch, outside.c_str(), IN_ALL_EVENTS), -1);

    int runs = 0;
    {
        SwapLoop swapping(file("installed.ini"), file("swap"), planted_user());
        ASSERT_TRUE(swapping.started());
        // 300 runs in loops side by side, which take turns on the root; a
        // machine too slow for them (the sanitizers' build) makes fewer.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        std::vector<pid_t> loops;
        for (int i = 0; i < 4; ++i)
            loops.push_back(start_runs_until(root, 75, until));
        for (pid_t loop : loops) {
            int status = 0;
            ASSERT_EQ(waitpid(loop, &status, 0), loop);
            runs += WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        }
    }

    alignas(inotify_event) char events[4096];
    errno = 0;
    ssize_t length = read(watch, events, sizeof events);
    EXPECT_EQ(length, -1) << "events in the folder outside the root within " << runs << " runs, the first for '"
                          << (length > 0 ? reinterpret_cast<inotify_event*>(events)->name : "") << "'";
    EXPECT_EQ(errno, EAGAIN);
    close(watch);
    EXPECT_EQ(read_file(outside + "/pwn.ini"), "[root's]\nsecret=1\n\n");
    EXPECT_EQ(mode_of(outside + "/pwn.ini"), 0600u);
}

TEST(PagegenRunsOnOneRoot, TakeTurnsSoEveryRunSucceedsAndEveryPageIsWhole) {
    TempDir base;
    std::string root = base.make_dir("inst");
    base.write_file("inst/documentation/en/version.txt", "version=17.0.11.48\r\n");
    base.write_file("inst/support/upkv32.html", "old\n");
    constexpr int LOOPS = 4;
    constexpr int RUNS = 25;
    std::vector<pid_t> loops;
    for (int i = 0; i < LOOPS; ++i)
        loops.push_back(start_run_loop(root, RUNS));
    for (pid_t loop : loops) {
        int status = 0;
        ASSERT_EQ(waitpid(loop, &status, 0), loop);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "runs of one loop that failed";
    }
    EXPECT_TRUE(read_file(root + "/support/upkv32.html").ends_with(WHOLE_PAGE_END));
    for (const char* language : PAGE_FOLDER_LANGUAGES)
        EXPECT_TRUE(read_file(root + "/support/" + language + "/updchk.html").ends_with(WHOLE_PAGE_END)) << language;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

}  // namespace
