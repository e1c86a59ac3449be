// The INI file object built on an open folder and a name in it: it resolves
// nothing, so it follows the folder it was given wherever the folder's path
// now leads, rewrites the file all or nothing with its journal beside the
// name, and rolls back a rewrite that was stopped.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"

namespace {

// The value of key "password" in section "secret" as file finds it; "(none)" when there is none.
std::string password_in(c_cfg_inifile& file) {
    SectionPtr secret(file.read_section("secret"));
    const char* value = secret == nullptr ? nullptr : secret->get_value("password");
    return value == nullptr ? "(none)" : value;
}

class IniFileInFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write_file("A/app.ini", SECRET_TEXT);
        folder_fd = ::open(dir.file("A").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_NE(folder_fd, -1);
    }
    void TearDown() override { ::close(folder_fd); }

    TempDir dir;
    int folder_fd = -1;
};

TEST_F(IniFileInFolder, RewritesTheNameInItsFolderWhereverTheFolderWasMoved) {
    c_cfg_inifile file(folder_fd, "app.ini", 0, 0, '\0');
    // The object keeps a folder of its own: the caller's may go, and the
    // folder's path may lead elsewhere.
    ::close(folder_fd);
    folder_fd = -1;
    ASSERT_EQ(::rename(dir.file("A").c_str(), dir.file("B").c_str()), 0);
    dir.write_file("A/app.ini", "[secret]\npassword=decoy\n\n");
    EXPECT_STREQ(file.full_filename(), "app.ini");
    ASSERT_EQ(file.open(), 1u);
    EXPECT_EQ(password_in(file), "hunter2");
    EXPECT_EQ(file.write_section(make_test_section("secret", {{"password", "changed"}}).get()), 1u);
    file.close();
    EXPECT_EQ(read_file(dir.file("B/app.ini")), "[secret]\npassword=changed\n\n");
    EXPECT_EQ(read_file(dir.file("A/app.ini")), "[secret]\npassword=decoy\n\n");
    EXPECT_FALSE(path_exists(dir.file("B/app.ini-journal")));
}

TEST_F(IniFileInFolder, AStoppedRewriteLeavesItsJournalBesideTheNameAndTheNextWriterRollsItBack) {
    ASSERT_EQ(run_forked([&] {
                  c_cfg_inifile file(folder_fd, "app.ini", 0, 0, '\0');
                  if (file.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.lseek, &lseek_ending_at_journal);
                  return file.write_section(make_test_section("secret", {{"password", "changed"}}).get()) == 1 ? 0 : 11;
              }),
              0);
    EXPECT_EQ(read_file(dir.file("A/app.ini")), "[secret]\npassword=changed\n\n");
    EXPECT_TRUE(path_exists(dir.file("A/app.ini-journal")));

    c_cfg_inifile reader(folder_fd, "app.ini", 0, 0, '\0');
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(password_in(reader), "hunter2");
    reader.close();
    c_cfg_inifile writer(folder_fd, "app.ini", 0, 0, '\0');
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(read_file(dir.file("A/app.ini")), SECRET_TEXT);
    EXPECT_FALSE(path_exists(dir.file("A/app.ini-journal")));
    writer.close();
}

TEST_F(IniFileInFolder, ObjectsComingAndGoingBesideOneThatHoldsTheLockKeepOnlyAFewDescriptors) {
    // Each close beside the holder is put off; the next open takes that
    // descriptor back instead of opening another.
    constexpr int CYCLES = 3000;
    const int baseline = open_descriptor_count();
    c_cfg_inifile holder(folder_fd, "app.ini", 0, 0, '\0');
    ASSERT_EQ(holder.open(), 1u);
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        c_cfg_inifile visitor(folder_fd, "app.ini", 0, 0, '\0');
        const unsigned char opened = cycle % 3 == 0   ? visitor.open_read_only()
                                     : cycle % 3 == 1 ? visitor.open()
                                                      : visitor.open_retry(1, 0);
        ASSERT_EQ(opened, 1u) << "cycle " << cycle;
        visitor.close();
    }
    EXPECT_LE(open_descriptor_count(), baseline + 5);
    holder.close();
}

TEST_F(IniFileInFolder, ASymbolicLinkAtTheNameIsNotResolved) {
    // The name is not the file the open reaches through it: no open may
    // read or settle a journal there, so every open fails, and no journal is
    // made anywhere.
    dir.write_file("elsewhere/real.ini", SECRET_TEXT);
    ASSERT_EQ(::unlink(dir.file("A/app.ini").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere/real.ini", dir.file("A/app.ini").c_str()), 0);
    const struct {
        const char* name;
        unsigned char (*open)(c_cfg_inifile&);
    } opens[] = {
        {"open", [](c_cfg_inifile& f) { return f.open(); }},
        {"open_read_only", [](c_cfg_inifile& f) { return f.open_read_only(); }},
        {"open(O_RDWR)", [](c_cfg_inifile& f) { return f.open(O_RDWR); }},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.name);
        c_cfg_inifile file(folder_fd, "app.ini", 0, 0, '\0');
        errno = 0;
        EXPECT_EQ(o.open(file), 0u);
        EXPECT_EQ(errno, ESTALE);
    }
    EXPECT_EQ(read_file(dir.file("elsewhere/real.ini")), SECRET_TEXT);
    EXPECT_FALSE(path_exists(dir.file("elsewhere/real.ini-journal")));
    EXPECT_FALSE(path_exists(dir.file("A/app.ini-journal")));
}

TEST_F(IniFileInFolder, ANameThatIsNotOneNameOrAFolderThatIsNoneMakesEveryOpenFail) {
    const struct {
        const char* name;
        int folder_fd;
        int error;
    } cases[] = {
        {nullptr, folder_fd, EINVAL},
        {"", folder_fd, EINVAL},
        {"A/app.ini", ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY), EINVAL},
        {"app.ini", -1, EBADF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        c_cfg_inifile file(c.folder_fd, c.name, 0, 0, '\0');
        errno = 0;
        EXPECT_EQ(file.open(), 0u);
        EXPECT_EQ(errno, c.error);
        errno = 0;
        EXPECT_EQ(file.open_read_only(), 0u);
        EXPECT_EQ(errno, c.error);
    }
    ::close(cases[2].folder_fd);
}

}  // namespace
