// genHTML, the update-check page of pagegen, over INI files and INI objects
// made for each case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/posix/posixsyscalls.h"
#include "page_template.h"
#include "file_mode.h"
#include "support/child_process.h"
#include "support/deep_path.h"
#include "support/open_descriptors.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"
#include "support/unprivileged.h"

namespace {

class PagegenPageTest : public testing::Test {
protected:
    TempDir dir;

    // The hidden-input lines of a page: the text between the form's opening
    // line and the submit button's font line.
    static std::string inputs_of(const std::string& page) {
        // The form's opening line is searched from the start of the page, so the first form with
        // this id is the one whose inputs are returned.
        size_t start = page.find("id=\"frmcheck\">\n");
        size_t end = page.find("\t<FONT");
        // A marker text rather than an exception, so a page without the form fails the EXPECT_EQ
        // and shows the marker beside the expected inputs.
        if (start == std::string::npos || end == std::string::npos) return "(no form)";
        // 15 is the length of the matched text id="frmcheck">\n, so the result starts at the first
        // input line.
        start += 15;
        return page.substr(start, end - start);
    }

    // The names in the scratch folder, in order, one per line.
    std::string names_in_dir() const {
        // A std::set sorts the names, so the listing does not depend on directory order; names
        // starting with '.' sort before letters, e.g. ".page.html.X" comes before "installed.ini".
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        std::string listing;
        for (const std::string& name : names)
            listing += name + "\n";
        return listing;
    }
};

// Inputs are named key plus section number. [urls] gives no input and takes no number, so [First]
// is 1 and [Second] is 2 (vendor1, p1, p2, v2), though [urls] comes first in the file.
TEST_F(PagegenPageTest, NumbersSectionsInFileOrderAndSkipsUrlsInAnyCase) {
    std::string ini_path = dir.write_file("installed.ini",
                                          "[urls]\nGetUpdates=http://x/?a=1&b=2\n\n"
                                          "[First]\nvendor=Nimbrel\np=KV:DB\n\n"
                                          "[Second]\np=KV:TQ\nv=17.0.11.1\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.file("page.html");
    // The language changes nothing in the hidden inputs; LANG_FR here and LANG_EN elsewhere give
    // the same form lines.
    ASSERT_EQ(genHTML(page.c_str(), &ini, LANG_FR), 0);
    EXPECT_EQ(inputs_of(read_file(page)),
              "\t<INPUT type=\"hidden\" name=\"vendor1\" value=\"Nimbrel\">\n"
              "\t<INPUT type=\"hidden\" name=\"p1\" value=\"KV:DB\">\n"
              "\t<INPUT type=\"hidden\" name=\"p2\" value=\"KV:TQ\">\n"
              "\t<INPUT type=\"hidden\" name=\"v2\" value=\"17.0.11.1\">\n");
}

// Both the key and the value are escaped: & becomes &amp;, < &lt;, > &gt; and " &quot;. The
// section number is appended after the escaped key, so "a&b<c>" becomes "a&amp;b&lt;c&gt;1".
TEST_F(PagegenPageTest, NamesAndValuesAreEscapedSoNoValueLeavesItsAttribute) {
    std::string ini_path = dir.write_file("installed.ini",
                                          "[Korvane::DB32]\n"
                                          "v=1\" onclick=\"x\"><script>alert(1)</script>\n"
                                          "a&b<c>=R&D \"quoted\"\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.file("page.html");
    ASSERT_EQ(genHTML(page.c_str(), &ini, LANG_EN), 0);
    EXPECT_EQ(inputs_of(read_file(page)),
              "\t<INPUT type=\"hidden\" name=\"v1\" value=\"1&quot; onclick=&quot;x&quot;&gt;&lt;script&gt;"
              "alert(1)&lt;/script&gt;\">\n"
              "\t<INPUT type=\"hidden\" name=\"a&amp;b&lt;c&gt;1\" value=\"R&amp;D &quot;quoted&quot;\">\n");
}

TEST_F(PagegenPageTest, PageThatCannotBeCreatedGivesMinusOneAndLeavesTheIniAlone) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    // The folder of the page does not exist, so creation fails with ENOENT and genHTML gives -1.
    EXPECT_EQ(genHTML(dir.file("missing/page.html").c_str(), &ini, LANG_EN), -1);
    EXPECT_EQ(errno, ENOENT);
    std::string folder = dir.make_dir("folder.html");
    // 0705 is not among the modes genHTML is asked for, so any chmod of the folder would show in
    // the check below.
    ASSERT_EQ(chmod(folder.c_str(), 0705), 0);
    // Asking for 0777 gives the mode change something to apply; the folder must still keep 0705.
    EXPECT_EQ(genHTML(folder.c_str(), &ini, LANG_EN, 0777), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(mode_of(folder), 0705u);
    EXPECT_EQ(read_file(ini_path), "[A]\nk=v\n\n");
    // Only the folder and the INI stand: no file beside the page was left by either failing call.
    EXPECT_EQ(names_in_dir(), "folder.html\ninstalled.ini\n");
}

// A character device at the page's name is refused with EINVAL. Unchanged inode, device numbers
// and mode show it was neither renamed over nor given a new mode.
TEST_F(PagegenPageTest, PageOverADeviceSuchAsDevFullGivesMinusOneAndLeavesTheDeviceAlone) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    // Root could replace the real /dev/full, so root gets a device of its own
    // (the same numbers) in the scratch folder; an ordinary user cannot.
    std::string device = "/dev/full";
    if (geteuid() == 0) {
        device = dir.file("full");
        // Where mknod fails, the test is skipped rather than failed.
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "root may not make a device here: " << std::strerror(errno);
    }
    struct stat before {};
    ASSERT_EQ(stat(device.c_str(), &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    EXPECT_EQ(genHTML(device.c_str(), &ini, LANG_EN, 0777), -1);
    EXPECT_EQ(errno, EINVAL);
    struct stat after {};
    ASSERT_EQ(stat(device.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Stand-ins for the stream and file calls of a page's write, each failing
// with the error a full disk or a failing device gives; the close still closes.
int fputs_that_fails(const char*, FILE*) {
    errno = ENOSPC;
    return EOF;
}
// Each replacement sets errno before returning, so the test can check that genHTML passes on the
// error of the step that failed.
int fflush_that_fails(FILE*) {
    errno = ENOSPC;
    return EOF;
}
int fchmod_that_fails(int, mode_t) {
    errno = EPERM;
    return -1;
}
int fsync_that_fails(int) {
    errno = EIO;
    return -1;
}
int fclose_that_fails(FILE* stream) {
    // The real stream is closed first so no descriptor is left open; the descriptor count check
    // after the calls depends on this.
    std::fclose(stream);
    errno = EIO;
    return EOF;
}
int rename_that_fails(int, const char*, int, const char*) {
    errno = ENOSPC;
    return -1;
}
FILE* fdopen_that_fails(int, const char*) {
    errno = ENOMEM;
    return nullptr;
}
// Only descriptors of folders fail, so the page's own sync succeeds and the rename happens before
// the folder's sync fails.
int fsync_that_fails_for_folders(int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
    }
    return fsync(fd);
}

TEST_F(PagegenPageTest, WriteThatFailsAtAnyStepGivesMinusOneAndKeepsTheOldPageWhole) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    std::string page = dir.write_file("page.html", "old page\n");
    ASSERT_EQ(chmod(page.c_str(), 0604), 0);
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    // Taken before all failing runs; it must be the same after them, so no step's failure may
    // leave a descriptor open.
    const int descriptors = open_descriptor_count();
    // slot is the table member to replace. The inner block ends the override before the checks, so
    // the page is read back through the real calls.
    auto check = [&](const char* name, auto& slot, auto replacement, int error) {
        {
            ScopedOverride failing(slot, replacement);
            // Cleared so that an errno left over from an earlier case cannot satisfy the check.
            errno = 0;
            EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0777), -1) << name;
            EXPECT_EQ(errno, error) << name;
        }
        EXPECT_EQ(read_file(page), "old page\n") << name;
        EXPECT_EQ(mode_of(page), 0604u) << name;
        // No file beside the page is left after a failure at any step.
        EXPECT_EQ(names_in_dir(), "installed.ini\npage.html\n") << name;
    };
    check("a write", posix_syscalls.fputs, &fputs_that_fails, ENOSPC);
    check("the flush", posix_syscalls.fflush, &fflush_that_fails, ENOSPC);
    check("the mode change", posix_syscalls.fchmod, &fchmod_that_fails, EPERM);
    check("the sync", posix_syscalls.fsync, &fsync_that_fails, EIO);
    check("the close", posix_syscalls.fclose, &fclose_that_fails, EIO);
    check("the rename", posix_syscalls.renameat, &rename_that_fails, ENOSPC);
    // fdopen fails after the file beside the page was created, so genHTML must close its
    // descriptor and remove it; the listing and the descriptor count check both.
    check("the stream", posix_syscalls.fdopen, &fdopen_that_fails, ENOMEM);
    EXPECT_EQ(open_descriptor_count(), descriptors);

    // With every call real again, the same page is rewritten, and the listing shows that the file
    // beside it was renamed onto the page.
    ASSERT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0777), 0);
    EXPECT_EQ(inputs_of(read_file(page)), "\t<INPUT type=\"hidden\" name=\"k1\" value=\"v\">\n");
    EXPECT_EQ(names_in_dir(), "installed.ini\npage.html\n");
}

// The name beside a page is tried again while it is taken, eight times
// at most; any other failure to create it is given at once.
unsigned beside_attempts = 0;
// The number of O_EXCL creations to fail; attempts past it go to the real openat.
unsigned beside_names_taken = 0;
// The errno given to each refused creation; EEXIST means the name is taken, anything else is a
// failure to create.
int beside_error = EEXIST;

int openat_with_beside_names_taken(int dir_fd, const char* path, int flags, mode_t mode) {
    // Only exclusive creations of a name beside page.html are counted; every other openat passes
    // straight through.
    if ((flags & O_EXCL) != 0 && std::string(path).starts_with(".page.html.")) {
        ++beside_attempts;
        if (beside_attempts <= beside_names_taken) {
            errno = beside_error;
            return -1;
        }
    }
    return openat(dir_fd, path, flags, mode);
}

TEST_F(PagegenPageTest, NameBesideThePageIsTriedAgainWhileTakenEightTimesAtMost) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.write_file("page.html", "old page\n");
    // Seven names taken: the eighth attempt succeeds (8 attempts, result 0). Every name taken:
    // genHTML stops after 8 with EEXIST. EACCES: it stops after the first attempt.
    const struct {
        const char* name;
        unsigned taken;
        int error;
        int result;
        int errno_after;
        unsigned attempts;
    } cases[] = {
        {"seven names taken", 7, EEXIST, 0, 0, 8},
        {"every name taken", 100, EEXIST, -1, EEXIST, 8},
        {"no right to create one", 100, EACCES, -1, EACCES, 1},
    };
    for (const auto& c : cases) {
        // Written again for each case, since the successful case replaced the page.
        dir.write_file("page.html", "old page\n");
        beside_attempts = 0;
        beside_names_taken = c.taken;
        beside_error = c.error;
        // The override lives for one loop pass, so it is restored before the next case sets its
        // counters.
        ScopedOverride taken(posix_syscalls.openat, &openat_with_beside_names_taken);
        errno = 0;
        EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0644), c.result) << c.name;
        // Only a failing run must leave the old text; the successful one wrote a new page.
        if (c.result != 0) {
            EXPECT_EQ(errno, c.errno_after) << c.name;
            EXPECT_EQ(read_file(page), "old page\n") << c.name;
        }
        EXPECT_EQ(beside_attempts, c.attempts) << c.name;
        EXPECT_EQ(names_in_dir(), "installed.ini\npage.html\n") << c.name;
    }
}

// The random device, replaced by a file of the test's.
std::string random_device_stand_in;

// Only /dev/urandom is redirected. The global string outlives the call, so its c_str() stays valid
// while open runs.
int open_with_random_stand_in(const char* path, int flags, mode_t mode) {
    if (std::string(path) == "/dev/urandom") path = random_device_stand_in.c_str();
    return open(path, flags, mode);
}

TEST_F(PagegenPageTest, NameBesideThePageIsNeverOneThatStandsAlreadyNorMadeWithoutRandomBytes) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.write_file("page.html", "old page\n");
    // Random bytes that are all zero give one name only, and it is taken.
    random_device_stand_in = dir.write_file("zeros", std::string(64, '\0'));
    // Its text must survive: the page's creation may not open this name. With no other name to
    // try, genHTML gives -1 with EEXIST.
    std::string taken = dir.write_file(".page.html.0000000000000000", "someone else's\n");
    {
        ScopedOverride stand_in(posix_syscalls.open, &open_with_random_stand_in);
        EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0644), -1);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(read_file(taken), "someone else's\n");
    EXPECT_EQ(read_file(page), "old page\n");
    // A random device that gives nothing.
    random_device_stand_in = dir.write_file("zeros", "");
    {
        ScopedOverride stand_in(posix_syscalls.open, &open_with_random_stand_in);
        EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0644), -1);
        EXPECT_EQ(errno, EIO);
    }
    EXPECT_EQ(read_file(page), "old page\n");
    // The taken file and the redirected file are the only additions; neither run left a file of
    // its own.
    EXPECT_EQ(names_in_dir(), ".page.html.0000000000000000\ninstalled.ini\npage.html\nzeros\n");
}

TEST_F(PagegenPageTest, PathOfAnyFolderKindAndLengthIsTakenAsItShouldAndNoDescriptorIsLeft) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    const int descriptors = open_descriptor_count();
    // A path of exactly 1024 characters is written; a folder named with a
    // trailing '/' is no page; a FIFO where the folder should be is not waited on.
    std::string deep = make_deep_folder(dir.path() + "/deep", 1024 - 10);
    EXPECT_EQ(genHTML((deep + "/page.html").c_str(), &ini, LANG_EN, 0644), 0);
    // The closing tag line is written last, so its presence shows the whole page was written.
    EXPECT_TRUE(read_file(deep + "/page.html").ends_with("<html><body></body></html>\n"));
    std::string folder = dir.make_dir("folder");
    // With a trailing '/' the path names a folder, so genHTML gives EISDIR; the folder staying
    // empty shows that no file was created inside it.
    EXPECT_EQ(genHTML((folder + "/").c_str(), &ini, LANG_EN, 0644), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Opening a FIFO can block while no process holds its other end, so this runs in a child. If
    // genHTML blocks, alarm(20) kills the child and exited_with(0) fails, printing the signal.
    ChildResult fifo = run_in_child([&] {
        alarm(20);
        return genHTML(dir.file("fifo/page.html").c_str(), &ini, LANG_EN, 0644) == -1 && errno == ENOTDIR ? 0 : 1;
    });
    EXPECT_TRUE(fifo.exited_with(0)) << fifo.exit_code << " " << fifo.signal;
    // All three calls, failing or not, closed every descriptor they opened.
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

TEST_F(PagegenPageTest, FolderThatCannotBeSyncedFailsThePageThoughItHoldsTheNewText) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.write_file("page.html", "old page\n");
    ScopedOverride failing(posix_syscalls.fsync, &fsync_that_fails_for_folders);
    // The rename has already put the new text in place when the folder's sync fails, yet genHTML
    // still gives -1 with EIO.
    EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN, 0644), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(inputs_of(read_file(page)), "\t<INPUT type=\"hidden\" name=\"k1\" value=\"v\">\n");
}

TEST_F(PagegenPageTest, CommitThatFailsRemovesTheFileBesideAtOnceAndEndsThePage) {
    std::string page = dir.write_file("page.html", "old page\n");
    PageFile file;
    // The stream writes to a file beside the page; the page itself is untouched until commit
    // renames it.
    FILE* stream = file.open(page.c_str(), 0644);
    ASSERT_NE(stream, nullptr);
    // Written with the real fputs, not through the table, so only the sync fails.
    std::fputs("new page\n", stream);
    {
        ScopedOverride failing(posix_syscalls.fsync, &fsync_that_fails);
        // commit gives 0 on failure with errno from the step; here the sync fails before the
        // rename, so the page keeps its old text.
        EXPECT_EQ(file.commit(), 0u);
        EXPECT_EQ(errno, EIO);
    }
    // After a failed commit the object holds no stream and an empty path, and the file beside the
    // page is already removed.
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_STREQ(file.path(), "");
    EXPECT_EQ(names_in_dir(), "page.html\n");
    EXPECT_EQ(read_file(page), "old page\n");
    errno = 0;
    // With nothing open, a second commit gives 0 and EBADF.
    EXPECT_EQ(file.commit(), 0u);
    EXPECT_EQ(errno, EBADF);
}

// The folders that opens were asked for; each open fails with EACCES.
std::vector<std::string> folders_asked;

// Refusing every open stops PageFile at its first folder, so the list holds exactly the folders it
// tried to open.
int open_noting_folders(const char* path, int, mode_t) {
    folders_asked.push_back(path);
    errno = EACCES;
    return -1;
}

TEST_F(PagegenPageTest, PageFileRefusesAnEmptyOrTooLongPathAndOpensTheTopFolderForAPageInIt) {
    PageFile file;
    // An empty path is refused with ENOENT before any folder is opened.
    EXPECT_EQ(file.open("", 0644), nullptr);
    EXPECT_EQ(errno, ENOENT);
    folders_asked.clear();
    {
        ScopedOverride noting(posix_syscalls.open, &open_noting_folders);
        EXPECT_EQ(file.open("/page.html", 0644), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    // For a page directly in "/", the one folder opened is "/" itself.
    EXPECT_EQ(folders_asked, std::vector<std::string>{"/"});
    const int folder_fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_NE(folder_fd, -1);
    // The full path is longer than PATH_MAX_LENGTH even though the name "page.html" is short, so
    // open_in refuses on the full path with ENAMETOOLONG.
    const std::string too_long = dir.path() + "/" + std::string(PATH_MAX_LENGTH, 'x');
    EXPECT_EQ(file.open_in(folder_fd, "page.html", too_long.c_str(), 0644), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    close(folder_fd);
    // Neither refused open created anything in the scratch folder.
    EXPECT_EQ(names_in_dir(), "");
}

// The names of the files beside a page that creations were asked for.
std::vector<std::string> beside_names_asked;

// Records the exclusive creations of names containing "page.html" and passes every call to the
// real openat.
int openat_noting_beside_names(int dir_fd, const char* path, int flags, mode_t mode) {
    if ((flags & O_EXCL) != 0 && std::string(path).find("page.html") != std::string::npos)
        beside_names_asked.push_back(path);
    return openat(dir_fd, path, flags, mode);
}

// fstatat, after filling a stretch of the stack with 'X': a name built on
// the stack afterwards ends where it was written to end, not where a stray
// byte happens to be 0.
int fstatat_after_painting_the_stack(int dir_fd, const char* path, struct stat* status, int flags) {
    // volatile keeps the stores from being dropped, so the stack area really holds 'X' when
    // fstatat returns.
    volatile char paint[4096];
    for (volatile char& byte : paint)
        byte = 'X';
    return fstatat(dir_fd, path, status, flags);
}

TEST_F(PagegenPageTest, NameBesideThePageIsADotThePagesNameADotAndSixteenUpperCaseHexDigits) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    beside_names_asked.clear();
    {
        ScopedOverride noting(posix_syscalls.openat, &openat_noting_beside_names);
        ScopedOverride painting(posix_syscalls.fstatat, &fstatat_after_painting_the_stack);
        // The exclusive creation succeeds at once, so exactly one name is recorded.
        ASSERT_EQ(genHTML(dir.file("page.html").c_str(), &ini, LANG_EN, 0644), 0);
    }
    ASSERT_EQ(beside_names_asked.size(), 1u);
    const std::string& name = beside_names_asked[0];
    // ".page.html." is 11 characters, so a whole name is 11 + 16 = 27; the digit check below
    // starts at index 11.
    ASSERT_EQ(name.size(), std::string(".page.html.").size() + 16) << name;
    EXPECT_TRUE(name.starts_with(".page.html.")) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 11), std::string::npos) << name;
}

// Under umask 022, an asked 0777 is kept whole. The kept page keeps 02604, setgid bit included. A
// new page with no mode asked gets 0666 & ~022 = 0644.
TEST_F(PagegenPageTest, PageGetsTheModeAskedOrKeepsTheModeOfThePageItReplaces) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    // The old umask is saved and restored before the checks, so later tests see the umask they
    // started with.
    mode_t mask = umask(022);
    std::string asked = dir.file("asked.html");
    EXPECT_EQ(genHTML(asked.c_str(), &ini, LANG_EN, 0777), 0);
    std::string kept = dir.write_file("kept.html", "old\n");
    ASSERT_EQ(chmod(kept.c_str(), 02604), 0);
    EXPECT_EQ(genHTML(kept.c_str(), &ini, LANG_EN), 0);
    std::string fresh = dir.file("fresh.html");
    EXPECT_EQ(genHTML(fresh.c_str(), &ini, LANG_EN), 0);
    umask(mask);
    EXPECT_EQ(mode_of(asked), 0777u);
    EXPECT_EQ(mode_of(kept), 02604u);
    EXPECT_EQ(mode_of(fresh), 0644u);
}

// The user nobody in a process of its own, which tries to open for writing
// each path it is sent, so that a test can ask at every step of a write
// without a fork each time.
class NobodyTriesToWrite {
public:
    NobodyTriesToWrite() {
        // Both pipes are close-on-exec. A failure to make them aborts, since the test cannot go on
        // without them.
        if (pipe2(requests_, O_CLOEXEC) != 0 || pipe2(answers_, O_CLOEXEC) != 0) std::abort();
        pid_ = checked_fork();
        // The child keeps only the read end of requests and the write end of answers.
        // answer_requests never returns, so the child never reaches the parent's code below.
        if (pid_ == 0) {
            close(requests_[1]);
            close(answers_[0]);
            answer_requests(become_nobody());
        }
        // The parent keeps the other two ends; closing the child's ends here lets an exit of the
        // child show as a failed read or write.
        close(requests_[0]);
        close(answers_[1]);
    }
    ~NobodyTriesToWrite() {
        // Closing the request pipe makes the child's read return 0, so it exits; waitpid then
        // reaps it.
        close(requests_[1]);
        close(answers_[0]);
        waitpid(pid_, nullptr, 0);
    }
    // Copies would close the same descriptors and wait for the same child twice.
    NobodyTriesToWrite(const NobodyTriesToWrite&) = delete;
    NobodyTriesToWrite& operator=(const NobodyTriesToWrite&) = delete;

    // 'w' when nobody opened path for writing, 'r' when refused for want of
    // permission, '?' for anything else (no such user, no such file).
    char tries(const std::string& path) {
        char answer = '?';
        // tries waits for the answer before any later request is sent, so the child reads one
        // whole path per read and requests never run together in the pipe.
        if (write(requests_[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) return answer;
        if (read(answers_[0], &answer, 1) != 1) return '?';
        return answer;
    }

private:
    [[noreturn]] void answer_requests(bool became_nobody) {
        char path[PATH_MAX];
        for (;;) {
            // One byte is kept free for the terminating '\0' written below.
            ssize_t length = read(requests_[0], path, sizeof path - 1);
            // End of file (the parent closed its end) or a read error ends the child with status
            // 0.
            if (length <= 0) _exit(0);
            path[length] = '\0';
            // O_NONBLOCK keeps an open of a FIFO from blocking. Without the change of user nothing
            // is tried and the answer is '?'.
            int fd = became_nobody ? open(path, O_WRONLY | O_NONBLOCK) : -1;
            // errno is read only after a failed open as nobody, so EACCES gives 'r' and any other
            // failure gives '?'.
            char answer = fd != -1 ? 'w' : became_nobody && errno == EACCES ? 'r' : '?';
            if (fd != -1) close(fd);
            // If the parent can no longer be answered, the child ends with status 1.
            if (write(answers_[1], &answer, 1) != 1) _exit(1);
        }
    }

    // -1 until the constructor sets them; the destructor closes the parent's ends and waits on
    // pid_.
    pid_t pid_ = -1;
    int requests_[2] = {-1, -1};
    int answers_[2] = {-1, -1};
};

// The file beside the page being written, as others see it at each step of
// the write that goes through the seam, from its creation to the rename that
// publishes it: its mode and, while a NobodyTriesToWrite is set, its answers.
std::string beside_seen;
// Permission bits only (st_mode & 07777), one entry per look.
std::vector<mode_t> beside_modes;
// Set only while modes_beside_while_writing runs, so looks made outside it never send requests.
NobodyTriesToWrite* nobody_trying = nullptr;
// One character from tries per look, in the same order as beside_modes.
std::string nobody_answers;

void look_at_the_file_beside() {
    // Nothing is seen before the file beside the page is known, or once it is gone (after the
    // rename stat fails), so only its private life is recorded.
    if (beside_seen.empty()) return;
    struct stat status {};
    if (stat(beside_seen.c_str(), &status) != 0) return;
    beside_modes.push_back(status.st_mode & 07777);
    if (nobody_trying != nullptr) nobody_answers += nobody_trying->tries(beside_seen);
}

int openat_looking_beside(int dir_fd, const char* path, int flags, mode_t mode) {
    // The real creation runs first; only a successful exclusive creation names the file beside the
    // page.
    int fd = openat(dir_fd, path, flags, mode);
    if (fd != -1 && (flags & O_EXCL) != 0) {
        char folder[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(dir_fd);
        // The folder's path comes from the descriptor's /proc link. readlink does not add a '\0',
        // so the returned length builds the string.
        ssize_t length = readlink(link.c_str(), folder, sizeof folder);
        if (length > 0) beside_seen = std::string(folder, static_cast<size_t>(length)) + "/" + path;
        look_at_the_file_beside();
    }
    return fd;
}
// Each of these looks before making the real call, so the mode seen at a step is the mode the file
// has before that step runs.
int fputs_looking_beside(const char* text, FILE* stream) {
    look_at_the_file_beside();
    return std::fputs(text, stream);
}
int fflush_looking_beside(FILE* stream) {
    look_at_the_file_beside();
    return std::fflush(stream);
}
int fchmod_looking_beside(int fd, mode_t mode) {
    look_at_the_file_beside();
    return fchmod(fd, mode);
}
int fsync_looking_beside(int fd) {
    look_at_the_file_beside();
    return fsync(fd);
}
int renameat_looking_beside(int from_dir_fd, const char* from, int to_dir_fd, const char* to) {
    look_at_the_file_beside();
    return renameat(from_dir_fd, from, to_dir_fd, to);
}

// Writes the page at path with mode under umask 000, looking at the file
// beside it at every step (nobody, when given, trying to open it for
// writing); the modes seen, in order.
std::vector<mode_t> modes_beside_while_writing(const std::string& path, c_cfg_inifile& ini, mode_t mode,
                                               NobodyTriesToWrite* nobody = nullptr) {
    // The globals are cleared so that nothing seen in an earlier write shows in this one.
    beside_seen.clear();
    beside_modes.clear();
    nobody_answers.clear();
    nobody_trying = nobody;
    // Under umask 000 a creation mode would show unmasked, so any privacy seen must come from
    // genHTML itself.
    UmaskGuard open_to_all(0);
    ScopedOverride creating(posix_syscalls.openat, &openat_looking_beside);
    ScopedOverride writing(posix_syscalls.fputs, &fputs_looking_beside);
    ScopedOverride flushing(posix_syscalls.fflush, &fflush_looking_beside);
    ScopedOverride giving_the_mode(posix_syscalls.fchmod, &fchmod_looking_beside);
    ScopedOverride syncing(posix_syscalls.fsync, &fsync_looking_beside);
    ScopedOverride publishing(posix_syscalls.renameat, &renameat_looking_beside);
    // All the overrides above are restored in reverse order on return; the modes are given back as
    // a copy of the global.
    EXPECT_EQ(genHTML(path.c_str(), &ini, LANG_EN, mode), 0) << path;
    nobody_trying = nullptr;
    return beside_modes;
}

// The kept page's mode 0640 carries over. A new page keeping its mode gets 0666 under umask 000.
TEST_F(PagegenPageTest, FileBesideThePageIsItsOwnersAloneUntilItIsGivenItsFinalModeWhateverTheUmask) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    const std::string existing = dir.write_file("kept.html", "old\n");
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    const struct {
        const char* name;
        std::string path;
        mode_t mode;
        mode_t final_mode;
    } cases[] = {
        {"a mode asked", dir.file("asked.html"), 0644, 0644},
        {"the mode of the page replaced", existing, PAGE_MODE_KEPT, 0640},
        {"a new page keeping its mode: 0666 less the umask", dir.file("fresh.html"), PAGE_MODE_KEPT, 0666},
    };
    for (const auto& c : cases) {
        std::vector<mode_t> seen = modes_beside_while_writing(c.path, ini, c.mode);
        // Private from its creation through every write; its final mode only
        // from the step that gives it (the sync and the rename after it).
        ASSERT_GE(seen.size(), 4u) << c.name;
        // The look before fchmod still sees 0600; the looks before the sync and the rename see the
        // final mode.
        std::vector<mode_t> expected(seen.size() - 2, 0600);
        expected.insert(expected.end(), {c.final_mode, c.final_mode});
        EXPECT_EQ(seen, expected) << c.name;
        EXPECT_EQ(mode_of(c.path), c.final_mode) << c.name;
    }
}

TEST_F(PagegenPageTest, NoOtherUserCanOpenTheFileBesideThePageForWritingAtAnyStep) {
    SKIP_UNLESS_ROOT("the user nobody tries to open root's file");
    // 0755 lets nobody search the folder, so a refusal can only come from the file's own mode.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    NobodyTriesToWrite nobody;
    // A file anyone may write shows that nobody reaches the folder.
    const std::string open_to_all = dir.write_file("open.html", "");
    ASSERT_EQ(chmod(open_to_all.c_str(), 0666), 0);
    // A 'w' here shows that nobody reaches the folder; without it, the 'r' answers below would
    // prove nothing.
    ASSERT_EQ(nobody.tries(open_to_all), 'w') << "nobody cannot reach " << dir.path();
    // Even 0775 gives others no write right, so every mode must be refused to nobody, both while
    // private and once published.
    for (mode_t mode : {0644, 0775, 0600}) {
        const std::string page = dir.file("page.html");
        const size_t steps = modes_beside_while_writing(page, ini, mode, &nobody).size();
        // std::oct prints the mode in octal in the failure message.
        ASSERT_GE(steps, 4u) << std::oct << mode;
        EXPECT_EQ(nobody_answers, std::string(steps, 'r')) << std::oct << mode;
        EXPECT_EQ(mode_of(page), mode);
        // The published page is checked separately, since the looks stop once the rename has
        // happened.
        EXPECT_EQ(nobody.tries(page), 'r') << std::oct << mode;
    }
}

TEST_F(PagegenPageTest, IniThatCannotBeOpenedGivesMinusTwoAndKeepsTheOldPage) {
    c_cfg_inifile ini(dir.file("missing/installed.ini").c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.write_file("page.html", "old page\n");
    // An INI that cannot be opened gives -2, with errno from the failed open, before any page is
    // touched.
    EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN), -2);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read_file(page), "old page\n");
    EXPECT_EQ(genHTML(dir.file("new.html").c_str(), &ini, LANG_EN), -2);
    // No new.html and no file beside a page: the second call created nothing. The INI's missing
    // folder was not made either.
    EXPECT_EQ(names_in_dir(), "page.html\n");
}

// An INI object whose listing or reading fails, as an allocation failure would make it.
class FailingIniFile : public c_cfg_inifile {
public:
    FailingIniFile(const char* name, bool fail_listing)
        : c_cfg_inifile(name, 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0'), fail_listing_(fail_listing) {}

    // With fail_listing_ the section list is null; without it, the real list is given.
    c_cfg_name_list* list_sections() override { return fail_listing_ ? nullptr : c_cfg_inifile::list_sections(); }
    // Every section read fails, whatever the name.
    c_cfg_section* read_section(const char*) override { return nullptr; }

private:
    bool fail_listing_;
};

TEST_F(PagegenPageTest, NamesThatCannotBeListedGiveMinusThreeKeepTheOldPageAndReleaseTheIni) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    FailingIniFile ini(ini_path.c_str(), true);
    std::string page = dir.write_file("page.html", "old page\n");
    // A null section list gives -3 before any page file is created.
    EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN), -3);
    EXPECT_EQ(read_file(page), "old page\n");
    EXPECT_EQ(names_in_dir(), "installed.ini\npage.html\n");
    // A fresh open() giving 1 is read as the sign that genHTML released the INI; the test then
    // closes it itself.
    EXPECT_EQ(ini.open(), 1) << "the INI object was left open";
    ini.close();
}

TEST_F(PagegenPageTest, SectionThatCannotBeReadBackEndsTheProgramWithStatusOneAndKeepsTheOldPage) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    std::string page = dir.write_file("page.html", "old page\n");
    // genHTML ends the process when a listed section cannot be read, so it runs in a child; the
    // lambda's return 0 is never reached.
    ChildResult result = run_in_child([&] {
        FailingIniFile ini(ini_path.c_str(), false);
        genHTML(page.c_str(), &ini, LANG_EN);
        return 0;
    });
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err,
              "pagegen: cannot write '" + page + "': section 'A' of '" + ini_path + "' cannot be read back\n");
    EXPECT_EQ(read_file(page), "old page\n");
    // The file beside the page was removed before the program ended.
    EXPECT_EQ(names_in_dir(), "installed.ini\npage.html\n");
}

}  // namespace
