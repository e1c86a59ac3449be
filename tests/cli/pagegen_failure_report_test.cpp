// pagegen's failure lines: a condition of the whole run is said once, every
// other failure each time it happens.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>

#include "failure_report.h"
#include "install_paths.h"
#include "installed_ini.h"
#include "lock_wait.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support_pages.h"

namespace pagegen_failure_report_test {
namespace {

TEST(PagegenFailureReport, AConditionOfTheWholeRunIsSaidOnceAndEveryOtherFailureEachTime) {
    ChildResult result = run_in_child([] {
        // EACCES, EROFS, EFBIG, ENOSPC and EDQUOT are each reported once, for 'a' only. EIO and
        // LOCK_HELD_ELSEWHERE are reported for both names. A child process starts with nothing
        // already reported.
        for (int error : {EACCES, EROFS, EFBIG, ENOSPC, EDQUOT, EIO, LOCK_HELD_ELSEWHERE}) {
            report_system_failure("write", "a", error);
            report_system_failure("write", "b", error);
        }
        return 0;
    });
    EXPECT_EQ(result.err,
              "pagegen: cannot write 'a': Permission denied\n"
              "pagegen: cannot write 'a': Read-only file system\n"
              "pagegen: cannot write 'a': File too large\n"
              "pagegen: cannot write 'a': No space left on device\n"
              "pagegen: cannot write 'a': Disk quota exceeded\n"
              "pagegen: cannot write 'a': Input/output error\n"
              "pagegen: cannot write 'b': Input/output error\n"
              "pagegen: cannot write 'a': locked by another program\n"
              "pagegen: cannot write 'b': locked by another program\n");
}

// What may stand at installed.ini's name when pagegen opens it, after its
// check of the name (swapped in meanwhile): each is made at path, or the case
// is skipped (a device needs root) with its reason.
struct a_file_at_installed_ini {
    const char* name;
    bool (*make)(const std::string& path);
    // This is the text expected after the path in pagegen's failure line.
    const char* reason;
};

// The link is made first and then the file it points to, so the link ends up leading to a regular
// file.
bool make_link_to_a_file(const std::string& path) {
    return symlink((path + ".elsewhere").c_str(), path.c_str()) == 0 &&
           close(creat((path + ".elsewhere").c_str(), 0644)) == 0;
}
// A link to a name that does not exist.
bool make_link_to_nothing(const std::string& path) { return symlink("missing.ini", path.c_str()) == 0; }
bool make_device(const std::string& path) {
    // mknod is tried only as root; otherwise the case is skipped.
    return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
bool make_folder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }
bool make_fifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }
// A second hard link raises the file's link count to 2.
bool make_second_name(const std::string& path) {
    return close(creat((path + ".first").c_str(), 0644)) == 0 && link((path + ".first").c_str(), path.c_str()) == 0;
}

TEST(PagegenFailureReport, InstalledIniThatIsNoRegularFileWhenOpenedIsSaidInTheWordsOfTheCheck) {
    const a_file_at_installed_ini cases[] = {
        {"a symbolic link to a file", &make_link_to_a_file, "Not a regular file"},
        {"a symbolic link to nothing", &make_link_to_nothing, "Not a regular file"},
        {"a device", &make_device, "Not a regular file"},
        {"a FIFO", &make_fifo, "Not a regular file"},
        {"a folder", &make_folder, "Is a directory"},
        {"a file with a second name", &make_second_name, "Too many links"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string root = dir.make_dir("inst");
        // Each case gets its own tree. A case this environment cannot build is printed with
        // errno's text and skipped.
        if (!c.make(root + "/installed.ini")) {
            std::printf("%s cannot be made here (%s): case skipped\n", c.name, std::strerror(errno));
            continue;
        }
        ChildResult result = run_in_child([&] {
            if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
            c_inst_inifile ini(root_descriptor, "installed.ini", instinifile);
            // The child exits 0 only when write_installed_ini reports NOT_WRITTEN, and exits 2
            // when the root cannot be set or opened.
            return write_installed_ini(ini) == InstalledIniResult::NOT_WRITTEN ? 0 : 1;
        });
        EXPECT_TRUE(result.exited_with(0)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, "pagegen: cannot write '" + root + "/installed.ini': " + c.reason + "\n") << c.name;
    }
}

// installed.ini as a page finds it when it reads it back: its open fails
// with error.
class IniThatCannotBeOpenedAgain : public c_cfg_inifile {
public:
    IniThatCannotBeOpenedAgain(const char* name, int error)
        : c_cfg_inifile(name, 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0'), error_(error) {}

    // Every open fails and leaves error_ in errno for the caller to report. A return of 0 signals
    // the failure.
    unsigned char open() override {
        errno = error_;
        return 0;
    }

private:
    int error_;
};

TEST(PagegenFailureReport, PageWhoseReadOfInstalledIniFailsGivesTheReasonInPagegensWords) {
    // ESTALE gets pagegen's own words, ELOOP and EINVAL read as not a regular file, EAGAIN reads
    // as a lock, and EIO keeps the system's text.
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ESTALE, "it was replaced or removed while pagegen used it"},
        {ELOOP, "Not a regular file"},
        {EINVAL, "Not a regular file"},
        {EAGAIN, "locked by another program"},
        {EIO, "Input/output error"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string root = dir.make_dir("inst");
        const std::string ini_path = root + "/installed.ini";
        ChildResult result = run_in_child([&] {
            if (!set_install_root(root.c_str()) || !open_install_root()) return 2;
            IniThatCannotBeOpenedAgain ini(ini_path.c_str(), c.error);
            // The test expects 0 here, even though every page's write fails.
            return regenerate_support_pages(ini) == 0 ? 0 : 1;
        });
        EXPECT_TRUE(result.exited_with(0)) << c.reason << ": " << result.exit_code;
        std::string expected;
        // Each of the five language pages reports its own failed write of updchk.html, with the
        // failed open of installed.ini as the reason.
        for (const char* language : {"en", "de", "fr", "ja", "zh"}) {
            expected += "pagegen: cannot write '" + root + "/support/" + language + "/updchk.html': cannot open '" +
                        ini_path + "': " + c.reason + "\n";
        }
        EXPECT_EQ(result.err, expected) << c.reason;
    }
}

TEST(PagegenFailureReport, NamesHoldingControlBytesAreShownEscapedSoEachFailureStaysOneLine) {
    TempDir dir;
    const std::string program = dir.file("page\ngen");
    // The program is copied under a name holding a newline, to check that the usage line escapes
    // argv[0].
    std::filesystem::copy_file(KORVA_PAGEGEN, program);
    // A root whose name holds a tab, a backslash and UTF-8, where "support" is a file.
    const std::string root = dir.make_dir("in\tst\\\xc3\xa9");
    // In the shown form the tab becomes \t and the backslash is doubled, while the UTF-8 bytes are
    // kept as they are.
    const std::string shown_root = dir.path() + "/in\\tst\\\\\xc3\xa9";
    // A file named "support" makes creating that folder fail with "Not a directory".
    dir.write_file("in\tst\\\xc3\xa9/support", "not a folder\n");
    // A root where a folder stands at installed.ini's journal name.
    const std::string journal_root = dir.make_dir("jour\x1bnal");
    // The escape byte is shown as \x1b.
    const std::string shown_journal_root = dir.path() + "/jour\\x1bnal";
    // A folder stands at the journal's name, which write_installed_ini reports as the reason.
    dir.make_dir("jour\x1bnal/installed.ini-journal");
    const struct {
        const char* name;
        std::vector<std::string> argv;
        int status;
        std::string message;
    } cases[] = {
        {"a missing root",
         {KORVA_PAGEGEN, dir.file("no\nsuch")},
         1,
         "pagegen: cannot use root '" + dir.path() + "/no\\nsuch': No such file or directory\n"},
        {"a folder that cannot be made",
         {KORVA_PAGEGEN, root},
         1,
         "pagegen: cannot create folder '" + shown_root + "/support': Not a directory\n"},
        {"a name in the reason",
         {KORVA_PAGEGEN, journal_root},
         1,
         "pagegen: cannot write '" + shown_journal_root +
             "/installed.ini': something other than its journal stands at '" + shown_journal_root +
             "/installed.ini-journal'\n"},
        {"the program's name in the usage line",
         {program},
         255,
         "Use: " + dir.path() + "/page\\ngen [-sm | -kvmon] root\n"},
    };
    for (const auto& c : cases) {
        ChildResult result = run_program(c.argv, {});
        // The usage case expects exit status 255, and each failure case expects 1.
        EXPECT_TRUE(result.exited_with(c.status)) << c.name << ": " << result.exit_code;
        EXPECT_EQ(result.err, c.message) << c.name;
    }
}

}  // namespace
}  // namespace pagegen_failure_report_test
