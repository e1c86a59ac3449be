// The INI file object's section operations and the rewrite, on real files.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/envelope/inicrypt.h"
#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// Counts the calls that reach read_counted; AnUnchangedFileIsNotReadAgain sets it to zero before
// installing the override, so its final value counts only reads made after that point.
int reads_seen = 0;
// Goes into posix_syscalls.read during one test: it bumps the counter and then forwards to ::read,
// so the object under test still gets the real bytes.
ssize_t read_counted(int fd, void* buf, size_t n) {
    ++reads_seen;
    return ::read(fd, buf, n);
}

class IniFileSections : public ::testing::Test {
protected:
    TempDir dir;
    // path must stay declared after dir, because members are built in declaration order and
    // dir.file needs a constructed TempDir.
    std::string path = dir.file("app.ini");

    std::string write(const std::string& bytes) { return dir.write_file("app.ini", bytes); }
};

TEST_F(IniFileSections, ReadSectionGivesACopyOfTheFirstSectionOfThatNameIgnoringCase) {
    write("[Main]\nk=1\n[other]\nx=y\n[MAIN]\nk=2\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    // The file holds both Main and MAIN; asking for "main" returns the first one, with k=1 and its
    // own spelling. Changing the returned section and reading again still gives 1, so each call
    // hands back a separate section that the caller owns.
    SectionPtr section(file.read_section("main"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_name(), "Main");
    EXPECT_STREQ(section->get_value("k"), "1");
    section->set_value("k", "changed");
    SectionPtr again(file.read_section("MAIN"));
    EXPECT_STREQ(again->get_value("k"), "1");
    EXPECT_EQ(file.read_section("missing"), nullptr);
    EXPECT_EQ(file.read_section(nullptr), nullptr);
}

TEST_F(IniFileSections, ListSectionsGivesTheNamesInFileOrder) {
    // The key before any header yields no name. b and B both appear, so listing keeps names that
    // differ only in case, even though lookups ignore case.
    write("k=before any header\n[b]\n[a]\nk=v\n[B]\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), (Names{"b", "a", "B"}));
}

TEST_F(IniFileSections, WriteSectionReplacesEverySectionOfThatNameByOneAtTheEnd) {
    write("[Main]\nk=1\n[other]\nx=y\n[MAIN]\nk=2\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    SectionPtr replacement = make_test_section("main", {{"k", "3"}, {"extra", "e"}});
    // Both Main and MAIN are removed and one main is appended after the sections that remain. The
    // caller's section still reads k=3 afterwards, so the caller keeps it.
    ASSERT_EQ(file.write_section(replacement.get()), 1u);
    EXPECT_STREQ(replacement->get_value("k"), "3");
    file.close();
    EXPECT_EQ(read_file(path), "[other]\nx=y\n\n[main]\nk=3\nextra=e\n\n");
}

TEST_F(IniFileSections, WriteSectionAppendsANewSection) {
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    ASSERT_EQ(file.write_section(make_test_section("S", {{"a", "1"}, {"b", "2"}}).get()), 1u);
    // 13 = "[S]\n" (4) + "a=1\n" (4) + "b=2\n" (4) + the closing blank line (1).
    EXPECT_EQ(file.size(), 13);
    file.close();
    EXPECT_EQ(read_file(path), "[S]\na=1\nb=2\n\n");
}

TEST_F(IniFileSections, CachedSectionsReachTheFileOnlyWithTheNextWriteCacheAllAtOnce) {
    const std::string original = "[Main]\nk=1\n[other]\nx=y\n";
    write(original);
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    file.cache_clear();
    ASSERT_EQ(file.cache_section(make_test_section("b", {{"k", "2"}}).get()), 1u);
    ASSERT_EQ(file.cache_section(make_test_section("a", {{"k", "3"}}).get()), 1u);
    ASSERT_EQ(file.cache_section(make_test_section("B", {{"k", "4"}}).get()), 1u);
    // Three cache_section calls leave the disk untouched. write_cache then rewrites the whole file
    // from the cache: Main and other are gone through cache_clear, and B has replaced b because
    // the names match ignoring case.
    EXPECT_EQ(read_file(path), original);
    ASSERT_EQ(file.write_cache(), 1u);
    file.close();
    EXPECT_EQ(read_file(path), "[a]\nk=3\n\n[B]\nk=4\n\n");
}

TEST_F(IniFileSections, CacheSectionAndWriteSectionRefuseANullSectionAndAnObjectNotOpenForWriting) {
    write("[a]\nk=v\n");
    IniFileProbe file(path);
    errno = 0;
    // This runs before any open, so the call fails with EBADF.
    EXPECT_EQ(file.cache_section(make_test_section("b", {}).get()), 0u);
    EXPECT_EQ(errno, EBADF);
    ASSERT_EQ(file.open_read_only(), 1u);
    // Runs the same checks against both functions on a read-only object; SCOPED_TRACE labels any
    // failure with the function's name.
    for (const bool cache_only : {true, false}) {
        SCOPED_TRACE(cache_only ? "cache_section" : "write_section");
        const auto put = [&](c_cfg_section* section) {
            return cache_only ? file.cache_section(section) : file.write_section(section);
        };
        errno = 0;
        EXPECT_EQ(put(make_test_section("b", {}).get()), 0u);
        EXPECT_EQ(errno, EBADF);
        errno = 0;
        EXPECT_EQ(put(nullptr), 0u);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(take_names(file.list_sections()), (Names{"a"}));
    file.close();
    ASSERT_EQ(file.open(), 1u);
    errno = 0;
    // A null section is still refused with EINVAL once the object is writable, and the file stays
    // byte for byte as written.
    EXPECT_EQ(file.write_section(nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
    file.close();
    EXPECT_EQ(read_file(path), "[a]\nk=v\n");
}

TEST_F(IniFileSections, DeleteSectionRemovesEverySectionOfThatName) {
    write("[Main]\nk=1\n[other]\nx=y\n[MAIN]\nk=2\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    // Both spellings are removed, and the rewrite adds a blank line after the remaining section.
    EXPECT_EQ(file.delete_section("main"), 1u);
    file.close();
    EXPECT_EQ(read_file(path), "[other]\nx=y\n\n");
}

TEST_F(IniFileSections, DeleteSectionOfAMissingNameAnswersZeroAndLeavesTheFile) {
    // The spaces around the key show that a failed delete rewrites nothing: a rewrite would not
    // keep this exact text.
    const std::string original = "[a]\n k = v \n";
    write(original);
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    errno = 0;
    EXPECT_EQ(file.delete_section("b"), 0u);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(file.delete_section(nullptr), 0u);
    EXPECT_EQ(errno, ENOENT);
    file.close();
    EXPECT_EQ(read_file(path), original);
}

TEST_F(IniFileSections, RewriteKeepsOnlyTheLastMaxSections) {
    write("[s1]\n[s2]\n[s3]\n[s4]\n");
    // With 3 as the second constructor argument, the five sections after s5 is appended are cut to
    // the last three, so s1 and s2 drop from the front.
    IniFileProbe file(path, 3);
    ASSERT_EQ(file.open(), 1u);
    ASSERT_EQ(file.write_section(make_test_section("s5", {}).get()), 1u);
    EXPECT_EQ(file.cached_names(), (Names{"s3", "s4", "s5"}));
    file.close();
    EXPECT_EQ(read_file(path), "[s3]\n\n[s4]\n\n[s5]\n\n");
}

TEST_F(IniFileSections, CommentCharacterSkipsLinesThatLookLikeHeaders) {
    write("[a]\n;[b]\nk=v\n;k2=v2\n");
    // With ';' as the fourth argument, ";[b]" is no header and ";k2=v2" gives no entry.
    IniFileProbe file(path, 0, 0, ';');
    ASSERT_EQ(file.open_read_only(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), (Names{"a"}));
    SectionPtr section(file.read_section("a"));
    EXPECT_STREQ(section->get_value("k"), "v");
    EXPECT_EQ(section->get_value(";k2"), nullptr);
}

TEST_F(IniFileSections, RewritingAnEmptyCacheLeavesAnEmptyFileOrTheEmptyEnvelope) {
    write("[a]\nk=v\n");
    for (unsigned encrypt : {0u, 1u}) {
        IniFileProbe file(path, 0, encrypt);
        ASSERT_EQ(file.open(), 1u);
        ASSERT_EQ(file.delete_section("a"), 1u);
        file.close();
        const std::string bytes = read_file(path);
        // An emptied plain file has 0 bytes. With 1 as the third argument, the result is 7 bytes
        // that IsIniDataEncrypted reports as encrypted.
        EXPECT_EQ(bytes.size(), encrypt ? 7u : 0u);
        if (encrypt) {
            EXPECT_EQ(IsIniDataEncrypted(bytes.data(), 7), INI_ENCRYPTED);
        }
        // Restores the section for the next round, since deleting it emptied the file.
        write("[a]\nk=v\n");
    }
}

TEST_F(IniFileSections, EncryptingObjectWritesTheEnvelopeThatReadsBack) {
    IniFileProbe writer(path, 0, 1);
    ASSERT_EQ(writer.open(), 1u);
    ASSERT_EQ(writer.write_section(make_test_section("S", {{"a", "1"}}).get()), 1u);
    writer.close();
    EXPECT_EQ(IsIniFileEncrypted(path.c_str()), INI_ENCRYPTED);

    // The reader is built without the encrypt argument and still decodes the envelope. "s" finds
    // "S" because lookup ignores case.
    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    SectionPtr section(reader.read_section("s"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_value("a"), "1");
}

TEST_F(IniFileSections, OutboundHookSeesThePlainTextAndARefusalLeavesTheFile) {
    const std::string original = "[a]\nk=v\n\n";
    write(original);
    IniFileProbe file(path);
    ASSERT_EQ(file.open(), 1u);
    // A 0 answer makes the hook refuse. The write then fails with ECANCELED, the hook has still
    // seen the full plain text, and the file keeps its old contents.
    file.outbound_answer = 0;
    errno = 0;
    EXPECT_EQ(file.write_section(make_test_section("b", {{"x", "1"}}).get()), 0u);
    EXPECT_EQ(errno, ECANCELED);
    EXPECT_EQ(file.outbound_seen, "[a]\nk=v\n\n[b]\nx=1\n\n");
    file.close();
    EXPECT_EQ(read_file(path), original);
}

TEST_F(IniFileSections, AnUnchangedFileIsNotReadAgain) {
    write("[a]\nk=v\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    reads_seen = 0;
    // The file was loaded by the open above. Listing, reading, closing and reopening an unchanged
    // file then make no read calls.
    ScopedOverride count_reads(posix_syscalls.read, &read_counted);
    EXPECT_EQ(take_names(file.list_sections()), (Names{"a"}));
    SectionPtr section(file.read_section("a"));
    file.close();
    ASSERT_EQ(file.open_read_only(), 1u);
    EXPECT_EQ(take_names(file.list_sections()), (Names{"a"}));
    EXPECT_EQ(reads_seen, 0);
}

TEST_F(IniFileSections, ReadSectionAfterCloseGivesNothingAndEmptiesTheCache) {
    write("[a]\nk=v\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    file.close();
    EXPECT_EQ(file.read_section("a"), nullptr);
    // Closing drops the cached sections, so reading after close finds nothing.
    EXPECT_EQ(file.section_count(), 0u);
    EXPECT_FALSE(file.cache_valid());
}

TEST_F(IniFileSections, FindSectionInCacheGivesThePositionOfTheFirstMatch) {
    write("[a]\n[B]\n[b]\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    c_cfg_section_iter* found = file.find_section_in_cache("b");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->node->section->get_name(), "B");
    // The ring's first link holds a and its second holds B, so the iterator points at the second
    // position. The caller deletes the iterator.
    EXPECT_EQ(found->ring->next->next, found->node);
    delete found;
    EXPECT_EQ(file.find_section_in_cache("c"), nullptr);
}

}  // namespace
