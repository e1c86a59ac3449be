// A rollback journal is applied only to a file that can be a torn form of the
// rewrite it records: a file deleted and made again, edited in place or
// changed through another name since makes it stale, never undone; a journal
// of the KVJOURN2 layout is still applied or removed, never left in the way.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/posix/change_lock.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

// True when the file system records when the file at path was made.
bool keeps_birth_times(const std::string& path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) == 0 && (status.stx_mask & STATX_BTIME) != 0;
}

// The 64-bit FNV-1a of bytes: the KVJOURN2 layout's checksum.
uint64_t fnv1a_64_of(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string le64(uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i, value >>= 8)
        bytes.push_back(static_cast<char>(value & 0xff));
    return bytes;
}

// A KVJOURN2 journal for the file at path: the old text's
// bytes from offset on, saved before a rewrite of that file.
std::string kvjourn2_journal(const std::string& path, const std::string& old_text, uint64_t offset) {
    std::string journal = "KVJOURN2" + le64(0) + le64(status_of(path).st_ino) + le64(old_text.size()) + le64(offset) +
                          old_text.substr(offset);
    return journal + le64(fnv1a_64_of(journal));
}

class IniJournalFit : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");
    std::string journal = path + "-journal";
};

TEST_F(IniJournalFit, AFileDeletedAndWrittenAnewByHandNeverReceivesTheOldJournal) {
    // The new file holds, byte for byte, the text the stopped rewrite left,
    // and most often the deleted file's inode number: only its birth time
    // tells it apart.
    for (int attempt = 0; attempt < 20; ++attempt) {
        dir.write_file("app.ini", SECRET_TEXT);
        if (!keeps_birth_times(path)) GTEST_SKIP() << "the file system keeps no birth times";
        rewrite_ended_before_journal_removal(path, "changed");
        const std::string left = read_file(path);
        const ino_t inode = status_of(path).st_ino;
        // Past a tick of the file system's clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(::unlink(path.c_str()), 0);
        dir.write_file("app.ini", left);
        if (status_of(path).st_ino != inode) {
            ASSERT_EQ(::unlink(journal.c_str()), 0);
            continue;
        }
        expect_password_found(path, "changed");
        EXPECT_FALSE(path_exists(journal));
        EXPECT_EQ(read_file(path), left);
        return;
    }
    GTEST_SKIP() << "the file system never gave the deleted file's inode number again";
}

TEST_F(IniJournalFit, AnEditInPlaceAfterAStoppedRewriteIsKeptByteForByte) {
    // The rewrite of hunter2 to "changed" is stopped with its journal
    // complete (the first change at byte 18); then the file is written in
    // place, as `printf ... > app.ini` does.
    const struct {
        const char* what;
        std::string edit;
        const char* reader_password;  // what a reader finds; nullptr: not asked
    } edits[] = {
        {"a longer text", "[secret]\npassword=edited by hand\n\n", "edited by hand"},
        {"fewer bytes than the saved offset", "[secret]\n", "(none)"},
        {"a text of the same length", "[secret]\npassword=patched\n\n", nullptr},
        {"the old text", SECRET_TEXT, nullptr},
    };
    for (const auto& [what, edit, reader_password] : edits) {
        SCOPED_TRACE(what);
        dir.write_file("app.ini", SECRET_TEXT);
        rewrite_ended_before_journal_removal(path, "changed");
        overwrite_in_place(path, edit);
        // A length the rewrite never passes through no reader takes for it; a
        // reader may take one changed piece for the piece a running rewrite is
        // writing (the limit in ini_journal.h), so the others are not asked.
        if (reader_password != nullptr) {
            IniFileProbe reader(path);
            ASSERT_EQ(reader.open_read_only(), 1u);
            EXPECT_EQ(password_seen(reader), reader_password);
        }
        IniFileProbe writer(path);
        ASSERT_EQ(writer.open(), 1u);
        writer.close();
        EXPECT_FALSE(path_exists(journal));
        EXPECT_EQ(read_file(path), edit);
    }
}

TEST_F(IniJournalFit, AReaderTakesThePieceARunningRewriteIsWritingForPartOfTheRewrite) {
    // A reader that cannot take the change lock reads beside a running
    // rewrite, which may be half way through a piece while the reader
    // compares it. The file holds "changed" with its first three bytes still
    // the old "hun", and the rewrite holds the change lock. Once it lets go,
    // the piece is what it is: the journal no longer fits.
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_NE(fd, -1);
    ASSERT_EQ(::pwrite(fd, "hun", 3, 18), 3);
    ASSERT_EQ(read_file(path), "[secret]\npassword=hunnged\n\n");
    {
        const ChangeLockHold running_rewrite(fd, e_change_lock::EXCLUSIVE);
        ASSERT_TRUE(running_rewrite.held());
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), "hunter2");
    }
    ::close(fd);
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(password_seen(reader), "hunnged");
}

TEST_F(IniJournalFit, ARewriteToTheEmptyTextStoppedAfterTheFileWasEmptiedIsRolledBack) {
    // The file is empty, as the rewrite left it before its sync: the journal
    // fits it, and the rewrite, never committed, is undone.
    dir.write_file("app.ini", SECRET_TEXT);
    ASSERT_EQ(run_forked([&] {
                  IniFileProbe file(path);
                  if (file.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.lseek, &lseek_ending_at_journal);
                  return file.delete_section("secret") == 1 ? 0 : 11;
              }),
              0);
    ASSERT_EQ(read_file(path), "");
    ASSERT_TRUE(path_exists(journal));
    expect_old_password_found(path);
    EXPECT_EQ(read_file(path), SECRET_TEXT);
    EXPECT_FALSE(path_exists(journal));
}

TEST_F(IniJournalFit, AKvjourn2JournalIsAppliedOrRemovedNeverLeftInTheWay) {
    // A process stopped before an upgrade left the journal of a rewrite from
    // byte 18 of the password text. Whether it still applies depends on what
    // it can tell: the inode, the offset, and a file made after it.
    const std::string left = "[secret]\npassword=changed\n\n";
    const struct {
        const char* what;
        std::string file;
        bool made_after;
        const char* password;  // what a reader finds
        std::string after;     // the file after a writer added a section
    } cases[] = {
        {"the file as the rewrite left it", left, false, "hunter2", std::string(SECRET_TEXT) + "[later]\nk=1\n\n"},
        {"the file emptied since", "", false, "(none)", "[later]\nk=1\n\n"},
        {"the file cut short of the offset since", "[secret]\n", false, "(none)", "[secret]\n\n[later]\nk=1\n\n"},
        {"a file made after the journal", left, true, "changed", left + "[later]\nk=1\n\n"},
    };
    for (const auto& [what, file, made_after, password, after] : cases) {
        SCOPED_TRACE(what);
        if (!keeps_birth_times(dir.path()) && made_after) continue;
        ::unlink(path.c_str());
        dir.write_file("app.ini", file);
        dir.write_file("app.ini-journal", kvjourn2_journal(path, SECRET_TEXT, 18));
        if (made_after) {
            const struct timespec hour_ago[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, journal.c_str(), hour_ago, 0), 0);
        }
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), password);
        reader.close();
        IniFileProbe writer(path);
        ASSERT_EQ(writer.open(), 1u);
        EXPECT_EQ(writer.write_section(make_test_section("later", {{"k", "1"}}).get()), 1u);
        writer.close();
        EXPECT_FALSE(path_exists(journal));
        EXPECT_EQ(read_file(path), after);
    }
}

// In a reader: its first read of the file at file_to_cut cuts that file to
// cut_length bytes first, as a program that takes no change lock may.
std::string file_to_cut;
off_t cut_length = 0;
ssize_t read_cutting_the_file_first(int fd, void* bytes, size_t count) {
    struct stat opened, named;
    if (!file_to_cut.empty() && ::fstat(fd, &opened) == 0 && ::stat(file_to_cut.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino) {
        const std::string cut = file_to_cut;
        file_to_cut.clear();
        if (::truncate(cut.c_str(), cut_length) != 0) return -1;
    }
    return ::read(fd, bytes, count);
}

TEST_F(IniJournalFit, AKvjourn2JournalWhoseFileIsCutBelowItsOffsetOnceItWasFoundIsNotApplied) {
    // The journal of a rewrite from byte 8 of the old text, whose saved bytes
    // begin with a line end: applied, it would bring back the section [old].
    // The reader finds it complete, then the file is cut to "[a]\n" before the
    // reader reads the bytes before the offset.
    dir.write_file("app.ini", "[a]\nk=1\n\n[new]\nk=w\n\n");
    dir.write_file("app.ini-journal", kvjourn2_journal(path, "[a]\nk=1\n\n[old]\nk=v\n\n", 8));
    file_to_cut = path;
    cut_length = 4;
    IniFileProbe reader(path);
    {
        ScopedOverride cutting(posix_syscalls.read, &read_cutting_the_file_first);
        ASSERT_EQ(reader.open_read_only(), 1u);
    }
    EXPECT_EQ(file_to_cut, "") << "the reader never read the file";
    // What the open read, not a refresh's read: the file's stamp moved with the cut.
    EXPECT_EQ(take_names(reader.list_sections_from_cache()), std::vector<std::string>{"a"});
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(take_names(writer.list_sections()), std::vector<std::string>{"a"});
    writer.close();
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), "[a]\n");
}

// Removals of a journal fail with EACCES.
int unlinkat_refusing_journals(int dir_fd, const char* name, int flags) {
    if (std::string(name).ends_with("-journal")) {
        errno = EACCES;
        return -1;
    }
    return ::unlinkat(dir_fd, name, flags);
}

TEST_F(IniJournalFit, AStaleJournalThatCannotBeRemovedFailsTheWriterWithTheReason) {
    // A stopped rewrite's journal, made stale by an edit in place: a writer
    // must remove it before it can make its own.
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string edit = "[secret]\npassword=edited by hand\n\n";
    overwrite_in_place(path, edit);
    {
        ScopedOverride refusing(posix_syscalls.unlinkat, &unlinkat_refusing_journals);
        IniFileProbe locking(path);
        errno = 0;
        EXPECT_EQ(locking.open(), 0u);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(locking.descriptor(), -1);
        IniFileProbe unlocked(path);
        ASSERT_EQ(unlocked.open(O_RDWR), 1u);
        errno = 0;
        EXPECT_EQ(unlocked.write_section(make_test_section("later", {{"k", "1"}}).get()), 0u);
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(read_file(path), edit);
    EXPECT_TRUE(path_exists(journal));
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(password_seen(writer), "edited by hand");
    EXPECT_EQ(writer.write_section(make_test_section("later", {{"k", "1"}}).get()), 1u);
    writer.close();
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), edit + "[later]\nk=1\n\n");
}

TEST_F(IniJournalFit, AJournalWhoseOffsetIsPastTheOldLengthIsTornNotAnError) {
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string left = read_file(path);
    // The header with its offset (bytes 32 to 39) set to the old length + 1,
    // and as many bytes as such a header would count: one fewer than its
    // checksum, the saved bytes counting -1.
    std::string bytes = read_file(journal).substr(0, 64) + "xxx";
    bytes[32] = static_cast<char>(sizeof SECRET_TEXT);
    for (int i = 33; i < 40; ++i)
        bytes[static_cast<size_t>(i)] = 0;
    reseal(bytes);
    dir.write_file("app.ini-journal", bytes);
    expect_password_found(path, "changed");
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), left);
}

// Ends the process at the first truncate: a rewrite to a shorter text cuts
// the file only once its new bytes are written.
int ftruncate_ending(int, off_t) { _exit(0); }

// The status the seam gives with the birth time left out, as on a file
// system that keeps none.
int statx_without_birth_time(int dir_fd, const char* path, int flags, unsigned mask, struct statx* status) {
    const int result = ::statx(dir_fd, path, flags, mask, status);
    if (result == 0) status->stx_mask &= ~STATX_BTIME;
    return result;
}

TEST_F(IniJournalFit, AnEditOfOnlyTheBytesBeforeAStoppedRewritesOffsetIsKept) {
    // The rewrite of hunter2 (from byte 18 on) is stopped with its journal
    // complete; then an editor changes the section's name in place. Every
    // piece from the offset on is still the new text.
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string edit = "[SECRET]\npassword=changed\n\n";
    ASSERT_EQ(read_file(path).substr(18), edit.substr(18));
    overwrite_in_place(path, edit);
    expect_password_found(path, "changed");
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), edit);
}

TEST_F(IniJournalFit, AnEditOfOnlyTheOldTailAShorterRewriteHadNotCutYetIsKept) {
    // The rewrite of hunter2 to x is stopped after its new bytes were
    // written, before the file was cut: the old text's last 6 bytes are still
    // there. An editor then writes a section of its own over just those.
    dir.write_file("app.ini", SECRET_TEXT);
    ASSERT_EQ(run_forked([&] {
                  IniFileProbe file(path);
                  if (file.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.ftruncate, &ftruncate_ending);
                  return file.write_section(make_test_section("secret", {{"password", "x"}}).get()) == 1 ? 0 : 11;
              }),
              0);
    ASSERT_EQ(read_file(path), "[secret]\npassword=x\n\nter2\n\n");
    ASSERT_TRUE(path_exists(journal));
    const std::string edit = "[secret]\npassword=x\n\n[ed]\n\n";
    overwrite_in_place(path, edit);
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(take_names(reader.list_sections()), (std::vector<std::string>{"secret", "ed"}));
    EXPECT_EQ(password_seen(reader), "x");
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    EXPECT_EQ(password_seen(writer), "x");
    writer.close();
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), edit);
}

TEST_F(IniJournalFit, AReaderSeesAnEditOfTwoPiecesNotTheOldTextThroughTheStaleJournal) {
    // A rewrite of the last section's value (from byte 618 to 1218: two
    // pieces, cut at byte 1024) is stopped with its journal complete; then an
    // editor writes another value of the same length over it. A reader may
    // take one changed piece for the piece a running rewrite is writing
    // (ini_journal.h), never two.
    const std::string a(600, 'a'), b(600, 'b'), c(600, 'c'), d(600, 'd');
    const auto text_with = [&](const std::string& two) { return "[one]\nk=" + a + "\n\n[two]\nk=" + two + "\n\n"; };
    dir.write_file("app.ini", text_with(b));
    ASSERT_EQ(run_forked([&] {
                  IniFileProbe file(path);
                  if (file.open() != 1) return 10;
                  ScopedOverride ending(posix_syscalls.lseek, &lseek_ending_at_journal);
                  return file.write_section(make_test_section("two", {{"k", c.c_str()}}).get()) == 1 ? 0 : 11;
              }),
              0);
    ASSERT_TRUE(read_file(path) == text_with(c));
    ASSERT_TRUE(path_exists(journal));
    overwrite_in_place(path, text_with(d));
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    SectionPtr two(reader.read_section("two"));
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->get_value("k") == d) << "the reader took the old value, or the rewrite's";
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    writer.close();
    EXPECT_FALSE(path_exists(journal));
    EXPECT_TRUE(read_file(path) == text_with(d));
}

TEST_F(IniJournalFit, WithoutBirthTimesAnotherFileAtTheNameMakesTheJournalStaleWhateverItHolds) {
    // The file system keeps no birth times (through the seam). An editor
    // renames its copy over the file as a stopped rewrite left it: the copy
    // holds that very text, so only its inode tells it apart.
    const ScopedOverride no_birth_times(posix_syscalls.statx, &statx_without_birth_time);
    dir.write_file("app.ini", SECRET_TEXT);
    rewrite_ended_before_journal_removal(path, "changed");
    const std::string left = read_file(path);
    const ino_t inode = status_of(path).st_ino;
    dir.write_file("app.ini.copy", left);
    ASSERT_EQ(::rename(dir.file("app.ini.copy").c_str(), path.c_str()), 0);
    ASSERT_NE(status_of(path).st_ino, inode);
    expect_password_found(path, "changed");
    EXPECT_FALSE(path_exists(journal));
    EXPECT_EQ(read_file(path), left);
}

}  // namespace
