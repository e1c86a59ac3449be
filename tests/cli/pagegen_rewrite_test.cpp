// What pagegen leaves when it is stopped: installed.ini after a kill, a full
// disk or a file-size limit, and the files killed runs left beside pages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "core/posix/posixsyscalls.h"
#include "core/utmem.h"
#include "inst_inifile.h"
#include "install_paths.h"
#include "installed_ini.h"
#include "component_table.h"
#include "support/child_process.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"
#include "support/version_record_fixture.h"
#include "stray_page_files.h"
#include "support_pages.h"
#include <update_service_settings.h>  // generated into the build tree

namespace {

// The path of the program under test, given by the build.
const std::string PAGEGEN_PROGRAM = KORVA_PAGEGEN;

// installed.ini as an earlier run left it: three components, twelve entries.
const std::string EARLIER_INSTALLED_INI =
    "[Korvane::DB32]\nvendor=Nimbrel\np=KV:DB\nv=17.0.11.40\nos=SOLARIS_X86\n\n"
    "[Korvane::DOC_EN]\nvendor=Nimbrel\np=KV:DOC_EN\nv=17.0.11.40\nos=SOLARIS_X86\n\n"
    "[Korvane::TQ64]\nvendor=Nimbrel\np=KV:TQ\nv=17.0.11.40\nos=SOLARIS_X64\n\n"
    "[URLs]\nGetUpdates=x\nCheckYesNo=y\n\n";

// installed.ini of a root where no component is installed.
const std::string EMPTY_ROOT_INSTALLED_INI =
    std::string("[URLs]\nGetUpdates=") + UPDATE_SERVICE_BASE_URL +
    "/update_checker/updateservice&bitness=32\nCheckYesNo=" + UPDATE_SERVICE_BASE_URL +
    "/update_checker/updateservice&bitness=32&confirm=true\n\n";

// The last two lines of any complete page; a page ending with them was written whole.
const std::string PAGE_END = "</HTML>\n<html><body></body></html>\n";

size_t count_hidden_inputs(const std::string& page) {
    size_t count = 0;
    // Searching again from at + 1 counts every occurrence once. The earlier text gives 12 (three
    // sections of four keys).
    for (size_t at = page.find("type=\"hidden\""); at != std::string::npos; at = page.find("type=\"hidden\"", at + 1))
        ++count;
    return count;
}

// The names below folder that start with '.', one per line, in listing order.
std::string hidden_names_below(const std::string& folder) {
    // Full paths at any depth whose last part starts with '.'; the order is that of the directory
    // iterator.
    std::string names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string()[0] == '.') names += entry.path().string() + "\n";
    }
    return names;
}

// Opens installed.ini as the next writer would (a rewrite stopped part-way is
// undone then) and gives back its bytes.
std::string installed_ini_as_found_next(const std::string& path) {
    // The open runs the same recovery the next writer would, so a rewrite stopped part-way shows
    // as it would be found.
    c_cfg_inifile next(path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    EXPECT_TRUE(next.open()) << path;
    next.close();
    return read_file(path);
}

class PagegenRewriteTest : public testing::Test {
protected:
    TempDir base;
    std::string root = base.make_dir("inst");

    std::string file(const std::string& name) const { return root + "/" + name; }

    // Starts pagegen on root; the caller waits for it.
    pid_t start_pagegen() const {
        pid_t pid = fork();
        if (pid == 0) {
            // An empty environment, so the run does not depend on the test's own variables.
            char* const no_environment[] = {nullptr};
            execle(PAGEGEN_PROGRAM.c_str(), PAGEGEN_PROGRAM.c_str(), root.c_str(), static_cast<char*>(nullptr),
                   no_environment);
            // _exit skips the parent's atexit handlers and stream flushes in the child if exec
            // fails.
            _exit(127);
        }
        return pid;
    }

    // Runs pagegen on root to its end; its exit status, or -1 after a signal.
    int run_pagegen() const {
        int status = 0;
        waitpid(start_pagegen(), &status, 0);
        // A run ended by a signal counts as -1, never as a status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(PagegenRewriteTest, KilledRunsLeaveInstalledIniWholeAndTheNextRunRemovesWhatTheyLeftBesidePages) {
    base.write_file("inst/support/upkv32.html", "old\n");
    base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
    // Kills fall anywhere within the time of a whole run, most of them within
    // its first half, where installed.ini is written. The run is timed as the
    // fastest of three, so that one slow run on a busy machine does not put
    // most kills after the end.
    auto whole_run = std::chrono::microseconds::max();
    // The fastest of three runs sets the range the kill delays are drawn from.
    for (int timing = 0; timing < 3; ++timing) {
        auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(run_pagegen(), 0);
        whole_run =
            std::min(whole_run,
                     std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started));
    }
    // The undisturbed run gives the empty-root text, one of the two texts a killed run may leave.
    ASSERT_EQ(read_file(file("installed.ini")), EMPTY_ROOT_INSTALLED_INI);

    // A fixed seed gives the same delays on every run of the test.
    std::mt19937 random(30);
    std::uniform_int_distribution<long> delay(0, whole_run.count());
    constexpr int KILLS = 120;
    int killed_while_running = 0;
    for (int kill_number = 0; kill_number < KILLS; ++kill_number) {
        SCOPED_TRACE(kill_number);
        // Both files are reset before each kill, so each run starts from the earlier text.
        base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
        base.write_file("inst/support/upkv32.html", "old\n");
        long wait = delay(random);
        // Two kills in three have their delay halved: with a 40000 µs whole run and a draw of
        // 30000, kill 1 waits 15000 while kill 0 waits the whole 30000.
        if (kill_number % 3 != 0) wait /= 2;
        pid_t pid = start_pagegen();
        usleep(static_cast<useconds_t>(wait));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Only runs still going when SIGKILL arrived count; a run that had already exited counts
        // as none.
        if (WIFSIGNALED(status)) ++killed_while_running;

        std::string found = installed_ini_as_found_next(file("installed.ini"));
        // Either the old text or the whole new one, never a mix.
        EXPECT_TRUE(found == EARLIER_INSTALLED_INI || found == EMPTY_ROOT_INSTALLED_INI) << found;
        std::string page = read_file(file("support/upkv32.html"));
        EXPECT_TRUE(page == "old\n" || page.ends_with(PAGE_END)) << page;
    }
    std::string left_beside_pages = hidden_names_below(file("support"));
    std::printf("%d of %d runs were killed while running; they left beside pages:\n%s", killed_while_running, KILLS,
                left_beside_pages.c_str());
    // More than 30 of 120 runs must have been killed while running, or the timing failed to reach
    // the writes.
    EXPECT_GT(killed_while_running, KILLS / 4);

    // A clean run gives the new text and removes every file the killed runs left beside pages.
    ASSERT_EQ(run_pagegen(), 0);
    EXPECT_EQ(read_file(file("installed.ini")), EMPTY_ROOT_INSTALLED_INI);
    EXPECT_EQ(hidden_names_below(file("support")), "");
}

TEST_F(PagegenRewriteTest, InstalledIniThatCannotBeWrittenKeepsItsSectionsAndThePagesAreMadeFromThem) {
    base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
    // The rewrite of installed.ini goes through the system-call table; the
    // pages are written through the C library's streams, which reach the disk.
    ChildResult result = run_in_child([&] {
        // The unary + turns the capture-less lambda into a plain function pointer for the table.
        ScopedOverride full_write(
            posix_syscalls.write, +[](int, const void*, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
        ScopedOverride full_reserve(
            posix_syscalls.fallocate, +[](int, off_t, off_t) {
                errno = ENOSPC;
                return -1;
            });
        // 2 tells a failed setup apart from a failed check, which returns 1.
        if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
        c_inst_inifile ini(instinifile);
        InstalledIniResult written = write_installed_ini(ini);
        unsigned pages = regenerate_support_pages(ini);
        return written == InstalledIniResult::NOT_WRITTEN && pages == 1 ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.err;
    EXPECT_EQ(result.err, "pagegen: cannot write '" + file("installed.ini") + "': No space left on device\n");
    EXPECT_EQ(read_file(file("installed.ini")), EARLIER_INSTALLED_INI);
    for (const char* language : {"en", "de", "fr", "ja", "zh"}) {
        // Each page carries all 12 entries, made from the sections of the earlier text that was
        // kept.
        EXPECT_EQ(count_hidden_inputs(read_file(file(std::string("support/") + language + "/updchk.html"))), 12u)
            << language;
    }
}

TEST_F(PagegenRewriteTest, SomethingOtherThanItsJournalAtTheJournalsNameIsNamedAndLeftAlone) {
    const std::string journal = file("installed.ini-journal");
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(journal); }},
        {"a file that is no journal", [&] { base.write_file("inst/installed.ini-journal", "not a journal\n"); }},
        {"a symbolic link", [&] { std::filesystem::create_symlink(base.file("outside"), journal); }},
    };
    for (const auto& c : cases) {
        // The root is removed so that each case starts with only its own journal-named thing.
        std::filesystem::remove_all(root);
        base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
        c.make();
        // Any journal-named thing gives exit status 1 and one message.
        ChildResult result = run_program({PAGEGEN_PROGRAM, root}, {});
        EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, "pagegen: cannot write '" + file("installed.ini") +
                                  "': something other than its journal stands at '" + journal + "'\n")
            << c.name;
        EXPECT_EQ(read_file(file("installed.ini")), EARLIER_INSTALLED_INI) << c.name;
        // symlink_status counts a link whose target does not exist, so this checks the link itself
        // is still there.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(journal))) << c.name;
        // The link's target was never created, so pagegen did not write through the link.
        EXPECT_FALSE(std::filesystem::exists(base.file("outside"))) << c.name;
    }
}

int fchmod_refused_for_everyone(int fd, mode_t mode) {
    // Only a change to 0664 is refused; every other mode goes to the real fchmod.
    if (mode == 0664) {
        errno = EPERM;
        return -1;
    }
    return fchmod(fd, mode);
}

TEST_F(PagegenRewriteTest, InstalledIniThatCannotBeGivenItsModeIsSaidAndNotCountedWritten) {
    ChildResult result = run_in_child([&] {
        ScopedOverride refused(posix_syscalls.fchmod, &fchmod_refused_for_everyone);
        if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
        c_inst_inifile ini(instinifile);
        return write_installed_ini(ini) == InstalledIniResult::NOT_WRITTEN ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code;
    EXPECT_EQ(result.err, "pagegen: cannot set the mode of '" + file("installed.ini") + "': Operation not permitted\n");
    // The new text is in place though the mode could not be given, and the result is still
    // NOT_WRITTEN.
    EXPECT_EQ(read_file(file("installed.ini")), EMPTY_ROOT_INSTALLED_INI);
}

// Stands in for fstatat: the first look at installed.ini's own name finds
// that name given to another file, as when the root's owner swaps it during
// a rewrite; the file pagegen opened stays aside as "moved.ini".
bool installed_ini_swapped = false;
int fstatat_after_a_swap(int dir_fd, const char* path, struct stat* st, int flags) {
    // The flag makes the swap happen once, at the first look at the name.
    if (!installed_ini_swapped && std::string(path) == "installed.ini") {
        installed_ini_swapped = true;
        renameat(dir_fd, "installed.ini", dir_fd, "moved.ini");
        // An empty file is created at the old name; its descriptor is closed at once.
        close(openat(dir_fd, "installed.ini", O_WRONLY | O_CREAT | O_EXCL, 0644));
    }
    return fstatat(dir_fd, path, st, flags);
}

TEST_F(PagegenRewriteTest, InstalledIniSwappedDuringItsRewriteIsSaidToHaveBeenReplacedAndNeitherFileIsChanged) {
    base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
    ChildResult result = run_in_child([&] {
        ScopedOverride swapped(posix_syscalls.fstatat, &fstatat_after_a_swap);
        if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
        c_inst_inifile ini(instinifile);
        return write_installed_ini(ini) == InstalledIniResult::NOT_WRITTEN ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code;
    EXPECT_EQ(result.err, "pagegen: cannot write '" + file("installed.ini") +
                              "': it was replaced or removed while pagegen used it\n");
    EXPECT_EQ(read_file(file("moved.ini")), EARLIER_INSTALLED_INI);
    EXPECT_EQ(read_file(file("installed.ini")), "");
    // No journal is left beside the file after the refused rewrite.
    EXPECT_FALSE(std::filesystem::exists(file("installed.ini-journal")));
}

// The library's allocations, counted; the one whose number is
// failing_allocation fails (the out-of-memory hook asks for no retry).
unsigned allocations_made = 0;
// 0 is never reached, since the counter starts at 1 on the first call, so 0 means no allocation
// fails.
unsigned failing_allocation = 0;

void* malloc_failing_once(std::size_t size) {
    // The counter rises on every call, so with failing_allocation 3 the third allocation or
    // reallocation gives null.
    return ++allocations_made == failing_allocation ? nullptr : std::malloc(size);
}
void* realloc_failing_once(void* block, std::size_t size) {
    return ++allocations_made == failing_allocation ? nullptr : std::realloc(block, size);
}
unsigned no_retry() { return 0; }
const a_utmem_backend FAILING_ONCE = {malloc_failing_once, realloc_failing_once, no_retry};

TEST_F(PagegenRewriteTest, AnAllocationFailingAnywhereLeavesTheOldTextOrTheWholeNewOneAndSaysSoOnce) {
    // A library with a version record and a version file make components found, so the new text
    // differs from the earlier one.
    base.write_file("inst/lib32/libqxserv17_r.so",
                    bytes_with_record_at(product_version_record("s", 17, 0, 11, 48), 64));
    base.write_file("inst/documentation/en/version.txt", "version=17.0.11.40\n");
    // Writes installed.ini over its earlier text with the n-th allocation
    // failing; prints the result and whether that allocation was reached.
    auto write_failing = [&](unsigned n) {
        base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
        // Each write runs in a child of its own, so a failed allocation leaves nothing behind for
        // the next n.
        return run_in_child([&] {
            if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
            c_inst_inifile ini(instinifile);
            allocations_made = 0;
            failing_allocation = n;
            ut_set_memory_backend(&FAILING_ONCE);
            InstalledIniResult written = write_installed_ini(ini);
            // The default allocator is restored before the result is printed.
            ut_set_memory_backend(nullptr);
            // The leading newline keeps the line apart from any output before it; reached is 1
            // when the write made at least n allocations.
            std::printf("\nresult %d reached %d\n", static_cast<int>(written), allocations_made >= n ? 1 : 0);
            return 0;
        });
    };
    // With no allocation failing, the whole new text is recorded for the checks below.
    ChildResult whole = write_failing(0);
    ASSERT_TRUE(whole.exited_with(0)) << whole.err;
    const std::string new_text = read_file(file("installed.ini"));
    ASSERT_NE(new_text.find("[Korvane::DOC_EN]"), std::string::npos) << new_text;
    const std::string line_start = "pagegen: cannot write '" + file("installed.ini") + "': ";
    for (unsigned n = 1; n < 5000; ++n) {
        SCOPED_TRACE(n);
        ChildResult run = write_failing(n);
        ASSERT_TRUE(run.exited_with(0)) << run.exit_code << " " << run.signal;
        // rfind takes the last report, which is the one printf wrote.
        const size_t at = run.out.rfind("result ");
        ASSERT_NE(at, std::string::npos);
        int written = -1;
        int reached = 0;
        ASSERT_EQ(std::sscanf(run.out.c_str() + at, "result %d reached %d", &written, &reached), 2);
        const std::string text = read_file(file("installed.ini"));
        switch (static_cast<InstalledIniResult>(written)) {
            case InstalledIniResult::WRITTEN:
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(text, new_text);
                break;
            case InstalledIniResult::NOT_WRITTEN:
                // A write that was not done says so in exactly one line.
                EXPECT_TRUE(run.err.starts_with(line_start)) << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
                EXPECT_EQ(text, EARLIER_INSTALLED_INI);
                break;
            // Running out of memory leaves the old text and says nothing.
            case InstalledIniResult::OUT_OF_MEMORY:
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(text, EARLIER_INSTALLED_INI);
                break;
            default:
                ADD_FAILURE() << "result " << written;
        }
        // Fewer than n allocations means nothing failed; the write must then be whole, and every
        // later n would be the same.
        if (!reached) {
            EXPECT_EQ(static_cast<InstalledIniResult>(written), InstalledIniResult::WRITTEN);
            return;
        }
    }
    ADD_FAILURE() << "more allocations than the test expects";
}

TEST_F(PagegenRewriteTest, ComponentWhoseVersionCouldNotBeMadeLeavesTheOldTextAndIsNotSaid) {
    base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
    ChildResult result = run_in_child([&] {
        if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
        // Found present, its version object not allocated.
        Components[0].state = COMPONENT_PRESENT;
        Components[0].version = nullptr;
        c_inst_inifile ini(instinifile);
        return write_installed_ini(ini) == InstalledIniResult::OUT_OF_MEMORY ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.signal;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(file("installed.ini")), EARLIER_INSTALLED_INI);
}

TEST_F(PagegenRewriteTest, InstalledIniLongerThanTheFileSizeLimitAndEveryPageAreKept) {
    // The earlier installed.ini is longer than the limit: saving it before a
    // rewrite, and any page, would reach past it.
    constexpr rlim_t LIMIT = 1024;
    // The padding alone is 1200 bytes, so the earlier text is longer than the 1024-byte limit.
    const std::string earlier = EARLIER_INSTALLED_INI + "[Padding]\nk=" + std::string(1200, 'p') + "\n\n";
    base.write_file("inst/installed.ini", earlier);
    base.write_file("inst/support/upkv32.html", "old\n");
    ChildResult result = run_program_with_file_size_limit({PAGEGEN_PROGRAM, root}, {}, LIMIT);
    EXPECT_TRUE(result.exited_with(1)) << result.exit_code << " " << result.signal;
    // Only the first line of the error output is compared.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
              "pagegen: cannot write '" + file("installed.ini") + "': File too large");
    EXPECT_EQ(read_file(file("installed.ini")), earlier);
    EXPECT_EQ(read_file(file("support/upkv32.html")), "old\n");
    EXPECT_FALSE(std::filesystem::exists(file("support/en/updchk.html")));
    // No file was left beside any page or file anywhere under the root.
    EXPECT_EQ(hidden_names_below(root), "");
}

TEST_F(PagegenRewriteTest, RemovesOnlyRegularFilesNamedExactlyAsItsOwnFilesBesidePages) {
    base.write_file("inst/support/upkv32.html", "old\n");
    base.write_file("outside", "not pagegen's\n");
    // Each stray is a dot, a page's name, a dot and sixteen upper-case hex digits, in a folder
    // where pages are written.
    const std::vector<std::string> strays = {
        "inst/support/.upkv32.html.0123456789ABCDEF",
        "inst/support/.updchk.html.FEDCBA9876543210",
        "inst/support/en/.updchk.html.00000000000000AF",
        "inst/support/zh/.upgx32.html.9999999999999999",
    };
    const std::vector<std::string> kept = {
        "inst/support/.upkv32.html.0123456789abcdef",     // lower-case digits
        "inst/support/.upkv32.html.0123456789ABCDE",      // 15 digits
        "inst/support/.upkv32.html.0123456789ABCDEF0",    // 17 digits
        "inst/support/.upkv32.html.0123456789ABCDEG",     // not a digit
        "inst/support/.index.html.0123456789ABCDEF",      // not one of its pages
        "inst/support/upkv32.html.0123456789ABCDEF",      // no leading dot
        "inst/support/_upkv32.html.0123456789ABCDEF",     // another first character
        "inst/support/.someone.htm.0123456789ABCDEF",     // another name as long as a page's
        "inst/support/.upkv32.html-0123456789ABCDEF",     // another separator
        "inst/.updchk.html.0123456789ABCDEF",             // a folder it writes no page in
        "inst/support/xx/.updchk.html.0123456789ABCDEF",  // likewise
    };
    for (const std::string& name : strays)
        base.write_file(name, "stray\n");
    for (const std::string& name : kept)
        base.write_file(name, "kept\n");
    base.make_dir("inst/support/de/.updchk.html.0123456789ABCDEF");
    base.make_dir("inst/support/fr");
    // From inst/support/fr the relative target resolves to base/outside.
    ASSERT_EQ(symlink("../../../outside", base.file("inst/support/fr/.updchk.html.0123456789ABCDEF").c_str()), 0);

    ASSERT_EQ(run_pagegen(), 0);
    for (const std::string& name : strays)
        EXPECT_FALSE(std::filesystem::exists(base.file(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(read_file(base.file(name)), "kept\n") << name;
    // A folder or a link at a stray's name is no regular file, so both are left, and the link's
    // target keeps its text.
    EXPECT_TRUE(std::filesystem::is_directory(base.file("inst/support/de/.updchk.html.0123456789ABCDEF")));
    EXPECT_TRUE(std::filesystem::is_symlink(base.file("inst/support/fr/.updchk.html.0123456789ABCDEF")));
    EXPECT_EQ(read_file(base.file("outside")), "not pagegen's\n");
}

TEST_F(PagegenRewriteTest, InstalledIniThatMayBeReadButNotWrittenGivesOneLineAndPagesMadeFromItsText) {
    base.write_file("inst/installed.ini", EARLIER_INSTALLED_INI);
    ASSERT_EQ(chmod(file("installed.ini").c_str(), 0444), 0);
    // Root may write any file: as root, the run is made as the user nobody.
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user nobody to run pagegen as";
    // Folders open to all let nobody create the pages, while installed.ini stays read-only.
    for (const std::string& folder : {base.path(), root})
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0) << folder;
    ChildResult result = run_in_child([&] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) {
            return 126;
        }
        char* const no_environment[] = {nullptr};
        execle(PAGEGEN_PROGRAM.c_str(), PAGEGEN_PROGRAM.c_str(), root.c_str(), static_cast<char*>(nullptr),
               no_environment);
        return 127;
    });
    // The refused write gives exit status 1 with one line, and the pages are still made from the
    // earlier text.
    EXPECT_TRUE(result.exited_with(1)) << result.exit_code << " " << result.err;
    EXPECT_EQ(result.err, "pagegen: cannot write '" + file("installed.ini") + "': Permission denied\n");
    EXPECT_EQ(read_file(file("installed.ini")), EARLIER_INSTALLED_INI);
    for (const char* language : {"en", "de", "fr", "ja", "zh"}) {
        EXPECT_EQ(count_hidden_inputs(read_file(file(std::string("support/") + language + "/updchk.html"))), 12u)
            << language;
    }
}

TEST_F(PagegenRewriteTest, StrayBesideAPageIsKeptInSupportWhereNoPageOfItsOwnWasWritten) {
    // Unlike the earlier test, no upkv32.html stands in support beforehand, so the stray there is
    // kept while the one in en is removed.
    base.write_file("inst/support/.upkv32.html.0123456789ABCDEF", "kept\n");
    base.write_file("inst/support/en/.upkv32.html.0123456789ABCDEF", "stray\n");
    ASSERT_EQ(run_pagegen(), 0);
    EXPECT_EQ(read_file(file("support/.upkv32.html.0123456789ABCDEF")), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(file("support/en/.upkv32.html.0123456789ABCDEF")));
}

// fstatat as it answers for a file another run removed after it was listed.
int fstatat_of_a_file_gone(int, const char*, struct stat*, int) {
    // ENOENT, as when the file was removed after it was listed.
    errno = ENOENT;
    return -1;
}

// Calls of the stray removal as they answer when another run removed the
// stray first, when it may not be removed, when the folder cannot be read on
// or cannot be listed at all.
int unlinkat_after_another_run(int dir_fd, const char* path, int flags) {
    // The stray is really removed, then the call reports ENOENT, as when another run removed it
    // first.
    unlinkat(dir_fd, path, flags);
    errno = ENOENT;
    return -1;
}
int unlinkat_not_permitted(int, const char*, int) {
    errno = EPERM;
    return -1;
}
struct dirent* readdir_that_fails(DIR*) {
    errno = EIO;
    return nullptr;
}
DIR* fdopendir_that_fails(int) {
    errno = ENOMEM;
    return nullptr;
}

TEST_F(PagegenRewriteTest, StrayThatCannotBeRemovedOrListedIsSaidOnceAndFailsTheRemovalWithoutALeak) {
    const std::string folder = file("support");
    const std::string stray = folder + "/.updchk.html.0123456789ABCDEF";
    const char* const pages[] = {"updchk.html", nullptr};
    const struct {
        const char* name;
        std::function<void()> fail;
        unsigned result;
        std::string err;
    } cases[] = {
        {"removed first by another run", [] { posix_syscalls.unlinkat = &unlinkat_after_another_run; }, 1, ""},
        {"not permitted", [] { posix_syscalls.unlinkat = &unlinkat_not_permitted; }, 0,
         "pagegen: cannot remove '" + stray + "': Operation not permitted\n"},
        {"the listing fails", [] { posix_syscalls.readdir = &readdir_that_fails; }, 0,
         "pagegen: cannot remove stray files from '" + folder + "': Input/output error\n"},
        {"no listing can be made", [] { posix_syscalls.fdopendir = &fdopendir_that_fails; }, 0,
         "pagegen: cannot remove stray files from '" + folder + "': Cannot allocate memory\n"},
    };
    for (const auto& c : cases) {
        base.write_file("inst/support/.updchk.html.0123456789ABCDEF", "stray\n");
        // Each case runs in a child, so the table entries that c.fail() sets are never restored
        // but end with the child.
        ChildResult result = run_in_child([&] {
            int folder_fd = _posix_open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
            if (folder_fd == -1) return 2;
            // Counted after the folder was opened, so equality afterwards shows the removal closed
            // everything it opened.
            const int descriptors = open_descriptor_count();
            c.fail();
            // The result counts strays removed: 1 when another run removed the stray first, 0 with
            // one message for each other failure.
            unsigned removed = remove_stray_page_files(folder_fd, folder.c_str(), pages);
            return removed == c.result && open_descriptor_count() == descriptors ? 0 : 1;
        });
        EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

TEST_F(PagegenRewriteTest, StrayThatAnotherRunRemovedFirstIsNoFailureAndNothingIsSaid) {
    base.write_file("inst/support/.updchk.html.0123456789ABCDEF", "stray\n");
    const std::string folder = file("support");
    const char* const pages[] = {"updchk.html", nullptr};
    ChildResult result = run_in_child([&] {
        int folder_fd = _posix_open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
        if (folder_fd == -1) return 2;
        ScopedOverride gone(posix_syscalls.fstatat, &fstatat_of_a_file_gone);
        // A stray gone between the listing and its check still counts as one removed, and nothing
        // is said.
        return remove_stray_page_files(folder_fd, folder.c_str(), pages) == 1 ? 0 : 1;
    });
    EXPECT_TRUE(result.exited_with(0)) << result.exit_code;
    EXPECT_EQ(result.err, "");
}

}  // namespace
