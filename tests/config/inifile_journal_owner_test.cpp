// Whose the rollback journal is and what it is called: a journal another user
// makes grants no one more than the file, a root-owned one counts, a link at
// its name is never followed, and every file's name gives its own journal's.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "config/journal/ini_journal.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/acl_attribute.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

// The 64-bit FNV-1a of bytes, as 16 lower-case hex digits: the hash in a long name's journal name.
std::string fnv1a_64_hex(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// As rewrite_ended_before_journal_removal, with the password "changed", run
// as user nobody.
void nobodys_rewrite_ended_before_journal_removal(const std::string& path) {
    ASSERT_EQ(as_nobody([&] {
                  IniFileProbe writer(path);
                  if (writer.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.lseek, &lseek_ending_at_journal);
                  writer.write_section(make_test_section("secret", {{"password", "changed"}}).get());
                  return 11;
              }),
              0);
}

class IniJournalOwner : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");

    // The path of app.ini in a sticky folder open to all, "shared".
    std::string file_in_shared_folder() {
        EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        EXPECT_EQ(::chmod(dir.make_dir("shared").c_str(), 01777), 0);
        return dir.file("shared/app.ini");
    }
};

TEST_F(IniJournalOwner, AJournalMadeByAnotherUserGrantsNoOneMoreThanTheFile) {
    SKIP_UNLESS_ROOT("another user writes root's file");
    // Root's file in a sticky folder open to all, written by nobody, whom the
    // mode lets write it. The journal is nobody's: nobody reads and writes
    // it; its group is nogroup, so it gets the file's group bits only when
    // that is the file's group; others get no more than the file gives its
    // group and its owner, who count among the journal's others.
    const std::string file = file_in_shared_folder();
    const struct {
        mode_t mode;
        gid_t group;
        mode_t journal_mode;
    } cases[] = {
        {0666, 0, 0606}, {0646, 0, 0604}, {0466, 0, 0604}, {0664, NOBODY_ID, 0664}, {0660, NOBODY_ID, 0660},
    };
    for (const auto& [mode, group, journal_mode] : cases) {
        SCOPED_TRACE(testing::Message() << "file mode 0" << std::oct << mode << std::dec << ", group " << group);
        dir.write_file("shared/app.ini", SECRET_TEXT);
        ASSERT_EQ(::chown(file.c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        nobodys_rewrite_ended_before_journal_removal(file);
        const struct stat journal = status_of(file + "-journal");
        EXPECT_EQ(journal.st_uid, NOBODY_ID);
        EXPECT_EQ(journal.st_mode & 07777, journal_mode) << std::oct << (journal.st_mode & 07777);
        ASSERT_EQ(::unlink((file + "-journal").c_str()), 0);
    }
}

TEST_F(IniJournalOwner, AJournalOfAnotherWriterMayShutOutAReaderOfTheFileWhoseOpenThenFailsWithEacces) {
    SKIP_UNLESS_ROOT("three users share the file");
    // A 0660 file of user 4242 and group nogroup, rewritten by nobody, a
    // member of that group, stopped before its journal went. The journal is
    // nobody's, of group nogroup, mode 0660: the file's owner, of no group of
    // the journal's, may read the file but not the journal.
    constexpr uid_t FILE_OWNER = 4242;
    const std::string file = file_in_shared_folder();
    dir.write_file("shared/app.ini", SECRET_TEXT);
    ASSERT_EQ(::chown(file.c_str(), FILE_OWNER, NOBODY_ID), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
    nobodys_rewrite_ended_before_journal_removal(file);
    const struct stat journal = status_of(file + "-journal");
    EXPECT_EQ(journal.st_uid, NOBODY_ID);
    EXPECT_EQ(journal.st_gid, NOBODY_ID);
    EXPECT_EQ(journal.st_mode & 07777, 0660u) << std::oct << (journal.st_mode & 07777);
    const int opened = run_forked([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(FILE_OWNER) != 0 || ::setuid(FILE_OWNER) != 0) return 100;
        IniFileProbe reader(file);
        errno = 0;
        if (reader.open_read_only() != 0) return 1;
        return errno == EACCES ? 0 : 2;
    });
    EXPECT_EQ(opened, 0);
    expect_old_password_found(file);
}

TEST_F(IniJournalOwner, ARootOwnedJournalBesideAnotherUsersFileIsApplied) {
    SKIP_UNLESS_ROOT("the file belongs to another user");
    dir.write_file("app.ini", SECRET_TEXT);
    ASSERT_EQ(::chown(path.c_str(), NOBODY_ID, NOBODY_ID), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    rewrite_ended_before_journal_removal(path, "changed");
    ASSERT_EQ(::chown((path + "-journal").c_str(), 0, 0), 0);
    expect_old_password_found(path);
    EXPECT_FALSE(path_exists(path + "-journal"));
    EXPECT_EQ(read_file(path), SECRET_TEXT);
}

// Reads of an extended attribute that fail with EIO.
ssize_t fgetxattr_failing(int, const char*, void*, size_t) { return errno = EIO, -1; }

// Reads of an extended attribute that give 6 bytes which are no ACL.
ssize_t fgetxattr_not_an_acl(int, const char*, void* value, size_t size) {
    static const char bytes[] = {'\x02', '\0', '\0', '\0', 'a', 'b'};
    if (size != 0) std::memcpy(value, bytes, sizeof bytes);
    return sizeof bytes;
}

TEST_F(IniJournalOwner, AJournalOfAnotherUserBesideAFileWhoseAclCannotBeReadIsNeitherAppliedNorIgnored) {
    SKIP_UNLESS_ROOT("the journal belongs to another user");
    // Root's 0660 file of group nogroup, whose mode lets nobody write it, and
    // a journal of its stopped rewrite, owned by nobody: whether nobody may
    // write the file depends on the file's ACL too.
    dir.write_file("app.ini", SECRET_TEXT);
    ASSERT_EQ(::chown(path.c_str(), 0, NOBODY_ID), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string journal = path + "-journal";
    ASSERT_EQ(::chown(journal.c_str(), NOBODY_ID, NOBODY_ID), 0);
    const struct {
        const char* what;
        ssize_t (*fgetxattr)(int, const char*, void*, size_t);
        int error;
    } cases[] = {
        {"reading it fails", &fgetxattr_failing, EIO},
        {"it is no ACL", &fgetxattr_not_an_acl, EINVAL},
    };
    for (const auto& [what, fgetxattr, error] : cases) {
        SCOPED_TRACE(what);
        ScopedOverride reading(posix_syscalls.fgetxattr, fgetxattr);
        expect_opens_fail(path, error);
    }
    expect_old_password_found(path);
    EXPECT_FALSE(path_exists(journal));
}

TEST_F(IniJournalOwner, ASymbolicLinkAtTheJournalsNameIsLeftAloneWhereverItLeads) {
    // The file as a stopped rewrite left it; at the journal's name a link to
    // a copy of that rewrite's own journal, or to a file of 3 bytes.
    const struct {
        const char* what;
        bool genuine;
    } targets[] = {{"a genuine journal", true}, {"a 3-byte file", false}};
    for (const auto& [what, genuine] : targets) {
        SCOPED_TRACE(what);
        dir.write_file("app.ini", "");
        const std::string journal = genuine_journal(path, SECRET_TEXT);
        const std::string left = read_file(path);
        const std::string target = dir.write_file("elsewhere", genuine ? journal : std::string("KVJ"));
        ASSERT_EQ(::symlink(target.c_str(), (path + "-journal").c_str()), 0);
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), "stolen");
        IniFileProbe writer(path);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(password_seen(writer), "stolen");
        errno = 0;
        EXPECT_EQ(writer.write_section(make_test_section("later", {{"k", "1"}}).get()), 0u);
        EXPECT_EQ(errno, EEXIST);
        writer.close();
        EXPECT_TRUE(S_ISLNK(status_of(path + "-journal").st_mode));
        EXPECT_EQ(read_file(target), genuine ? journal : "KVJ");
        EXPECT_EQ(read_file(path), left);
        ASSERT_EQ(::unlink((path + "-journal").c_str()), 0);
    }
}

TEST_F(IniJournalOwner, EveryNameGivesItsOwnJournalNameUpToTheLongest) {
    // A journal name is "<name>-journal" while that fits in 255 bytes, else
    // the name's first 200 bytes, '~', the FNV-1a of the whole name in hex
    // and "-journal": names that share their first 200 bytes differ there.
    const std::string stem(200, 'n');
    const struct {
        std::string name;
        std::string journal;
    } cases[] = {
        {std::string(243, 'n') + ".ini", std::string(243, 'n') + ".ini-journal"},
        {stem + std::string(44, 'a') + ".ini",
         stem + "~" + fnv1a_64_hex(stem + std::string(44, 'a') + ".ini") + "-journal"},
        {stem + std::string(44, 'b') + ".ini",
         stem + "~" + fnv1a_64_hex(stem + std::string(44, 'b') + ".ini") + "-journal"},
    };
    for (const auto& [name, journal] : cases) {
        SCOPED_TRACE(testing::Message() << "a name of " << name.size() << " bytes");
        dir.write_file(name, SECRET_TEXT);
        rewrite_ended_before_journal_removal(dir.file(name), "changed");
        EXPECT_TRUE(path_exists(dir.file(journal)));
    }
    ASSERT_NE(cases[1].journal, cases[2].journal);
    for (const auto& [name, journal] : cases) {
        SCOPED_TRACE(testing::Message() << "a name of " << name.size() << " bytes");
        expect_old_password_found(dir.file(name));
        EXPECT_FALSE(path_exists(dir.file(journal)));
    }
}

TEST_F(IniJournalOwner, AJournalOfNoNameFailsWithEnomemAndHasNothingToRemove) {
    dir.write_file("app.ini", SECRET_TEXT);
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_NE(fd, -1);
    c_cfg_rollback_journal journal(nullptr);
    errno = 0;
    EXPECT_EQ(journal.save(fd, SECRET_TEXT, 0, 0, SECRET_TEXT, 0), e_cfg_journal_save::FAILED);
    EXPECT_EQ(errno, ENOMEM);
    errno = 0;
    EXPECT_FALSE(journal.roll_back(fd));
    EXPECT_EQ(errno, ENOMEM);
    int64_t length = 0;
    errno = 0;
    EXPECT_EQ(journal.old_bytes(fd, false, &length), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    errno = 0;
    EXPECT_FALSE(journal.remove());
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
}

TEST_F(IniJournalOwner, AnAclEntryNamingOneUserCountsForThatUsersJournalOnly) {
    SKIP_UNLESS_ROOT("the journal belongs to other users");
    // Root's file, whose ACL lets nobody write it through an entry naming
    // nobody, and no one else but root: its group may only read. A journal of
    // its stopped rewrite is given to nobody, or to a user no entry names.
    constexpr uid_t UNNAMED_ID = 4242;
    const std::string acl = acl_attribute({{POSIX_ACL_USER_OBJ, 6, ACL_NO_ID},
                                           {POSIX_ACL_USER, 6, NOBODY_ID},
                                           {POSIX_ACL_GROUP_OBJ, 4, ACL_NO_ID},
                                           {POSIX_ACL_MASK, 6, ACL_NO_ID},
                                           {POSIX_ACL_OTHER, 0, ACL_NO_ID}});
    const struct {
        const char* what;
        uid_t journal_owner;
        bool applied;
    } cases[] = {
        {"the named user's journal", NOBODY_ID, true},
        {"a journal of a user no entry names", UNNAMED_ID, false},
    };
    const std::string journal = path + "-journal";
    for (const auto& [what, journal_owner, applied] : cases) {
        SCOPED_TRACE(what);
        dir.write_file("app.ini", SECRET_TEXT);
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
        if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
            ASSERT_EQ(errno, ENOTSUP) << std::strerror(errno);
            GTEST_SKIP() << "the file system of " << dir.path() << " keeps no ACLs";
        }
        rewrite_ended_before_journal_removal(path, "changed");
        ASSERT_EQ(::chown(journal.c_str(), journal_owner, journal_owner), 0);
        expect_password_found(path, applied ? "hunter2" : "changed");
        EXPECT_EQ(path_exists(journal), !applied);
        // One left as another user's would stop the next case's rewrite.
        ::unlink(journal.c_str());
    }
}

}  // namespace
