// The rewrite's rollback journal as a hostile local user, an administrator or
// an editor meets it: it sits beside the real file whatever path names it,
// grants no one more than the file, is only ever our own journal of this very
// file, never undoes a change made after it, and a reader that cannot read it
// fails rather than seeing a torn file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/acl_attribute.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"
#include "support/unprivileged.h"

namespace {

class IniJournal : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");
};

TEST_F(IniJournal, ThroughASymbolicLinkTheJournalSitsBesideTheRealFile) {
    dir.make_dir("A");
    dir.write_file("B/real.ini", SECRET_TEXT);
    const std::string real = dir.file("B/real.ini");
    const std::string link = dir.file("A/link.ini");
    ASSERT_EQ(::symlink("../B/real.ini", link.c_str()), 0);
    rewrite_ended_before_journal_removal(link, "changed");
    EXPECT_TRUE(path_exists(real + "-journal"));
    EXPECT_FALSE(path_exists(link + "-journal"));

    // Every path to the file sees its old text until a writer settles it, and
    // a writer through the real path puts it back.
    expect_old_password_found(real);
    IniFileProbe writer(real);
    ASSERT_EQ(writer.open(), 1u);
    ASSERT_EQ(writer.write_section(make_test_section("later", {{"k", "1"}}).get()), 1u);
    writer.close();
    IniFileProbe through_link(link);
    ASSERT_EQ(through_link.open(), 1u);
    EXPECT_EQ(password_seen(through_link), "hunter2");
    SectionPtr later(through_link.read_section("later"));
    EXPECT_NE(later, nullptr);
    EXPECT_FALSE(path_exists(real + "-journal"));
}

TEST_F(IniJournal, ThroughALinkToAFileNotYetMadeTheJournalSitsBesideTheFileTheOpenMakes) {
    // link.ini points at real.ini, which the rewrite's open creates; real.ini
    // is reached through a linked folder as well.
    dir.make_dir("A");
    dir.make_dir("B/store");
    ASSERT_EQ(::symlink("store", dir.file("B/current").c_str()), 0);
    const std::string real = dir.file("B/store/real.ini");
    const std::string link = dir.file("A/link.ini");
    ASSERT_EQ(::symlink("../B/current/real.ini", link.c_str()), 0);
    rewrite_ended_before_journal_removal(link, "changed");
    EXPECT_TRUE(path_exists(real + "-journal"));
    EXPECT_FALSE(path_exists(link + "-journal"));
    // The file was empty before the rewrite: every path finds it empty.
    IniFileProbe reader(real);
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(password_seen(reader), "(none)");
}

TEST_F(IniJournal, TheJournalGrantsNoOneMoreThanTheFile) {
    SKIP_UNLESS_ROOT("the file is given to other owners and groups");
    struct Case {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    const UmaskGuard permissive(002);
    for (const Case& file :
         {Case{0600, 0, 0}, Case{0640, 0, NOBODY_ID}, Case{0604, NOBODY_ID, NOBODY_ID}, Case{0664, NOBODY_ID, 0}}) {
        SCOPED_TRACE(testing::Message() << "file mode 0" << std::oct << file.mode << std::dec << ", owner "
                                        << file.owner << ", group " << file.group);
        dir.write_file("app.ini", SECRET_TEXT);
        ASSERT_EQ(::chown(path.c_str(), file.owner, file.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
        rewrite_ended_before_journal_removal(path, "changed");
        const struct stat journal = status_of(path + "-journal");
        EXPECT_EQ(journal.st_mode & 07777, file.mode);
        EXPECT_EQ(journal.st_uid, file.owner);
        EXPECT_EQ(journal.st_gid, file.group);
        ASSERT_EQ(::unlink((path + "-journal").c_str()), 0);
    }
}

TEST_F(IniJournal, AnythingButOurJournalAtItsNameIsLeftAndTheRewriteFails) {
    const std::string journal = path + "-journal";
    const std::string victim = dir.write_file("victim.txt", "keep me\n");
    struct Plant {
        const char* what;
        std::function<void()> make;
        std::function<bool()> still_there;
    };
    const std::vector<Plant> plants = {
        {"the user's own file", [&] { dir.write_file("app.ini-journal", "my notes\n"); },
         [&] { return read_file(journal) == "my notes\n"; }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0666), 0); },
         [&] { return S_ISFIFO(status_of(journal).st_mode); }},
        {"a folder", [&] { ASSERT_EQ(::mkdir(journal.c_str(), 0755), 0); },
         [&] { return S_ISDIR(status_of(journal).st_mode); }},
        {"a symbolic link", [&] { ASSERT_EQ(::symlink(victim.c_str(), journal.c_str()), 0); },
         [&] { return S_ISLNK(status_of(journal).st_mode) && read_file(victim) == "keep me\n"; }},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        dir.write_file("app.ini", SECRET_TEXT);
        plant.make();
        ::alarm(30);  // a FIFO that made an open wait ends the test instead of hanging it
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), "hunter2");
        reader.close();
        IniFileProbe writer(path);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(password_seen(writer), "hunter2");
        errno = 0;
        EXPECT_EQ(writer.write_section(make_test_section("secret", {{"password", "changed"}}).get()), 0u);
        EXPECT_EQ(errno, EEXIST);
        writer.close();
        ::alarm(0);
        EXPECT_EQ(read_file(path), SECRET_TEXT);
        EXPECT_TRUE(plant.still_there());
        if (S_ISDIR(status_of(journal).st_mode)) {
            ::rmdir(journal.c_str());
        } else {
            ::unlink(journal.c_str());
        }
    }
}

TEST_F(IniJournal, AJournalPlantedByAUserWhoMayNotWriteTheFileIsNeverApplied) {
    SKIP_UNLESS_ROOT("the user nobody plants a journal beside root's file");
    // A sticky folder open to all, and root's file in it, as a stopped rewrite
    // left it. Another user plants a complete journal of that very rewrite,
    // whose old text is the attacker's. It counts only when the file's mode
    // lets that user write the file anyway: not when the group, nogroup,
    // denies what the others' bits would grant.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string shared = dir.make_dir("shared");
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string file = shared + "/app.ini";
    const std::string journal_path = file + "-journal";
    struct Case {
        mode_t mode;
        gid_t group;
        bool nobody_may_write;
    };
    for (const Case& setting : {Case{0600, 0, false}, Case{0644, NOBODY_ID, false}, Case{0664, 0, false},
                                Case{0664, NOBODY_ID, true}, Case{0646, 0, true}, Case{0646, NOBODY_ID, false}}) {
        SCOPED_TRACE(testing::Message() << "file mode 0" << std::oct << setting.mode << std::dec << ", group "
                                        << setting.group);
        dir.write_file("shared/app.ini", "");
        ASSERT_EQ(::chown(file.c_str(), 0, setting.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), setting.mode), 0);
        // The file as the rewrite left it, with the new text: a journal applies only to that.
        const std::string planted = genuine_journal(file, ATTACKER_TEXT);
        const std::string left = read_file(file);
        ASSERT_EQ(as_nobody([&] {
                      const int fd = ::open(journal_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                      if (fd == -1) return 1;
                      const bool written =
                          ::write(fd, planted.data(), planted.size()) == static_cast<ssize_t>(planted.size());
                      ::close(fd);
                      return written ? 0 : 2;
                  }),
                  0);
        const std::string expected = setting.nobody_may_write ? "attacker" : "stolen";
        IniFileProbe reader(file);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), expected);
        reader.close();
        IniFileProbe writer(file);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(password_seen(writer), expected);
        EXPECT_EQ(path_exists(journal_path), !setting.nobody_may_write);
        errno = 0;
        const unsigned char answer = writer.write_section(make_test_section("other", {{"k", "1"}}).get());
        const int error = errno;
        writer.close();
        if (setting.nobody_may_write) {
            EXPECT_EQ(answer, 1u);
        } else {
            EXPECT_EQ(answer, 0u);
            EXPECT_EQ(error, EEXIST);
            EXPECT_EQ(read_file(file), left);
            EXPECT_EQ(read_file(journal_path), planted);
            ASSERT_EQ(::unlink(journal_path.c_str()), 0);
        }
    }
}

TEST_F(IniJournal, AStaleJournalNeverUndoesALaterEditOrDeletion) {
    struct Later {
        const char* what;
        std::function<void()> change;
        std::string password;  // what the next open must find
    };
    const std::vector<Later> laters = {
        {"an editor renamed its copy over the file",
         [&] {
             dir.write_file("app.ini.edited", "[secret]\npassword=edited\n\n[added]\nk=1\n\n");
             ASSERT_EQ(::rename(dir.file("app.ini.edited").c_str(), path.c_str()), 0);
         },
         "edited"},
        {"the file was deleted", [&] { ASSERT_EQ(::unlink(path.c_str()), 0); }, "(none)"},
    };
    for (const Later& later : laters) {
        SCOPED_TRACE(later.what);
        dir.write_file("app.ini", SECRET_TEXT);
        rewrite_ended_before_journal_removal(path, "changed");
        later.change();
        IniFileProbe reader(path);
        if (path_exists(path)) {
            ASSERT_EQ(reader.open_read_only(), 1u);
            EXPECT_EQ(password_seen(reader), later.password);
            reader.close();
        }
        IniFileProbe writer(path);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(password_seen(writer), later.password);
        writer.close();
        EXPECT_FALSE(path_exists(path + "-journal"));
        if (later.password == "(none)") {
            EXPECT_EQ(read_file(path), "");
        }
    }
}

// What the roll-back's second open of the journal (for writing, to make it
// invalid) finds: swap_journal_name has put something else at the name.
std::function<void(const std::string&)> swap_journal_name;

// The journal opened again for writing (through its descriptor's link in
// /proc) runs swap_journal_name on the journal's path first, once.
int open_after_swapping_the_journal(int dir_fd, const char* name, int flags, mode_t mode) {
    char target[4096] = "";
    if (std::string(name).starts_with("/proc/self/fd/")) {
        const ssize_t length = ::readlink(name, target, sizeof target - 1);
        if (length > 0) target[length] = '\0';
    }
    if (std::string(target).ends_with("-journal") && (flags & O_ACCMODE) == O_WRONLY && swap_journal_name) {
        swap_journal_name(target);
        swap_journal_name = nullptr;
    }
    return ::openat(dir_fd, name, flags, mode);
}

TEST_F(IniJournal, TheRollBackMakesInvalidOnlyTheJournalItAppliedNeverWhatTookItsName) {
    const std::string victim_text(64, 'v');
    const std::string victim = dir.file("victim");
    const struct {
        const char* what;
        std::function<void(const std::string&)> swap;
    } swaps[] = {
        {"another file renamed over it",
         [&](const std::string& journal) {
             dir.write_file("other", victim_text);
             ASSERT_EQ(::rename(dir.file("other").c_str(), journal.c_str()), 0);
         }},
        {"a symbolic link to a victim",
         [&](const std::string& journal) {
             ASSERT_EQ(::unlink(journal.c_str()), 0);
             ASSERT_EQ(::symlink(victim.c_str(), journal.c_str()), 0);
         }},
    };
    for (const auto& [what, swap] : swaps) {
        SCOPED_TRACE(what);
        dir.write_file("app.ini", SECRET_TEXT);
        dir.write_file("victim", victim_text);
        rewrite_ended_before_journal_removal(path, "changed");
        swap_journal_name = swap;
        {
            ScopedOverride opening(posix_syscalls.openat, &open_after_swapping_the_journal);
            IniFileProbe writer(path);
            errno = 0;
            EXPECT_EQ(writer.open(), 0u);
            EXPECT_EQ(errno, EEXIST);
        }
        EXPECT_EQ(read_file(victim), victim_text);
        EXPECT_EQ(read_file(path + "-journal"), victim_text) << "what took the name is left";
        // The old text was written back before the name was found changed.
        EXPECT_EQ(read_file(path), SECRET_TEXT);
        ASSERT_EQ(::unlink((path + "-journal").c_str()), 0);
    }
}

TEST_F(IniJournal, AJournalIsAppliedAfterARestartGaveItsFileSystemAnotherDeviceNumber) {
    // Device numbers are handed out at mount time (a btrfs subvolume, a disk
    // found in another order): after a power loss the file's may differ from
    // the one its journal recorded, while its inode is the same.
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string journal_path = path + "-journal";
    std::string journal = read_file(journal_path);
    ASSERT_GT(journal.size(), 48u);
    journal[8] = static_cast<char>(journal[8] ^ 0x5a);  // the device number's low byte
    reseal(journal);
    overwrite_in_place(journal_path, journal);
    expect_old_password_found(path);
    EXPECT_FALSE(path_exists(journal_path));
}

TEST_F(IniJournal, AReaderThatCannotReadTheJournalFailsInsteadOfSeeingTheTornFile) {
    SKIP_UNLESS_ROOT("another user reads the file");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.write_file("app.ini", SECRET_TEXT);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    rewrite_ended_before_journal_removal(path, "changed");
    // 1: the old text, through the journal; 2: another answer; 3: the open failed with EACCES.
    const auto read_unprivileged = [&] {
        return run_forked([&] {
            if (!become_unprivileged()) return 100;
            IniFileProbe reader(path);
            errno = 0;
            if (reader.open_read_only() != 1) return errno == EACCES ? 3 : 4;
            return password_seen(reader) == "hunter2" ? 1 : 2;
        });
    };
    EXPECT_EQ(read_unprivileged(), 1);  // the journal is as readable as the file
    ASSERT_EQ(::chmod((path + "-journal").c_str(), 0), 0);
    EXPECT_EQ(read_unprivileged(), 3);
}

TEST_F(IniJournal, AFileWhoseNameLeavesNoRoomForTheSuffixStillHasAJournal) {
    for (const size_t length : {size_t{247}, size_t{248}, size_t{255}}) {
        SCOPED_TRACE(testing::Message() << "a name of " << length << " bytes");
        TempDir folder;
        const std::string name = std::string(length - 4, 'n') + ".ini";
        const std::string file = folder.write_file(name, SECRET_TEXT);
        rewrite_ended_before_journal_removal(file, "changed");
        std::vector<std::string> journals;
        DIR* listing = ::opendir(folder.path().c_str());
        ASSERT_NE(listing, nullptr);
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name).ends_with("-journal")) journals.push_back(entry->d_name);
        ::closedir(listing);
        ASSERT_EQ(journals.size(), 1u);
        expect_old_password_found(file);
        IniFileProbe writer(file);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(writer.write_section(make_test_section("secret", {{"password", "next"}}).get()), 1u);
        writer.close();
        EXPECT_FALSE(path_exists(folder.file(journals[0])));
        EXPECT_EQ(read_file(file), "[secret]\npassword=next\n\n");
    }
}

// Sets the soft file-size limit of this (child) process to limit bytes, with
// SIGXFSZ at its default: a write past the limit ends the process.
void limit_file_size_with_the_signal(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit bound {};
    getrlimit(RLIMIT_FSIZE, &bound);
    bound.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &bound);
}

// In a child with SIGXFSZ at its default, applies change to a file holding
// text under the file-size limit: 0 when it answered 1, 1 when it answered 0
// with EFBIG, 2 otherwise; 128 + SIGXFSZ when the limit ended the child.
int rewrite_under_limit(const std::string& path, rlim_t limit,
                        const std::function<unsigned char(IniFileProbe&)>& change) {
    return run_forked([&] {
        IniFileProbe file(path);
        if (file.open() != 1) return 3;
        limit_file_size_with_the_signal(limit);
        errno = 0;
        if (change(file) == 1) return 0;
        return errno == EFBIG ? 1 : 2;
    });
}

TEST_F(IniJournal, TheFileSizeLimitGivesEfbigNeverTheSignalAndAFileAtTheLimitCanStillShrink) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "[s" + std::to_string(100 + i) + "]\nk=value\n\n";
    const auto grow_first = [](IniFileProbe& file) {
        return file.write_section(make_test_section("s100", {{"k", "a longer value than before"}}).get());
    };
    const auto shrink_last = [](IniFileProbe& file) { return file.delete_section("s149"); };
    for (rlim_t limit = 0; limit <= text.size() + 200; limit += 13) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        dir.write_file("app.ini", text);
        const int status = rewrite_under_limit(path, limit, grow_first);
        EXPECT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) {
            EXPECT_EQ(read_file(path), text);
        }
        EXPECT_FALSE(path_exists(path + "-journal"));
    }
    // Writing a stopped rewrite back past the limit is refused; the journal stays.
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    EXPECT_EQ(run_forked([&] {
                  limit_file_size_with_the_signal(5);
                  IniFileProbe file(path);
                  errno = 0;
                  if (file.open() == 1) return 0;
                  return errno == EFBIG ? 1 : 2;
              }),
              1);
    ASSERT_TRUE(path_exists(path + "-journal"));
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(password_seen(writer), "hunter2");
    writer.close();
    // The last section's removal saves a few bytes and writes none.
    dir.write_file("app.ini", text);
    EXPECT_EQ(rewrite_under_limit(path, text.size(), shrink_last), 0);
    EXPECT_EQ(read_file(path), text.substr(0, text.size() - std::string("[s149]\nk=value\n\n").size()));
}

// A folder whose path is folder_length bytes long: dir's path, then folders
// of up to 200 bytes each.
std::string deep_folder(const TempDir& dir, size_t folder_length) {
    std::string folder = dir.path();
    while (folder.size() < folder_length) {
        const size_t left = folder_length - folder.size() - 1;  // after the slash
        // Never leave a remainder too short for a folder of its own.
        const size_t part = left > 200 ? std::min<size_t>(200, left - 2) : left;
        folder += "/" + std::string(part, 'd');
        EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    }
    return folder;
}

TEST_F(IniJournal, AFileWhosePathIsWithinTheSuffixOfPathMaxIsRewrittenWholeAndUndoneFromItsJournal) {
    // The journal's whole path is longer than PATH_MAX here; named within its
    // folder, it still fits.
    const std::string folder = deep_folder(dir, PATH_MAX - 48);
    for (size_t length = PATH_MAX - 8; length <= PATH_MAX - 1; ++length) {
        SCOPED_TRACE(testing::Message() << "a path of " << length << " bytes");
        const std::string file = folder + "/" + std::string(length - folder.size() - 1 - 4, 'n') + ".ini";
        ASSERT_EQ(file.size(), length);
        {
            FILE* out = std::fopen(file.c_str(), "w");
            ASSERT_NE(out, nullptr) << std::strerror(errno);
            std::fputs(SECRET_TEXT, out);
            std::fclose(out);
        }
        const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_NE(folder_fd, -1);
        const std::string journal = file.substr(folder.size() + 1) + "-journal";
        struct stat status;
        rewrite_ended_before_journal_removal(file, "changed");
        EXPECT_EQ(::fstatat(folder_fd, journal.c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
        expect_old_password_found(file);
        IniFileProbe writer(file);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(writer.write_section(make_test_section("secret", {{"password", "next"}}).get()), 1u);
        writer.close();
        EXPECT_EQ(read_file(file), "[secret]\npassword=next\n\n");
        EXPECT_EQ(::fstatat(folder_fd, journal.c_str(), &status, AT_SYMLINK_NOFOLLOW), -1);
        ::close(folder_fd);
        ASSERT_EQ(::unlink(file.c_str()), 0);
    }
}

TEST_F(IniJournal, TheJournalsAclIsTheFilesWhateverTheFolderHandsDown) {
    // A folder whose default ACL lets nobody read and write what is made in
    // it, as `setfacl -d -m u:nobody:rw` gives; a 0640 file with a password.
    const std::string default_acl = acl_attribute({{POSIX_ACL_USER_OBJ, 7, ACL_NO_ID},
                                                   {POSIX_ACL_USER, 6, NOBODY_ID},
                                                   {POSIX_ACL_GROUP_OBJ, 5, ACL_NO_ID},
                                                   {POSIX_ACL_MASK, 7, ACL_NO_ID},
                                                   {POSIX_ACL_OTHER, 5, ACL_NO_ID}});
    // The file's own ACL lets nobody read it, and only through that entry.
    const std::string nobody_reads = acl_attribute({{POSIX_ACL_USER_OBJ, 6, ACL_NO_ID},
                                                    {POSIX_ACL_USER, 4, NOBODY_ID},
                                                    {POSIX_ACL_GROUP_OBJ, 4, ACL_NO_ID},
                                                    {POSIX_ACL_MASK, 4, ACL_NO_ID},
                                                    {POSIX_ACL_OTHER, 0, ACL_NO_ID}});
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string probe = dir.make_dir("probe");
    if (::setxattr(probe.c_str(), "system.posix_acl_default", default_acl.data(), default_acl.size(), 0) != 0) {
        ASSERT_EQ(errno, ENOTSUP) << std::strerror(errno);
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no ACLs";
    }
    const struct {
        const char* what;
        bool folder_default;
        bool file_acl;
    } cases[] = {
        {"the folder hands down nobody's entry, the file has no ACL", true, false},
        {"the file's ACL lets nobody read", false, true},
        {"both", true, true},
    };
    int number = 0;
    for (const auto& [what, folder_default, file_acl] : cases) {
        SCOPED_TRACE(what);
        const std::string folder = dir.make_dir("folder" + std::to_string(++number));
        if (folder_default) {
            ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", default_acl.data(), default_acl.size(), 0),
                      0);
        }
        const std::string file = folder + "/app.ini";
        dir.write_file("folder" + std::to_string(number) + "/app.ini", SECRET_TEXT);
        // Whatever it inherited, the file's ACL is only the case's.
        if (::removexattr(file.c_str(), "system.posix_acl_access") != 0) {
            ASSERT_EQ(errno, ENODATA);
        }
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        if (file_acl) {
            ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", nobody_reads.data(), nobody_reads.size(), 0),
                      0);
        }
        rewrite_ended_before_journal_removal(file, "changed");
        const std::string journal = file + "-journal";
        EXPECT_EQ(access_acl_of(journal), access_acl_of(file));
        EXPECT_EQ(status_of(journal).st_mode & 07777, status_of(file).st_mode & 07777);
        if (getuid() == 0) {
            // 1: nobody read the old text through the journal; 2: the open
            // failed with EACCES; 3: anything else.
            const int seen = as_nobody([&] {
                IniFileProbe reader(file);
                errno = 0;
                if (reader.open_read_only() != 1) return errno == EACCES ? 2 : 3;
                return password_seen(reader) == "hunter2" ? 1 : 3;
            });
            EXPECT_EQ(seen, file_acl ? 1 : 2);
            const int journal_opened = as_nobody([&] {
                const int fd = ::open(journal.c_str(), O_RDONLY);
                if (fd != -1) ::close(fd);
                return fd != -1 ? 1 : errno == EACCES ? 2 : 3;
            });
            EXPECT_EQ(journal_opened, file_acl ? 1 : 2);
        }
        expect_old_password_found(file);
        EXPECT_FALSE(path_exists(journal));
    }
}

}  // namespace
