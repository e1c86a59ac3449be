// Installation detection of pagegen: the component table searched under a
// scratch root. The table keeps what it learns for the whole run, so each test
// detects in a child process of its own and reports what it saw.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "component_table.h"
#include "core/posix/posixsyscalls.h"
#include "install_paths.h"
#include "name_race.h"
#include "support/child_process.h"
#include "support/deep_path.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/version_record_fixture.h"

namespace {

// Each test gets a fresh scratch root. Detection runs in a child because the component table keeps
// what it found for the whole process.
class PagegenDetectionTest : public testing::Test {
protected:
    TempDir root;

    // Runs detect in a child process with the root set; returns what it printed.
    std::string detect_in_child(const std::function<void()>& detect, const std::string& root_text) {
        ChildResult result = run_in_child([&] {
            // Exit code 2 marks a root that set_install_root refused. The EXPECT below then fails
            // and shows the child's stderr.
            if (!set_install_root(root_text.c_str())) return 2;
            detect();
            // The flush keeps what detect printed from being left in the stdio buffer when the
            // child finishes.
            std::fflush(stdout);
            return 0;
        });
        EXPECT_TRUE(result.exited_with(0)) << result.err;
        return result.out;
    }

    // Most tests detect under the fixture's root. The two-argument form serves other trees and
    // relative roots.
    std::string detect_in_child(const std::function<void()>& detect) { return detect_in_child(detect, root.path()); }
};

// Writes a small file at path, creating its folders (paths may exceed what TempDir takes).
void write_whole_file(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs("x", file);
    std::fclose(file);
}

// This is a linear search by exact name. An unknown name yields the index of the terminating row,
// whose name is null, so callers never index past the table.
unsigned row_index(const char* name) {
    unsigned index = 0;
    while (Components[index].name != nullptr && std::string(Components[index].name) != name)
        ++index;
    return index;
}

// Prints "state version found" for the row.
void print_row(const char* name) {
    ComponentTableEntry& row = Components[row_index(name)];
    // isComponentInstalled fills the row already referenced above, so version and found are read
    // after detection. A row without a version record prints "-".
    uint32_t state = isComponentInstalled(row_index(name));
    std::printf("%s %u %s %s\n", name, state, row.version != nullptr ? row.version->as_string() : "-", row.found);
}

TEST_F(PagegenDetectionTest, ServerLibraryIsFoundWithTheVersionOfItsRecord) {
    std::string library = root.write_file("lib32/libqxserv17_r.so",
                                          bytes_with_record_at(product_version_record("qxserv", 17, 1, 3, 48), 100));
    EXPECT_EQ(detect_in_child([] { print_row("Korvane::DB32"); }), "Korvane::DB32 1 17.1.3.48 " + library + "\n");
}

struct a_version_case {
    const char* name;
    const char* file;   // below documentation/en/
    std::string bytes;  // "" makes a folder
    const char* expected_version;
};

TEST_F(PagegenDetectionTest, DocumentationVersionComesFromItsVersionLineOrIs17_0_11) {
    const a_version_case cases[] = {
        {"version line with CR LF", "version.txt", "name=doc\r\nversion=17.0.11.2\r\nmore=1\r\n", "17.0.11.2"},
        {"version line at the end", "version.txt", "version=18.2.0.7", "18.2.0.7"},
        {"major 0 takes 17.0.11 and keeps the build", "version.txt", "version=0.0.0.5\n", "17.0.11.5"},
        {"no version line", "version.txt", "nothing here\n", "17.0.11.0"},
        {"value of 31 characters is taken", "version.txt", "version=17.0.11.2" + std::string(22, ' ') + "\n",
         "17.0.11.2"},
        {"value of 32 characters is not taken", "version.txt", "version=17.0.11.2" + std::string(23, ' ') + "\n",
         "17.0.11.0"},
        {"pdf folder only: no record, 17.0.11.0", "pdf", "", "17.0.11.0"},
    };
    for (const a_version_case& c : cases) {
        // Each case gets a fresh tree, because several cases write the same file name.
        TempDir tree;
        if (c.bytes.empty()) {
            // A bare pdf folder marks the row as present but holds no version line, so the default
            // version is expected.
            tree.make_dir(std::string("documentation/en/") + c.file);
        } else {
            tree.write_file(std::string("documentation/en/") + c.file, c.bytes);
        }
        std::string seen = detect_in_child([] { print_row("Korvane::DOC_EN"); }, tree.path());
        std::string expected = std::string("Korvane::DOC_EN 1 ") + c.expected_version + " " + tree.path() +
                               "/documentation/en/" + c.file + "\n";
        EXPECT_EQ(seen, expected) << c.name;
    }
}

TEST_F(PagegenDetectionTest, VersionValueEndsWhereTheScannedBytesEnd) {
    std::string text = std::string(2048 - 17, '#') + "version=18.2.0.7";
    ASSERT_EQ(text.size(), 2047u);
    root.write_file("documentation/de/version.txt", text + "9 beyond the scan");
    EXPECT_EQ(detect_in_child([] { print_row("Korvane::DOC_DE"); }),
              "Korvane::DOC_DE 1 18.2.0.79 " + root.path() + "/documentation/de/version.txt\n");
}

TEST_F(PagegenDetectionTest, RelativeRootFindsTheRowButReadsNoVersionLine) {
    root.write_file("inst/documentation/fr/version.txt", "version=17.0.11.2\n");
    std::string seen = detect_in_child(
        [&] {
            // The child moves into the scratch root so the relative root "inst" resolves inside
            // it.
            if (chdir(root.path().c_str()) != 0) return;
            print_row("Korvane::DOC_FR");
        },
        "inst");
    EXPECT_EQ(seen, "Korvane::DOC_FR 1 17.0.11.0 inst/documentation/fr/version.txt\n");
}

TEST_F(PagegenDetectionTest, MonitorRowIsSearchedOnlyWithTheMonitorFlag) {
    root.write_file("lib32/libqxserv17_r.so", product_version_record("qxserv", 17, 0, 11, 48));
    // Without kvmon this query answers 0, even though the server library is present.
    EXPECT_EQ(detect_in_child([] { std::printf("%u\n", isComponentInstalled("korvane::sm")); }), "0\n");
    EXPECT_EQ(detect_in_child([] {
                  kvmon = 1;
                  std::printf("%u\n", isComponentInstalled("Korvane::SM"));
              }),
              "1\n");
    // With the library gone, the flagged query answers 0, so the monitor row depends on that file.
    std::filesystem::remove(root.file("lib32/libqxserv17_r.so"));
    EXPECT_EQ(detect_in_child([] {
                  kvmon = 1;
                  std::printf("%u\n", isComponentInstalled("Korvane::SM"));
              }),
              "0\n");
}

TEST_F(PagegenDetectionTest, SecondQueryAnswersFromTheTableWithoutLooking) {
    std::string library = root.write_file("bin64/tqsrv17", product_version_record("tqsrv", 17, 0, 11, 3));
    std::string seen = detect_in_child([&] {
        // The first query finds the file. After its removal, the second query still answers 1 from
        // the table; only setComponentInfo searches again and sets the state to 0.
        std::printf("%u ", isComponentInstalled(row_index("Korvane::TQ64")));
        std::filesystem::remove(library);
        std::printf("%u ", isComponentInstalled(row_index("Korvane::TQ64")));
        setComponentInfo(row_index("Korvane::TQ64"));
        std::printf("%u\n", Components[row_index("Korvane::TQ64")].state);
    });
    EXPECT_EQ(seen, "1 1 0\n");
}

TEST_F(PagegenDetectionTest, LaterMarkersAreSearchedInOrderAndTheFirstReadableWins) {
    // Both markers are readable. The expected path and build 2 are those of bin64's marker, so
    // that one is reported.
    root.write_file("bin32/wzeng17", product_version_record("wzeng", 17, 0, 11, 1));
    root.write_file("bin64/wzeng17", product_version_record("wzeng", 17, 0, 11, 2));
    std::string seen = detect_in_child([] {
        print_row("Korvane::WZ");
        std::printf("%u\n", setComponentState(row_index("Korvane::EC"), kvroot));
    });
    EXPECT_EQ(seen, "Korvane::WZ 1 17.0.11.2 " + root.path() + "/bin64/wzeng17\n12\n");
}

TEST_F(PagegenDetectionTest, RowsWithoutMarkersAreAbsentAndTheCeServerIsFoundOnlyUnderTheRoot) {
    std::string seen = detect_in_child([] {
        // These rows have no marker to find and each answers 0, while a name that matches no row
        // answers 1.
        for (const char* name : {"Korvane::HV", "Korvane::HV_CE", "Korvane::DB32_CE"}) {
            std::printf("%u ", isComponentInstalled(name));
        }
        std::printf("%u\n", isComponentInstalled("no such row"));
    });
    EXPECT_EQ(seen, "0 0 0 1\n");
    // The CE server row appears once its file exists under the root.
    root.write_file("ce/x86.30/qxsrv17.exe", "x");
    EXPECT_EQ(detect_in_child([] { print_row("Korvane::DB32_CE"); }),
              "Korvane::DB32_CE 1 17.0.11.0 " + root.path() + "/ce/x86.30/qxsrv17.exe\n");
}

TEST_F(PagegenDetectionTest, MarkerPathThatDoesNotFitCountsAsAbsentNeverCut) {
    // A root of 1001 characters with its '/': "lib32/libqxserv17_r.so" (22) fits
    // the 1024 characters of a marker path, "documentation/en/version.txt" (28)
    // does not, and its cut form "documentation/en/versi" is there as a decoy.
    std::string long_root = make_deep_folder(root.path(), 1000);
    write_whole_file(long_root + "/documentation/en/versi");
    write_whole_file(long_root + "/documentation/en/version.txt");
    write_whole_file(long_root + "/lib32/libqxserv17_r.so");
    std::string seen = detect_in_child(
        [] { std::printf("%u %u\n", isComponentInstalled("Korvane::DB32"), isComponentInstalled("Korvane::DOC_EN")); },
        long_root);
    // DB32's marker path fits and is found. DOC_EN's does not fit and counts as absent, even
    // though files exist at both its full name and its cut name.
    EXPECT_EQ(seen, "1 0\n");
}

// Rows for the 64-bit build report SOLARIS_X64, the CE rows WINCE and the rest SOLARIS_X86. A null
// row and getPlatformCode both give SOLARIS_X86.
TEST(PagegenComponentTable, PlatformCodesAreTheUpdateServiceValues) {
    const struct {
        const char* row;
        const char* code;
    } cases[] = {
        {"Korvane::DB32", "SOLARIS_X86"}, {"Korvane::DB64", "SOLARIS_X64"},   {"Korvane::DB32_CE", "WINCE"},
        {"Korvane::HV_CE", "WINCE"},      {"Korvane::DOC_JA", "SOLARIS_X86"}, {"Korvane::EC", "SOLARIS_X86"},
        {"Korvane::AT64", "SOLARIS_X64"}, {"Korvane::WZ", "SOLARIS_X86"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(getComponentPlatformCode(&Components[row_index(c.row)]), c.code) << c.row;
    }
    EXPECT_STREQ(getComponentPlatformCode(nullptr), "SOLARIS_X86");
    EXPECT_STREQ(getPlatformCode(), "SOLARIS_X86");
}

// A suffix as long as the whole text never matches ("txt" in "txt", "" in ""). An empty suffix
// matches any non-empty text, and letter case is ignored on both sides.
TEST(PagegenComponentTable, SuffixMustBeShorterThanTheTextAndMatchesIgnoringCase) {
    const struct {
        const char* text;
        const char* suffix;
        uint32_t expected;
    } cases[] = {
        {"version.txt", "txt", 1},
        {"VERSION.TXT", "txt", 1},
        {"txt", "txt", 0},
        {"atxt", "TXT", 1},
        {"pdf", "txt", 0},
        {"", "", 0},
        {"a", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasSuffix(c.text, c.suffix), c.expected) << c.text << " " << c.suffix;
}

TEST_F(PagegenDetectionTest, MarkerThatIsADeviceIsFoundButNeverOpened) {
    root.make_dir("lib32");
    // The marker is a link to /dev/zero. It counts as found with the default version, and the
    // NameRace shows nothing was opened to read a record from it.
    ASSERT_EQ(symlink("/dev/zero", root.file("lib32/libqxserv17_r.so").c_str()), 0);
    std::string seen = detect_in_child([] {
        NameRace noting_opens;
        print_row("Korvane::DB32");
        std::printf("a device opened: %s\n", opened_a_special_file() ? "yes" : "no");
    });
    EXPECT_EQ(seen, "Korvane::DB32 1 17.0.11.0 " + root.path() + "/lib32/libqxserv17_r.so\na device opened: no\n");
}

TEST_F(PagegenDetectionTest, MarkerExchangedAfterItsCheckIsNeverOpenedAsWhatTookItsName) {
    // What the owner of the root puts at the marker's name right after
    // pagegen examined the marker: the marker found reads as having no
    // version record (its name now leads to that), and neither a FIFO nor a
    // device is ever opened.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;  // false: it cannot be made here
    } cases[] = {
        {"a link to a device", [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
        {"a device", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; }},
    };
    for (const auto& c : cases) {
        TempDir tree;
        const std::string marker =
            tree.write_file("lib32/libqxserv17_r.so", product_version_record("qxserv", 17, 0, 11, 48));
        const std::string other = tree.file("lib32/other");
        // A case this environment cannot create (a device needs privilege) is printed and skipped
        // instead of failing the test.
        if (!c.make(other)) {
            std::printf("%s cannot be made here: its case is left out\n", c.name);
            continue;
        }
        std::string seen = detect_in_child(
            [&] {
                exchange_when_examined(marker, other);
                NameRace racing;
                print_row("Korvane::DB32");
                std::printf("exchanged: %s, a special file opened: %s\n", exchanged_after_examination() ? "yes" : "no",
                            opened_a_special_file() ? "yes" : "no");
            },
            tree.path());
        // The row is still found at the marker's name, but with the default version, because the
        // record could not be read after the exchange.
        EXPECT_EQ(seen, "Korvane::DB32 1 17.0.11.0 " + marker + "\nexchanged: yes, a special file opened: no\n")
            << c.name;
    }
}

// The files behind a link of another user; set when one of them is opened
// otherwise than O_PATH.
struct stat behind_the_link[2];
bool opened_behind_the_link = false;

// The descriptor is returned unchanged. An open without O_PATH whose device and inode match the
// folder or the file behind the link sets the flag.
int openat_noting_files_behind_the_link(int dir_fd, const char* path, int flags, mode_t mode) {
    int fd = openat(dir_fd, path, flags, mode);
    struct stat status {};
    if (fd >= 0 && (flags & O_PATH) == 0 && fstat(fd, &status) == 0) {
        for (const struct stat& behind : behind_the_link) {
            if (status.st_dev == behind.st_dev && status.st_ino == behind.st_ino) opened_behind_the_link = true;
        }
    }
    return fd;
}

TEST_F(PagegenDetectionTest, NothingBehindALinkOfAnotherUserIsOpenedBeforeTheOwnersAreCompared) {
    // Handing the link to another user needs root.
    SKIP_UNLESS_ROOT("the link of another user is planted");
    TempDir outside;
    std::string secret = outside.write_file("secret/version.txt", "version=31337.4242.77.99\n");
    // Index 0 holds the folder behind the link and index 1 the file, so an open of either is
    // caught.
    ASSERT_EQ(stat(outside.file("secret").c_str(), &behind_the_link[0]), 0);
    ASSERT_EQ(stat(secret.c_str(), &behind_the_link[1]), 0);
    root.make_dir("documentation/en");
    std::string link = root.file("documentation/en/version.txt");
    ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
    // The link gets a different owner; a group of -1 leaves its group unchanged.
    ASSERT_EQ(lchown(link.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    std::string seen = detect_in_child([] {
        ScopedOverride noting_openats(posix_syscalls.openat, &openat_noting_files_behind_the_link);
        print_row("Korvane::DOC_EN");
        std::printf("opened behind the link: %s\n", opened_behind_the_link ? "yes" : "no");
    });
    // State 0 with no version and an empty path shows the link was refused, and nothing behind it
    // was opened.
    EXPECT_EQ(seen, "Korvane::DOC_EN 0 - \nopened behind the link: no\n");
}

TEST_F(PagegenDetectionTest, SparseMarkerOfSixteenTebibytesIsFoundAtOnceWithTheDefaultVersion) {
    // 16 TiB less a MiB: ext4 holds no larger file; its version record lies
    // past the scan limit. The child is ended if the scan takes a minute.
    std::string marker = root.write_file("lib64/libqxserv17_r.so", "");
    const std::string record = product_version_record("qxserv", 18, 0, 0, 1);
    // (16 << 40) - (1 << 20) bytes is 16 TiB less 1 MiB. truncate extends the empty file sparsely,
    // so no data blocks are written.
    ASSERT_EQ(truncate(marker.c_str(), (int64_t{16} << 40) - (int64_t{1} << 20)), 0);
    int fd = open(marker.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, record.data(), record.size(), int64_t{8} << 40), static_cast<ssize_t>(record.size()));
    close(fd);
    std::string seen = detect_in_child([&] {
        // SIGALRM ends the child if the scan is still running after 60 seconds, which makes
        // exited_with(0) fail.
        alarm(60);
        print_row("Korvane::DB64");
    });
    EXPECT_EQ(seen, "Korvane::DB64 1 17.0.11.0 " + marker + "\n");
}

}  // namespace
