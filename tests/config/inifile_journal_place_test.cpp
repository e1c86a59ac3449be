// Where a rewrite's journal may go when the file's name is swapped with a
// symbolic link (renameat2 RENAME_EXCHANGE, as a hostile owner of the folder
// would do it) at any moment between the object's build and the journal's
// creation: only beside a name that is, right then, the very file open;
// otherwise the rewrite fails with ESTALE, the file keeps its old text, and
// nothing is made anywhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/temp_dir.h"

namespace {

// The two names the swap exchanges, for the seam below.
std::string swapped_file_name;
std::string swapped_link_name;
bool swap_on_next_read = false;
ino_t swap_after_syncing = 0;  // the inode whose next sync swaps the names; 0: none

void swap_names() {
    ASSERT_EQ(renameat2(AT_FDCWD, swapped_file_name.c_str(), AT_FDCWD, swapped_link_name.c_str(), RENAME_EXCHANGE), 0);
}

// A read that first swaps the names once: the rewrite reads the file to find
// its first change after it settled the old journal, just before it makes
// the new one.
ssize_t read_after_swapping(int fd, void* buffer, size_t count) {
    if (swap_on_next_read) {
        swap_on_next_read = false;
        swap_names();
    }
    return ::read(fd, buffer, count);
}

// An fsync that swaps the names once, after it synced the file of inode
// swap_after_syncing: the rewrite syncs the file's new text just before it
// makes its journal invalid and removes it.
int fsync_swapping_after_the_file(int fd) {
    const int result = ::fsync(fd);
    struct stat status;
    if (swap_after_syncing != 0 && ::fstat(fd, &status) == 0 && status.st_ino == swap_after_syncing) {
        swap_after_syncing = 0;
        swap_names();
    }
    return result;
}

// A lockf that swaps the names once it holds the lock.
int lockf_after_swapping(int fd, int function, off_t size) {
    const int result = ::lockf(fd, function, size);
    swap_names();
    return result;
}

// When the names are swapped: the link stands at the file's name while it
// is so, the file itself at the other times.
enum class Swap { AT_BUILD, AT_REWRITE, AT_BUILD_AND_REWRITE, WHILE_THE_REWRITE_READS };

struct a_swap_case {
    const char* name;
    Swap swap;
    bool rewritten;
};

class IniJournalPlace : public ::testing::Test {
protected:
    void SetUp() override {
        dir.make_dir("outside");
        dir.write_file("app.ini", SECRET_TEXT);
        ASSERT_EQ(::symlink(dir.file("outside/app.ini").c_str(), dir.file("swap").c_str()), 0);
        swapped_file_name = dir.file("app.ini");
        swapped_link_name = dir.file("swap");
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_NE(watch, -1);
        ASSERT_NE(inotify_add_watch(watch, dir.file("outside").c_str(), IN_ALL_EVENTS), -1);
    }
    void TearDown() override { ::close(watch); }

    // The name of the first thing that happened in the folder outside, "" when nothing did.
    std::string first_event_outside() const {
        alignas(inotify_event) char events[4096];
        const ssize_t length = ::read(watch, events, sizeof events);
        if (length <= 0) return "";
        const auto* event = reinterpret_cast<const inotify_event*>(events);
        return event->len > 0 ? event->name : "(the folder itself)";
    }

    // Forgets what happened in the folder outside so far.
    void forget_events_outside() const {
        while (!first_event_outside().empty()) {
        }
    }

    // The path the file itself stands at now.
    std::string file_now() const {
        return std::filesystem::is_symlink(dir.file("app.ini")) ? dir.file("swap") : dir.file("app.ini");
    }

    TempDir dir;
    int watch = -1;
};

TEST_F(IniJournalPlace, ARewriteMakesItsJournalOnlyBesideANameThatIsTheFileOpen) {
    const a_swap_case cases[] = {
        // The journal looks for the file beside the link's target first,
        // then through the name once more.
        {"the link at the build only", Swap::AT_BUILD, true},
        {"the link at the rewrite", Swap::AT_REWRITE, false},
        {"the link at the build and at the rewrite", Swap::AT_BUILD_AND_REWRITE, false},
        {"the link swapped in while the rewrite reads the file", Swap::WHILE_THE_REWRITE_READS, false},
    };
    for (const a_swap_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.swap == Swap::AT_BUILD || c.swap == Swap::AT_BUILD_AND_REWRITE) swap_names();
        IniFileProbe file(dir.file("app.ini"));
        if (c.swap == Swap::AT_BUILD || c.swap == Swap::AT_BUILD_AND_REWRITE) swap_names();
        ASSERT_EQ(file.open(), 1u);
        if (c.swap == Swap::AT_REWRITE || c.swap == Swap::AT_BUILD_AND_REWRITE) swap_names();
        swap_on_next_read = c.swap == Swap::WHILE_THE_REWRITE_READS;
        unsigned char written = 0;
        errno = 0;
        {
            ScopedOverride swapping(posix_syscalls.read, &read_after_swapping);
            written = file.write_section(make_test_section("secret", {{"password", "changed"}}).get());
        }
        const int error = errno;
        file.close();
        EXPECT_FALSE(swap_on_next_read);
        EXPECT_EQ(first_event_outside(), "");
        EXPECT_EQ(written, c.rewritten ? 1u : 0u);
        if (c.rewritten) {
            EXPECT_EQ(read_file(dir.file("app.ini")), "[secret]\npassword=changed\n\n");
        } else {
            EXPECT_EQ(error, ESTALE);
            EXPECT_EQ(read_file(file_now()), SECRET_TEXT);
        }
        EXPECT_FALSE(path_exists(dir.file("app.ini-journal")));
        EXPECT_FALSE(path_exists(dir.file("swap-journal")));
        if (std::filesystem::is_symlink(dir.file("app.ini"))) swap_names();
        overwrite_in_place(dir.file("app.ini"), SECRET_TEXT);
    }
}

TEST_F(IniJournalPlace, AWriterWhoseFileLostItsNameLeavesAStoppedRewriteForTheNextOne) {
    // The link takes the file's name while a writer waits for the file's
    // lock: the writer's open fails and touches no journal, neither the
    // file's nor the one beside the link's target (to the writer, a stale
    // one); the next writer through the name, the file back at it, puts the
    // old text back.
    dir.write_file("outside/app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(dir.file("outside/app.ini"), "outside");
    const std::string outside_journal = read_file(dir.file("outside/app.ini-journal"));
    forget_events_outside();
    rewrite_ended_before_journal_removal(dir.file("app.ini"), "changed");
    ASSERT_TRUE(path_exists(dir.file("app.ini-journal")));
    IniFileProbe writer(dir.file("app.ini"));
    errno = 0;
    {
        ScopedOverride swapping(posix_syscalls.lockf, &lockf_after_swapping);
        EXPECT_EQ(writer.open(), 0u);
    }
    EXPECT_EQ(errno, ESTALE);
    EXPECT_TRUE(path_exists(dir.file("app.ini-journal")));
    EXPECT_EQ(first_event_outside(), "");
    EXPECT_EQ(read_file(dir.file("outside/app.ini-journal")), outside_journal);
    swap_names();
    expect_old_password_found(dir.file("app.ini"));
    EXPECT_FALSE(path_exists(dir.file("app.ini-journal")));
}

TEST_F(IniJournalPlace, AJournalMadeInvalidBesideANameALinkTookIsLeftForTheNextWriter) {
    IniFileProbe file(dir.file("app.ini"));
    ASSERT_EQ(file.open(), 1u);
    swap_after_syncing = status_of(dir.file("app.ini")).st_ino;
    {
        ScopedOverride swapping(posix_syscalls.fsync, &fsync_swapping_after_the_file);
        EXPECT_EQ(file.write_section(make_test_section("secret", {{"password", "changed"}}).get()), 1u);
    }
    file.close();
    EXPECT_EQ(swap_after_syncing, 0u);
    EXPECT_TRUE(path_exists(dir.file("app.ini-journal")));
    swap_names();
    expect_password_found(dir.file("app.ini"), "changed");
    EXPECT_FALSE(path_exists(dir.file("app.ini-journal")));
    EXPECT_EQ(first_event_outside(), "");
}

}  // namespace
