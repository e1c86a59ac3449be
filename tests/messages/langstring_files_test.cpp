// Message strings over held resource files: which files are held, which one
// answers an id, the converters they decide, and opening files by language.
#include "messages/utlangstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "messages/utlangstring_files.h"
#include "res_image.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "support/env_guard.h"
#include "support/install_tree.h"
#include "support/temp_dir.h"
#include "support/wait_watch.h"

namespace {

// The charset record is added as id 8643 only when one is given, so "" yields a file without one.
ResFixture texts(std::initializer_list<std::pair<uint16_t, const char*>> entries, const char* charset_record = "") {
    ResFixture writer;
    for (const auto& [id, text] : entries)
        writer.add(id, text);
    if (*charset_record != '\0') writer.add(8643, charset_record);
    return writer;
}

std::string get_string(UTLangStringBase& strings, unsigned long id) {
    // The "untouched" start lets a miss that writes nothing show through. A non-zero length must
    // equal strlen of the text.
    char buffer[64] = "untouched";
    const unsigned length = strings.GetString(id, buffer, sizeof buffer);
    if (length != 0) {
        EXPECT_EQ(length, std::string(buffer).size());
    }
    return buffer;
}

// Files are asked in the order they were appended, so the first file answers 1 and the second
// answers 7.
TEST(LangStringFiles, FirstFileThatHasTheIdAnswers) {
    ResImage first(texts({{1, "one"}}));
    ResImage second(texts({{1, "uno"}, {7, "seven"}}));
    UTLangStringBase strings(nullptr);
    ASSERT_EQ(strings.AppendResFile(&first.file), 1u);
    ASSERT_EQ(strings.AppendResFile(&second.file), 1u);
    EXPECT_EQ(get_string(strings, 1), "one");
    EXPECT_EQ(get_string(strings, 7), "seven");
}

// An empty text counts as a miss, so the lookup goes on to the next file instead of returning "".
TEST(LangStringFiles, EmptyTextCountsAsMissingAndTheNextFileIsAsked) {
    ResImage first(texts({{1, ""}}));
    ResImage second(texts({{1, "uno"}}));
    UTLangStringBase strings(nullptr);
    strings.AppendResFile(&first.file);
    strings.AppendResFile(&second.file);
    EXPECT_EQ(get_string(strings, 1), "uno");
}

// With no locale there is no converter, and a miss leaves the caller's buffer alone. Size 0 writes
// nothing even for a found id.
TEST(LangStringFiles, MissingIdThroughTheCopyingConverterLeavesTheBuffer) {
    ResImage file(texts({{1, "one"}}));
    UTLangStringBase strings(nullptr);
    strings.AppendResFile(&file.file);
    EXPECT_EQ(get_string(strings, 2), "untouched");
    char buffer[8] = "keep";
    EXPECT_EQ(strings.do_get_string(2, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(strings.GetString(1, buffer, 0), 0u);
    EXPECT_STREQ(buffer, "keep");
}

// AppendResFile holds at most 3 files and refuses the fourth with 0. SetResFiles holds at most 4
// of those given, so ids 5 and 6 stay unanswered, and a count of 0 empties the list.
TEST(LangStringFiles, AFourthAppendIsRefusedButSetResFilesHoldsFour) {
    ResImage files[6] = {ResImage(texts({{1, "a"}})), ResImage(texts({{2, "b"}})), ResImage(texts({{3, "c"}})),
                         ResImage(texts({{4, "d"}})), ResImage(texts({{5, "e"}})), ResImage(texts({{6, "f"}}))};
    UTLangStringBase strings(nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(strings.AppendResFile(&files[i].file), 1u);
    EXPECT_EQ(strings.AppendResFile(&files[3].file), 0u);
    EXPECT_EQ(strings.file_count, 3);
    EXPECT_EQ(get_string(strings, 4), "untouched");

    UTResFile* all[6];
    for (int i = 0; i < 6; ++i)
        all[i] = &files[i].file;
    strings.SetResFiles(all, 6);
    EXPECT_EQ(strings.file_count, 4);
    EXPECT_EQ(get_string(strings, 4), "d");
    EXPECT_EQ(get_string(strings, 5), "untouched");
    strings.SetResFiles(all, 0);
    EXPECT_EQ(strings.file_count, 0);
    EXPECT_EQ(get_string(strings, 1), "untouched");
}

// reset takes the charset and language from the first file whose open_flag is set, skipping the
// closed one. When no file is open it keeps the earlier values; only SetResFiles(nullptr, 0)
// clears them.
TEST(LangStringFiles, ResetTakesCharsetAndLanguageFromTheFirstOpenFile) {
    ResImage closed(texts({{1, "a"}}, "12345678GBK;language=zh"));
    ResImage open(texts({{1, "b"}}, "12345678UTF-8;language=en"));
    closed.file.Close();
    UTLangStringBase strings(nullptr);
    strings.AppendResFile(&closed.file);
    strings.AppendResFile(&open.file);
    EXPECT_EQ(strings.strings_charset, row("UTF-8"));

    open.file.Close();
    strings.reset();  // no open file: the earlier values stay
    EXPECT_EQ(strings.strings_charset, row("UTF-8"));
    EXPECT_EQ(get_string(strings, 1), "untouched");  // closed files answer nothing

    strings.SetResFiles(nullptr, 0);
    EXPECT_EQ(strings.strings_charset, nullptr);
    EXPECT_EQ(strings.language, nullptr);
}

// The environment of a locale with no installation behind it.
struct NoInstallation {
    NoInstallation() {
        env.clear_locale_and_locations();
        // KORVA17 names an empty temporary folder, so no installation is found under it.
        env.set("KORVA17", folder.path());
    }
    // folder is declared before env, so env is destroyed and restored first, and the folder is
    // removed after.
    TempDir folder;
    EnvGuard env;
};

// Message strings over one UTF-8 file holding "café" as id 1, answering in
// UTF-16LE, with no installation behind the locale.
class LangStringsIntoUtf16 : public ::testing::Test {
protected:
    LangStringsIntoUtf16() {
        // output_charset must be set before reset, which decides the converter from the file's
        // UTF-8 record to UTF-16LE.
        strings.AppendResFile(&file.file);
        strings.output_charset = row("UTF-16LE");
        strings.reset();
    }

    NoInstallation environment;  // first: the locale reads it when it is built
    UTLocale locale;
    ResImage file{texts({{1, "caf\xC3\xA9"}}, "12345678UTF-8;language=fr")};
    UTLangStringBase strings{&locale};
};

TEST_F(LangStringsIntoUtf16, FetchedTextIsConvertedToTheOutputCharacterSet) {
    char converted[16];
    // The four characters of "café" take 8 bytes in UTF-16LE; é is U+00E9. The length 8 leaves out
    // the two-byte terminator, which is written after it.
    ASSERT_EQ(strings.GetString(1, converted, sizeof converted), 8u);
    EXPECT_EQ(std::string(converted, 9), std::string("c\0a\0f\0\xE9\0\0", 9));
    char cut[6];
    // Six bytes hold 2 units and a 2-byte terminator, so only 4 bytes of text fit; half units are
    // not stored.
    EXPECT_EQ(strings.GetString(1, cut, sizeof cut), 4u);  // whole units and a whole terminator
    EXPECT_EQ(std::string(cut, 6), std::string("c\0a\0\0\0", 6));
    // Through a converter a miss writes "" rather than leaving the buffer, unlike the case without
    // a locale.
    EXPECT_EQ(get_string(strings, 2), "");  // missing through a converter: ""
    char raw[16];
    // do_get_string skips conversion and gives the file's 5 UTF-8 bytes.
    EXPECT_EQ(strings.do_get_string(1, raw, sizeof raw), 5u);
    EXPECT_STREQ(raw, "caf\xC3\xA9");
}

// The test thread holds the mutex, so the reader's GetString finds the text but must wait to
// convert it. done must still be false after the watch returns, and the text arrives once the
// mutex is released.
TEST_F(LangStringsIntoUtf16, ConversionOfAFetchedTextWaitsWhileAnotherThreadHoldsTheMutex) {
    ASSERT_EQ(_lwp_mutex_lock(&strings.mutex), 0);
    std::atomic<bool> done = false;
    char converted[16] = {};
    unsigned length = 0;
    const WaitWatch watch;
    std::thread reader([&] {
        length = strings.GetString(1, converted, sizeof converted);
        done = true;
    });
    EXPECT_TRUE(watch.await(1, &strings.mutex));
    EXPECT_FALSE(done) << "the text was converted while the mutex was held";
    EXPECT_EQ(_lwp_mutex_unlock(&strings.mutex), 0);
    reader.join();
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::string(converted, 9), std::string("c\0a\0f\0\xE9\0\0", 9));
}

// A CollationInfo with description_id reads its text from the message strings. One with custom set
// uses its own custom_description. An 8-byte out holds 7 characters of either.
TEST(LangStringFiles, CollationDescriptionComesFromItsOwnTextOrTheMessageStrings) {
    ResImage file(texts({{4242, "Binary order"}}));
    UTLangStringBase strings(nullptr);
    strings.AppendResFile(&file.file);
    CollationInfo from_messages{};
    from_messages.description_id = 4242;
    CollationInfo custom{};
    custom.custom = 1;
    custom.custom_description = "My own order";
    char out[8];
    EXPECT_EQ(from_messages.get_description(strings, out, sizeof out), 7u);
    EXPECT_STREQ(out, "Binary ");
    EXPECT_EQ(custom.get_description(strings, out, sizeof out), 7u);
    EXPECT_STREQ(out, "My own ");
}

class LangStringOpen : public ::testing::Test {
protected:
    InstallTree tree;

    // Writes a file into the install's res folder holding text 7, a UTF-8 English charset record
    // and, unless version is null, the version text as id 5000.
    void put_file(const char* name, const char* version) {
        ResFixture writer;
        writer.add(7, "seven");
        writer.add(8643, "12345678UTF-8;language=en");
        if (version != nullptr) writer.add(5000, version);
        tree.put(tree.root_folder("res"), name, writer.bytes());
    }

    const LanguageInfo* english() { return UTLocale::GetLanguageInfoFromLabel("en"); }
};

// Version 170 is kept, and so are 0 and a missing version. 169 and 1 give
// LS_INIT_VERSION_MISMATCH, leaving the file closed and not counted.
TEST_F(LangStringOpen, VersionDecidesWhetherTheFileIsKept) {
    struct Case {
        const char* version;  // NULL: no version text
        ls_init_return result;
        unsigned open;
    };
    const Case cases[] = {
        {"169", LS_INIT_VERSION_MISMATCH, 0}, {"1", LS_INIT_VERSION_MISMATCH, 0},
        {"170", LS_INIT_SUCCESS, 1},          {"0", LS_INIT_SUCCESS, 1},
        {nullptr, LS_INIT_SUCCESS, 1},
    };
    for (const Case& c : cases) {
        put_file("qxlgen17.res", c.version);
        UTLangString strings(nullptr);
        EXPECT_EQ(strings.do_open(strings.first_file, english(), 0), c.result) << c.version;
        EXPECT_EQ(strings.first_file.open_flag, c.open) << c.version;
        EXPECT_EQ(strings.file_count, static_cast<int>(c.open)) << c.version;
    }
}

// OpenAndCheck answers LS_INIT_NOT_FOUND when the file is missing, even for a null language. With
// variant 1 it answers LS_INIT_VARIANT_NOT_FOUND.
TEST_F(LangStringOpen, MissingFileAnswersNotFoundOrVariantNotFound) {
    UTLangString strings(nullptr);
    EXPECT_EQ(UTLangString::OpenAndCheck(strings.first_file, english(), 0), LS_INIT_NOT_FOUND);
    EXPECT_EQ(UTLangString::OpenAndCheck(strings.first_file, english(), 1), LS_INIT_VARIANT_NOT_FOUND);
    EXPECT_EQ(UTLangString::OpenAndCheck(strings.first_file, nullptr, 0), LS_INIT_NOT_FOUND);
}

// After a successful open, language and charset come from the file, and GetResourcePath gives the
// file's path in the res folder. Fini closes the file and clears the count, language, charset and
// path, after which GetResourcePath answers 0 with "".
TEST_F(LangStringOpen, OpenedFileAnswersAndGivesItsPathAndFiniReleasesIt) {
    put_file("qxlgen17.res", "170");
    UTLangString strings(nullptr);
    ASSERT_EQ(strings.do_open(strings.first_file, english(), 0), LS_INIT_SUCCESS);
    EXPECT_EQ(strings.language, english());
    EXPECT_EQ(strings.strings_charset, row("UTF-8"));
    EXPECT_EQ(get_string(strings, 7), "seven");
    char path[RESOURCE_PATH_SIZE];
    EXPECT_EQ(strings.GetResourcePath(path, sizeof path), 1u);
    EXPECT_EQ(std::string(path), tree.root_folder("res") + "/qxlgen17.res");

    strings.Fini();
    EXPECT_EQ(strings.file_count, 0);
    EXPECT_EQ(strings.first_file.open_flag, 0u);
    EXPECT_EQ(strings.language, nullptr);
    EXPECT_EQ(strings.strings_charset, nullptr);
    EXPECT_EQ(strings.GetResourcePath(path, sizeof path), 0u);
    EXPECT_STREQ(path, "");
}

// With three files already held, do_open still succeeds and leaves first_file open, but file_count
// stays at 3, so first_file is not held.
TEST_F(LangStringOpen, OpenCheckedFileIsNotHeldWhenThreeAreHeld) {
    put_file("qxlgen17.res", "170");
    ResImage held(texts({{1, "a"}}));
    UTLangString strings(nullptr);
    for (int i = 0; i < 3; ++i)
        strings.AppendResFile(&held.file);
    EXPECT_EQ(strings.do_open(strings.first_file, english(), 0), LS_INIT_SUCCESS);
    EXPECT_EQ(strings.first_file.open_flag, 1u);
    EXPECT_EQ(strings.file_count, 3);
}

}  // namespace
