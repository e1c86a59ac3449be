// The page utilities of pagegen: text replacement and the two rewrites of an
// existing page.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "core/posix/posixsyscalls.h"
#include "page_rewrite.h"
#include "string_from_file.h"
#include "support/temp_dir.h"

namespace {

// Each buffer holds its text's NUL within the size: a result that does not
// fit the buffer up to its NUL is refused rather than cut.
struct a_replacement {
    const char* name;
    std::string text;  // the whole buffer, its size included
    const char* search;
    const char* replacement;
    std::string expected;  // the buffer up to its first NUL afterwards
    // 1 when replaceText accepts the call, including calls that change nothing; 0 when it refuses
    // and leaves the buffer as it was.
    unsigned result;
};

// Worked fit: "xab" with "ab" replaced by "abcd" gives "xabcd", which is 6 bytes with its NUL. It
// fits the 6-byte buffer but not the 4-byte one, where the text stays and the call still returns
// 1.
TEST(PagegenReplaceText, ReplacesOccurrencesThatLeaveRoomBeforeTheEnd) {
    const a_replacement cases[] = {
        {"a by b over aa: the occurrence right after a replaced one stays", std::string("aa\0", 3), "a", "b", "ba", 1},
        {"xab, ab by abcd: too close to the end for the longer text", std::string("xab\0", 4), "ab", "abcd", "xab", 1},
        {"room enough: replaced", std::string("xab\0\0\0", 6), "ab", "abcd", "xabcd", 1},
        {"case is ignored", std::string("v=OLD&x\0\0", 9), "v=old", "v=new", "v=new&x", 1},
        {"NULL replacement removes", std::string("a-b-c\0", 6), "-", nullptr, "abc", 1},
        {"empty search changes nothing", "abc", "", "x", "abc", 1},
        {"NULL search changes nothing", "abc", nullptr, "x", "abc", 1},
        {"result longer than the buffer: unchanged and refused", std::string("ab\0\0", 4), "a", "xyzw", "ab", 0},
        {"result larger than the work area: unchanged and refused", std::string(8000, 'a'), "a", "bb",
         std::string(8000, 'a'), 0},
    };
    // Each case gets a fresh copy, so one case's changes never reach the next.
    for (const a_replacement& c : cases) {
        std::string buffer = c.text;
        buffer.push_back('\0');  // a guard the scan must never reach
        // The size passed excludes the guard pushed above. A write or NUL search past the stated
        // size would change or rely on that extra byte.
        EXPECT_EQ(replaceText(buffer.data(), static_cast<int>(c.text.size()), c.search, c.replacement), c.result)
            << c.name;
        // c_str() reads only up to the first NUL, so the bytes after it in the buffer are not
        // compared.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.name;
        EXPECT_EQ(buffer.back(), '\0') << c.name;
    }
}

class PagegenPageRewriteTest : public testing::Test {
protected:
    TempDir dir;
};

// Both links carry v1, one after "&" and one right after "?". Both must change, so neither
// position may be missed.
TEST_F(PagegenPageRewriteTest, UrlParameterValueIsReplacedWhereverItOccurs) {
    std::string page = dir.write_file("upkv32.html",
                                      "<A HREF=\"http://h/q?p1=KV:DB&v1=17.0.11.4\">\n"
                                      "<A HREF=\"http://h/r?v1=17.0.11.4&x=1\"> 48</A>\n");
    ASSERT_EQ(replaceURLParmValueInHTMLFile(page.c_str(), "v1", "17.0.12.1"), 1u);
    EXPECT_EQ(read_file(page),
              "<A HREF=\"http://h/q?p1=KV:DB&v1=17.0.12.1\">\n"
              "<A HREF=\"http://h/r?v1=17.0.12.1&x=1\"> 48</A>\n");
}

// A null build number removes the number and keeps the spaces around it. Both the link text and
// the trailing "build" copy follow the same rule.
TEST_F(PagegenPageRewriteTest, BuildNumberIsReplacedOrRemoved) {
    std::string page = dir.write_file("upkvdoc.html", "<A HREF=\"x\"> 1234</A> build 1234\n");
    ASSERT_EQ(replaceBuildNumberInHTMLFile(page.c_str(), "1250"), 1u);
    EXPECT_EQ(read_file(page), "<A HREF=\"x\"> 1250</A> build 1250\n");
    ASSERT_EQ(replaceBuildNumberInHTMLFile(page.c_str(), nullptr), 1u);
    EXPECT_EQ(read_file(page), "<A HREF=\"x\"> </A> build \n");
}

// Each page here must come back 0 with its bytes untouched. Nothing may be written, not even in
// part.
TEST_F(PagegenPageRewriteTest, PagesThatCannotBeRewrittenWholeAreLeftAlone) {
    const std::string head = "<A HREF=\"q?v1=1\"> 12</A>\n";
    const struct {
        const char* name;
        std::string bytes;
    } pages[] = {
        {"old value of 10 characters (9 fit)", "<A HREF=\"q?v1=17.0.11.48\"> 12</A>\n"},
        {"page of 8192 bytes", head + std::string(8192 - head.size(), 'x')},
        {"page holding a NUL", head + std::string(1, '\0') + "tail"},
        {"no such parameter", "<A HREF=\"q?p1=KV\"> 12</A>\n"},
    };
    // The same name is rewritten for each case, so each check sees only that case's bytes.
    for (const auto& p : pages) {
        std::string page = dir.write_file("page.html", p.bytes);
        EXPECT_EQ(replaceURLParmValueInHTMLFile(page.c_str(), "v1", "2"), 0u) << p.name;
        EXPECT_EQ(read_file(page), p.bytes) << p.name;
    }
    // An 8191-byte page is accepted, so 8192 is the smallest size in these cases that is refused.
    std::string page = dir.write_file("page.html", head + std::string(8191 - head.size(), 'x'));
    EXPECT_EQ(replaceURLParmValueInHTMLFile(page.c_str(), "v1", "2"), 1u);
    EXPECT_EQ(read_file(page), "<A HREF=\"q?v1=2\"> 12</A>\n" + std::string(8191 - head.size(), 'x'));
    // A name that does not exist yields 0, not a crash or a new file.
    EXPECT_EQ(replaceURLParmValueInHTMLFile(dir.file("missing.html").c_str(), "v1", "2"), 0u);
}

TEST_F(PagegenPageRewriteTest, ValueOfAFileIsCopiedOnlyWhenItFits) {
    std::string file = dir.write_file("version.txt", "a\nversion=17.0.11.2\r\nb\n");
    char out[10] = "unchanged";
    EXPECT_EQ(getStringFromFile(file.c_str(), out, sizeof out, "version=", "\r\n"), 1u);
    EXPECT_STREQ(out, "17.0.11.2");
    char small[9] = "unchang";
    // find_string_in_file reports the value as too long. getStringFromFile still returns 1 for
    // that file, but leaves small as it was.
    EXPECT_EQ(find_string_in_file(file.c_str(), small, sizeof small, "version=", "\r\n"), FileString::TOO_LONG);
    EXPECT_EQ(getStringFromFile(file.c_str(), small, sizeof small, "version=", "\r\n"), 1u);
    EXPECT_STREQ(small, "unchang");
    EXPECT_EQ(getStringFromFile(file.c_str(), out, sizeof out, "release=", "\r\n"), 0u);
    // A relative name yields 0 here, even though the file exists under dir.
    EXPECT_EQ(getStringFromFile("version.txt", out, sizeof out, "version=", "\r\n"), 0u);
    EXPECT_EQ(getStringFromFile(dir.file("none").c_str(), out, sizeof out, "version=", "\r\n"), 0u);
}

// Stands in for fsync, so every flush fails with EIO.
int fsync_fails(int) {
    errno = EIO;
    return -1;
}

TEST_F(PagegenPageRewriteTest, ARewriteThatFailsLeavesTheOldPageWholeWithItsMode) {
    const std::string old_text = "<A HREF=\"http://h/q?v1=17.0.11.4\"> 48</A>\n";
    const std::string page = dir.write_file("upkv32.html", old_text);
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    {
        // While the override is in scope, both kinds of rewrite must report 0 and leave the page
        // as it was.
        ScopedOverride failing(posix_syscalls.fsync, &fsync_fails);
        EXPECT_EQ(replaceURLParmValueInHTMLFile(page.c_str(), "v1", "17.0.12.1"), 0u);
        EXPECT_EQ(replaceBuildNumberInHTMLFile(page.c_str(), "7254"), 0u);
    }
    EXPECT_EQ(read_file(page), old_text);
    // Exactly one entry in the folder means the failed rewrites left no other file beside the
    // page.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // nothing left beside

    // Once the override has ended, the same rewrite succeeds. The checks after it show that the
    // page keeps mode 0640.
    ASSERT_EQ(replaceBuildNumberInHTMLFile(page.c_str(), "7254"), 1u);
    EXPECT_EQ(read_file(page), "<A HREF=\"http://h/q?v1=17.0.11.4\"> 7254</A>\n");
    struct stat status;
    ASSERT_EQ(stat(page.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
