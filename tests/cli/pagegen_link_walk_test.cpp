// pagegen's walk below the root: the limit on the links one path may follow,
// whose links it follows when run as an ordinary user, and what it says when
// a name changes while it reads it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/posix/posixsyscalls.h"
#include "inst_inifile.h"
#include "install_paths.h"
#include "name_race.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support_pages.h"
#include <update_service_settings.h>  // generated into the build tree

namespace pagegen_link_walk_test {
namespace {

const std::string PAGEGEN_WALKING = KORVA_PAGEGEN;
const std::string PAGE_END = "</HTML>\n<html><body></body></html>\n";

// Makes link at path (creating its folder) to target.
void make_link(const std::string& target, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

TEST(PagegenLinkWalk, FollowsFortyLinksOnOnePathAndNoMoreWithOneLineAndNoCrash) {
    // support/en is the first link of each chain; the chain's others lead
    // one to the next, the last to a folder.
    const struct {
        const char* name;
        int links;  // 0: support/en leads to itself
        bool followed;
    } cases[] = {
        {"forty links", 40, true},
        {"forty-one links", 41, false},
        {"a link to itself", 0, false},
    };
    for (const auto& c : cases) {
        TempDir tree;
        const std::string root = tree.make_dir("inst");
        const std::string folder = tree.make_dir("folder");
        const std::string en = root + "/support/en";
        if (c.links == 0) {
            make_link("en", en);
        } else {
            make_link(tree.file("chain/1"), en);
            for (int i = 1; i < c.links - 1; ++i)
                make_link(tree.file("chain/" + std::to_string(i + 1)), tree.file("chain/" + std::to_string(i)));
            make_link(folder, tree.file("chain/" + std::to_string(c.links - 1)));
        }
        ChildResult result = run_program({PAGEGEN_WALKING, root}, {});
        if (c.followed) {
            EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.err;
            EXPECT_TRUE(read_file(folder + "/updchk.html").ends_with(PAGE_END)) << c.name;
            continue;
        }
        EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code << " " << result.signal;
        EXPECT_EQ(result.err, "pagegen: cannot create folder '" + en + "': Too many levels of symbolic links\n")
            << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name;
    }
}

// Runs pagegen on root with no environment, as a user that mode bits stop
// (become_unprivileged). Exit status 127 when pagegen cannot be started.
ChildResult run_pagegen_unprivileged(const std::string& root) {
    return run_in_child([&] {
        if (!become_unprivileged()) return 126;
        char* const no_environment[] = {nullptr};
        execle(PAGEGEN_WALKING.c_str(), PAGEGEN_WALKING.c_str(), root.c_str(), static_cast<char*>(nullptr),
               no_environment);
        return 127;
    });
}

// A user other than root and nobody, for files and links of a third owner.
constexpr uid_t THIRD_USER = 4242;

TEST(PagegenLinkWalk, AsAnOrdinaryUserFollowsRootsLinksAndItsOwnAndAnothersOnlyToTheirOwnFiles) {
    SKIP_UNLESS_ROOT("links of root, of nobody and of a third user are planted, and pagegen runs as nobody");
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TempDir tree;
    ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
    const std::string root = tree.make_dir("inst");
    ASSERT_EQ(chown(root.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // Marker links of each owner, each to a version file of its own.
    const struct {
        const char* language;
        uid_t link_owner;
        uid_t target_owner;
    } links[] = {
        {"en", 0, THIRD_USER},               // root's: followed wherever it leads
        {"de", nobody->pw_uid, THIRD_USER},  // the running user's: likewise
        {"fr", THIRD_USER, 0},               // another's to a file of root's: not followed
        {"ja", THIRD_USER, THIRD_USER},      // another's to a file of its own: followed
    };
    int build = 1;
    for (const auto& l : links) {
        std::string target =
            tree.write_file(std::string("versions/") + l.language, "version=18.1.0." + std::to_string(build++) + "\n");
        ASSERT_EQ(chown(target.c_str(), l.target_owner, 0), 0);
        std::string link = root + "/documentation/" + l.language + "/version.txt";
        make_link(target, link);
        ASSERT_EQ(lchown(link.c_str(), l.link_owner, 0), 0);
    }
    ChildResult result = run_pagegen_unprivileged(root);
    if (result.exited_with(127)) GTEST_SKIP() << "pagegen cannot be started as nobody from this folder";
    ASSERT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.err;
    const std::string ini = read_file(root + "/installed.ini");
    const std::string key = std::string("GetUpdates=") + UPDATE_SERVICE_BASE_URL + "/update_checker/updateservice?";
    ASSERT_NE(ini.find(key), std::string::npos) << ini;
    const size_t start = ini.find(key) + key.size();
    EXPECT_EQ(ini.substr(start, ini.find('\n', start) - start),
              "vendor1=Nimbrel&p1=KV:DOC_EN&v1=18.1.0.1&os1=SOLARIS_X86&p2=KV:DOC_DE&v2=18.1.0.2&p3=KV:DOC_JA"
              "&v3=18.1.0.4&bitness=32");
}

TEST(PagegenLinkWalk, AnOrdinaryUserReachesTheRootThroughAFolderItMayOnlySearch) {
    // The root as given, below the folder "home" that the user may only
    // search: the root itself, the user's link to it (its target read from
    // "home"), and the user's link on the way to "home" itself.
    for (const char* given : {"home/inst", "home/link-to-inst", "home/here/inst"}) {
        TempDir tree;
        const std::string home = tree.make_dir("home");
        const std::string root = tree.make_dir("home/inst");
        ASSERT_EQ(symlink("inst", (home + "/link-to-inst").c_str()), 0);
        ASSERT_EQ(symlink(".", (home + "/here").c_str()), 0);
        if (running_as_root()) {
            // pagegen runs as nobody, who owns the root and the links.
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            for (const char* name : {"inst", "link-to-inst", "here"})
                ASSERT_EQ(lchown((home + "/" + name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            for (const std::string& folder : {tree.path(), home})
                ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
        } else {
            ASSERT_EQ(chmod(home.c_str(), 0111), 0);
        }
        ChildResult result = run_pagegen_unprivileged(tree.file(given));
        if (result.exited_with(127)) GTEST_SKIP() << "pagegen cannot be started as nobody from this folder";
        EXPECT_TRUE(result.exited_with(0)) << given << ": " << result.exit_code << " " << result.err;
        EXPECT_TRUE(read_file(root + "/support/en/updchk.html").ends_with(PAGE_END)) << given;
    }
}

// The folder "support" of the root in the test below, whose "en" is
// exchanged with "decoy" beside it once made and examined.
std::string support_folder;

int mkdirat_then_arm(int dir_fd, const char* path, mode_t mode) {
    int result = mkdirat(dir_fd, path, mode);
    if (result == 0 && std::string(path) == "en")
        exchange_when_examined(support_folder + "/en", support_folder + "/decoy");
    return result;
}

TEST(PagegenLinkWalk, AFolderSwappedWhileItIsReadIsSaidToHaveChangedAndNothingInItsPlaceIsUsed) {
    const struct {
        const char* name;
        const char* decoy;  // "file", "folder" or "link" (to a folder outside the root)
    } cases[] = {{"a file", "file"}, {"another folder", "folder"}, {"a link to a folder outside", "link"}};
    for (const auto& c : cases) {
        TempDir tree;
        const std::string root = tree.make_dir("inst");
        const std::string outside = tree.make_dir("outside");
        tree.write_file("inst/installed.ini", "[URLs]\nGetUpdates=x\nCheckYesNo=y\n\n");
        const std::string decoy = root + "/support/decoy";
        if (c.decoy == std::string("file")) {
            tree.write_file("inst/support/decoy", "a file\n");
        } else if (c.decoy == std::string("folder")) {
            tree.make_dir("inst/support/decoy");
        } else {
            make_link(outside, decoy);
        }
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_NE(watch, -1);
        ASSERT_NE(inotify_add_watch(watch, outside.c_str(), IN_ALL_EVENTS), -1);
        ChildResult result = run_in_child([&] {
            if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
            c_inst_inifile ini(instinifile);
            support_folder = root + "/support";
            ScopedOverride arm(posix_syscalls.mkdirat, &mkdirat_then_arm);
            NameRace swapping;
            return static_cast<int>(regenerate_support_pages(ini));
        });
        alignas(inotify_event) char events[4096];
        EXPECT_EQ(read(watch, events, sizeof events), -1) << c.name << ": the folder outside was opened";
        close(watch);
        EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err,
                  "pagegen: cannot create folder '" + root + "/support/en': it changed while pagegen read it\n")
            << c.name;
        if (c.decoy == std::string("file")) {
            EXPECT_EQ(read_file(root + "/support/en"), "a file\n");
        } else if (c.decoy == std::string("folder")) {
            EXPECT_TRUE(std::filesystem::is_empty(root + "/support/en")) << c.name;
        }
        EXPECT_TRUE(read_file(root + "/support/de/updchk.html").ends_with(PAGE_END)) << c.name;
    }
}

TEST(PagegenLinkWalk, APageExchangedWithAFifoAfterItsCheckIsNeverOpened) {
    TempDir tree;
    const std::string root = tree.make_dir("inst");
    tree.write_file("inst/installed.ini", "[URLs]\nGetUpdates=x\nCheckYesNo=y\n\n");
    const std::string page = tree.write_file("inst/support/upkv32.html", "old\n");
    const std::string fifo = tree.file("inst/support/fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ChildResult result = run_in_child([&] {
        if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
        c_inst_inifile ini(instinifile);
        exchange_when_examined(page, fifo);
        NameRace racing;
        regenerate_support_pages(ini);
        std::printf("exchanged: %s, a FIFO opened: %s\n", exchanged_after_examination() ? "yes" : "no",
                    opened_a_special_file() ? "yes" : "no");
        return 0;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code;
    EXPECT_EQ(result.out, "exchanged: yes, a FIFO opened: no\n");
    EXPECT_EQ(result.err, "pagegen: cannot write '" + page + "': Not a regular file\n");
    EXPECT_EQ(read_file(fifo), "old\n");
}

}  // namespace
}  // namespace pagegen_link_walk_test
