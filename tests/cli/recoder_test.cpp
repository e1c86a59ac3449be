// Whole-program tests of recoder: the built program run with a clean
// environment in a scratch folder. Expected bytes were checked once with
// glibc iconv or ICU uconv (--callback substitute).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;

// Path of the program under test, taken from the KORVA_RECODER macro. It is also the default
// argv[0], so messages that show the program name show this path.
const std::string recoder = KORVA_RECODER;
// Usage line expected for every argument-count or ordering error. It embeds the path passed as
// argv[0], so a copy run under another name prints its own path instead.
const std::string USAGE_TEXT = "Use: " + recoder + " [-s src_charset] [-t target_charset] input_file output_file\n";

// A scratch folder in which recoder runs.
class RecoderTest : public testing::Test {
protected:
    // Scratch folder shared by the test and the child. Files written through dir and relative
    // names given to the program refer to the same place.
    TempDir dir;

    // Builds argv with the program first and then args. The child runs with only the entries of
    // env and in the scratch folder, so relative names such as in.txt resolve there. The program
    // parameter lets a test run a copy placed elsewhere while still working in the scratch folder.
    ChildResult run(const Args& args, const Args& env = {}, const std::string& program = recoder) {
        Args argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, env, "", dir.path());
    }

    // Takes a name relative to the scratch folder. Used to prove that a refused run created no
    // output.
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
};

// One row for a successful conversion. The loop appends "in.txt out.txt" to args, and each env
// entry is a NAME=value string that forms the child's whole environment.
struct a_conversion {
    const char* name;
    Args args;  // options before "in.txt out.txt"
    Args env;
    std::string input;
    std::string expected;
};

// Each row writes in.txt, converts it and compares out.txt byte for byte. The rows cover label
// aliases, substitution of unmappable characters, a plain byte copy when both labels name one set,
// and how LANG, its '@' modifier and KVCHARSET pick a set left unnamed.
TEST_F(RecoderTest, ConvertsByteForByteLikeIconvAndUconv) {
    const a_conversion conversions[] = {
        {"Latin-1 to UTF-8",
         {"-s", "ISO_8859-1:1987", "-t", "UTF-8"},
         {},
         "caf\xE9 na\xEFve\n",
         "caf\xC3\xA9 na\xC3\xAFve\n"},
        {"UTF-8 to Latin-1, unmappable substituted",
         {"-s", "UTF-8", "-t", "ISO-8859-1"},
         {},
         "caf\xC3\xA9 \xE2\x82\xAC\n",
         "caf\xE9 \x1A\n"},
        {"UTF-8 to UTF-16LE",
         {"-s", "utf8", "-t", "UTF-16LE"},
         {},
         "a\xC3\xA9\xE2\x82\xAC",
         std::string("a\0\xE9\0\xAC\x20", 6)},
        {"Shift_JIS to UTF-8",
         {"-s", "Shift_JIS", "-t", "UTF-8"},
         {},
         "\x93\xFA\x96\x7B\x8C\xEA abc\n",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E abc\n"},
        {"Latin-1 to windows-1252", {"-s", "latin1", "-t", "windows-1252"}, {}, "\xE9\xFF\x80", "\xE9\xFF\x1A"},
        {"windows-1253 unassigned bytes to U+FFFD",
         {"-s", "windows-1253", "-t", "UTF-8"},
         {},
         "\xC1\xD2\xFF",
         "\xCE\x91\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-16BE to UTF-16LE",
         {"-s", "UTF-16BE", "-t", "UTF-16LE"},
         {},
         std::string("\0a\x20\xAC", 4),
         std::string("a\0\xAC\x20", 4)},
        {"same set: a byte copy",
         {"-s", "UTF-8", "-t", "utf-8"},
         {},
         "\xFF\xFE"
         "abc\xC3",
         "\xFF\xFE"
         "abc\xC3"},
        {"no -t, LANG unset: ASCII", {"-s", "UTF-8"}, {}, "caf\xC3\xA9\n", "caf\x1A\n"},
        {"no -t, LANG empty: ASCII", {"-s", "UTF-8"}, {"LANG="}, "caf\xC3\xA9\n", "caf\x1A\n"},
        {"no -t, LANG set: the locale's set", {"-s", "latin1"}, {"LANG=en_US.UTF-8"}, "caf\xE9", "caf\xC3\xA9"},
        {"no -s: the locale's set", {"-t", "UTF-8"}, {"LANG=de_DE.ISO-8859-1"}, "caf\xE9", "caf\xC3\xA9"},
        {"no -s: a modifier after '@' is not part of the locale's set",
         {"-t", "UTF-8"},
         {"LANG=de_DE.ISO-8859-15@euro"},
         "\xA4",
         "\xE2\x82\xAC"},
        {"no -s: UTF-8 named before a modifier",
         {"-t", "UTF-16LE"},
         {"LANG=sr_RS.UTF-8@latin"},
         "\xC3\xA9\xE2\x82\xAC",
         std::string("\xE9\0\xAC\x20", 4)},
        {"no -s, KVCHARSET wins",
         {"-t", "UTF-8"},
         {"LANG=de_DE.ISO-8859-1", "KVCHARSET=Shift_JIS"},
         "\x93\xFA",
         "\xE6\x97\xA5"},
    };
    for (const a_conversion& c : conversions) {
        SCOPED_TRACE(c.name);
        dir.write_file("in.txt", c.input);
        // out.txt starts longer than any expected output. A program that wrote over it without
        // truncating would leave a tail and fail the comparison below.
        dir.write_file("out.txt", "an older, longer output that must go");
        Args args = c.args;
        // File names go after the options, since an option after them is refused with the usage
        // line.
        args.insert(args.end(), {"in.txt", "out.txt"});
        ChildResult result = run(args, c.env);
        // Streams the child's standard error into the failure message to show why it failed.
        EXPECT_TRUE(result.exited_with(0)) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(read_file(dir.file("out.txt")), c.expected);
    }
}

// Rows aimed at piece edges. 4095 single-byte characters put a two-byte character at offsets 4095
// and 4096, so with 4096-byte reads its first byte ends one piece and its second starts the next.
TEST_F(RecoderTest, MultibyteCharactersAcrossReadPiecesAndBufferFills) {
    const std::string a_run(4095, 'a');
    std::string utf16_a_run;
    // Each 'a' in UTF-16LE is 'a' followed by a zero byte. The length-2 std::string constructor
    // keeps that NUL, where the const char* constructor would stop at it.
    for (int i = 0; i < 4095; ++i)
        utf16_a_run += std::string("a\0", 2);
    std::string many_e_acute;
    std::string many_e_acute_utf16;
    // 100000 two-byte characters give 200000 input bytes and 200000 output bytes, more than one
    // output buffer fill.
    for (int i = 0; i < 100000; ++i) {
        many_e_acute += "\xC3\xA9";
        many_e_acute_utf16 += std::string("\xE9\0", 2);
    }
    const a_conversion conversions[] = {
        {"UTF-8 character at bytes 4095-4096",
         {"-s", "UTF-8", "-t", "UTF-16LE"},
         {},
         a_run + "\xC3\xA9"
                 "b",
         utf16_a_run + std::string("\xE9\0b\0", 4)},
        {"Shift_JIS character at bytes 4095-4096",
         {"-s", "Shift_JIS", "-t", "UTF-8"},
         {},
         a_run + "\x93\xFA",
         a_run + "\xE6\x97\xA5"},
        {"output larger than the output buffer",
         {"-s", "UTF-8", "-t", "UTF-16LE"},
         {},
         many_e_acute,
         many_e_acute_utf16},
    };
    for (const a_conversion& c : conversions) {
        SCOPED_TRACE(c.name);
        dir.write_file("in.txt", c.input);
        Args args = c.args;
        args.insert(args.end(), {"in.txt", "out.txt"});
        ChildResult result = run(args, c.env);
        EXPECT_TRUE(result.exited_with(0)) << result.err;
        // With EXPECT_TRUE, a mismatch reports only false rather than printing strings of up to
        // 200000 bytes.
        EXPECT_TRUE(read_file(dir.file("out.txt")) == c.expected);
    }
}

// Zero input bytes must still create out.txt, empty, with nothing on either output stream.
TEST_F(RecoderTest, EmptyInputGivesEmptyOutput) {
    dir.write_file("in.txt", "");
    ChildResult result = run({"-s", "UTF-8", "-t", "UTF-16LE", "in.txt", "out.txt"});
    EXPECT_TRUE(result.exited_with(0));
    EXPECT_EQ(result.out + result.err, "");
    ASSERT_TRUE(exists("out.txt"));
    EXPECT_EQ(read_file(dir.file("out.txt")), "");
}

// One refused command line and the whole standard-error text it must produce.
struct a_refusal {
    const char* name;
    Args args;
    std::string message;
};

// Every refusal exits with 1, prints only its message and creates no out.txt. The rows show that
// an unknown source is reported before an unknown target, and that -s takes the next argument as
// its label even when that argument is -t.
TEST_F(RecoderTest, RefusalsPrintTheirMessageAndTouchNoOutput) {
    // in.txt exists, so only the "input missing" row fails on a file; the other rows fail on their
    // arguments.
    dir.write_file("in.txt", "abc");
    const a_refusal refusals[] = {
        {"no arguments", {}, USAGE_TEXT},
        {"one argument", {"in.txt"}, USAGE_TEXT},
        {"three file names", {"in.txt", "out.txt", "more.txt"}, USAGE_TEXT},
        {"-s as the last argument", {"-s"}, USAGE_TEXT},
        {"option after the file names", {"in.txt", "out.txt", "-s", "UTF-8"}, USAGE_TEXT},
        {"-s takes -t as its label", {"-s", "-t", "in.txt", "out.txt"}, "Could not determine source charset\n"},
        {"both labels unknown: only the source is named",
         {"-s", "nosuch", "-t", "alsonot", "in.txt", "out.txt"},
         "Could not determine source charset\n"},
        {"target label unknown",
         {"-s", "UTF-8", "-t", "nosuch", "in.txt", "out.txt"},
         "Could not determine destination charset\n"},
        {"input missing",
         {"-s", "latin1", "-t", "UTF-8", "missing.txt", "out.txt"},
         "Cannot open 'missing.txt' for read\n"},
    };
    for (const a_refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ChildResult result = run(r.args);
        EXPECT_TRUE(result.exited_with(1));
        EXPECT_EQ(result.err, r.message);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(exists("out.txt"));
    }
}

// nodir does not exist in the scratch folder, so the output cannot be created and the run exits
// with 1.
TEST_F(RecoderTest, OutputThatCannotBeOpened) {
    dir.write_file("in.txt", "abc");
    ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "in.txt", "nodir/out.txt"});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err, "Cannot open 'nodir/out.txt' for write\n");
}

// In messages, a line feed, tab or carriage return in a name is shown as a two-character escape.
// Other control bytes and DEL are shown as \xNN and a backslash is doubled, while bytes from 0x80
// up pass unchanged. Because of this, a name such as "missing\nname" cannot split a message across
// lines.
TEST_F(RecoderTest, NamesHoldingControlBytesAreShownEscapedSoEachMessageStaysOneLine) {
    dir.write_file("in.txt", "abc");
    dir.write_file("in\n.txt", "abc");
    dir.make_dir("dir\tx");
    // A copy of the program whose own path holds a line feed, to check that argv[0] is escaped in
    // the usage line.
    const std::string named_program = dir.file("re\ncoder");
    std::filesystem::copy_file(recoder, named_program);
    const struct {
        const char* name;
        Args args;
        std::string message;
        // Rows that leave this field out run the normal program.
        std::string program = recoder;
    } cases[] = {
        {"line feed in the input", {"missing\nname", "out.txt"}, "Cannot open 'missing\\nname' for read\n"},
        {"tab, carriage return, escape and DEL",
         {"a\tb\rc\x1b[2Jd\x7f", "out.txt"},
         "Cannot open 'a\\tb\\rc\\x1b[2Jd\\x7f' for read\n"},
        {"backslash, UTF-8 and other high bytes",
         {"caf\xc3\xa9\\n \x80\xff", "out.txt"},
         "Cannot open 'caf\xc3\xa9\\\\n \x80\xff' for read\n"},
        {"output", {"in.txt", "no\ndir/out.txt"}, "Cannot open 'no\\ndir/out.txt' for write\n"},
        {"input that cannot be read", {"dir\tx", "out.txt"}, "Cannot read 'dir\\tx': Is a directory\n"},
        {"input and output the same", {"in\n.txt", "in\n.txt"}, "Cannot convert 'in\\n.txt' into itself\n"},
        {"program name in the usage line",
         {},
         "Use: " + dir.path() + "/re\\ncoder [-s src_charset] [-t target_charset] input_file output_file\n",
         named_program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = c.args;
        // Two-argument rows get the options prepended so they reach the file stage. The usage row
        // has no arguments and runs as it stands.
        if (args.size() == 2) args.insert(args.begin(), {"-s", "latin1", "-t", "UTF-8"});
        ChildResult result = run(args, {}, c.program);
        EXPECT_TRUE(result.exited_with(1));
        EXPECT_EQ(result.err, c.message);
        EXPECT_FALSE(exists("out.txt"));
    }
}

// A -s placed after the first file name is taken as the output name. With no options and no locale
// variables, abc is expected unchanged in a file named -s.
TEST_F(RecoderTest, OptionLookingOutputNameIsAFileName) {
    dir.write_file("in.txt", "abc");
    ChildResult result = run({"in.txt", "-s"});
    EXPECT_TRUE(result.exited_with(0)) << result.err;
    EXPECT_EQ(read_file(dir.file("-s")), "abc");
}

TEST_F(RecoderTest, WithoutTheIcuBuildAnIcuPairSaysWhereTheBuildWasLookedFor) {
    // A copy of the program with no ICU build beside it.
    const std::string lonely_dir = dir.make_dir("lonely");
    // The copy's own folder is the first place searched, and it holds no libqxicu17_r.so.
    const std::string lonely = lonely_dir + "/recoder";
    std::filesystem::copy_file(recoder, lonely);
    dir.write_file("in.txt", "\x93\xFA");
    const std::string root = dir.make_dir("root");
    // Common tail of every expected message. Each row prepends "Conversion from '<source>' to
    // '<target>", and the last row appends further places.
    const std::string needs = "' needs the ICU library 'libqxicu17_r.so', which was not found in '" + lonely_dir + "'";

    struct a_case {
        const char* name;
        Args args;
        Args env;
        std::string message;
    };
    // Labels given on the command line are echoed as typed, except that utf8 appears as UTF-8, and
    // a source taken from KVCHARSET=csShiftJIS appears as Shift_JIS. The last row sets KORVA17
    // with a trailing slash, yet the message lists the root without it, then its bin32 and lib32
    // folders. With LD_LIBRARY_PATH set, it also adds "or along LD_LIBRARY_PATH".
    const a_case cases[] = {
        {"labels as typed", {"-s", "latin1", "-t", "Shift_JIS"}, {}, "Conversion from 'latin1' to 'Shift_JIS" + needs},
        {"primary labels", {"-s", "csShiftJIS", "-t", "utf8"}, {}, "Conversion from 'csShiftJIS' to 'UTF-8" + needs},
        {"source from the locale",
         {"-t", "utf8"},
         {"KVCHARSET=csShiftJIS"},
         "Conversion from 'Shift_JIS' to 'UTF-8" + needs},
        {"installation root and library path",
         {"-s", "latin1", "-t", "Shift_JIS"},
         {"KORVA17=" + root + "/", "LD_LIBRARY_PATH=" + dir.path()},
         "Conversion from 'latin1' to 'Shift_JIS" + needs + ", '" + root + "', '" + root + "/bin32', '" + root +
             "/lib32' or along LD_LIBRARY_PATH"},
    };
    for (const a_case& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = c.args;
        args.insert(args.end(), {"in.txt", "out.txt"});
        ChildResult result = run(args, c.env, lonely);
        EXPECT_TRUE(result.exited_with(1));
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_FALSE(exists("out.txt"));
    }
}

// Folder names holding a tab and a line feed are shown escaped in the list of searched places.
// After a build is planted, they are also escaped in the load failure, where the loader's own text
// repeats the path.
TEST_F(RecoderTest, PlacesSearchedForTheIcuBuildAreShownEscaped) {
    const std::string lonely_dir = dir.make_dir("lone\tly");
    const std::string lonely = lonely_dir + "/recoder";
    std::filesystem::copy_file(recoder, lonely);
    dir.write_file("in.txt", "\x93\xFA");
    const std::string root = dir.make_dir("ro\not");
    ChildResult result = run({"-s", "latin1", "-t", "Shift_JIS", "in.txt", "out.txt"}, {"KORVA17=" + root}, lonely);
    EXPECT_TRUE(result.exited_with(1));
    const std::string shown_root = dir.path() + "/ro\\not";
    EXPECT_EQ(result.err,
              "Conversion from 'latin1' to 'Shift_JIS' needs the ICU library 'libqxicu17_r.so', which was "
              "not found in '" +
                  dir.path() + "/lone\\tly', '" + shown_root + "', '" + shown_root + "/bin32' or '" + shown_root +
                  "/lib32'\n");
    // A 1024-byte text file with the build's name in the root is found. The message then changes
    // from "not found" to "could not be loaded", followed by the loader's reason.
    dir.write_file("ro\not/libqxicu17_r.so", std::string(1024, 't'));
    result = run({"-s", "latin1", "-t", "Shift_JIS", "in.txt", "out.txt"}, {"KORVA17=" + root}, lonely);
    EXPECT_EQ(result.err,
              "Conversion from 'latin1' to 'Shift_JIS' needs the ICU library 'libqxicu17_r.so', which "
              "could not be loaded from '" +
                  shown_root + "/libqxicu17_r.so': " + shown_root + "/libqxicu17_r.so: invalid ELF header\n");
}

TEST_F(RecoderTest, AnIcuBuildFoundButNotLoadedIsNamedWithTheLoadersReason) {
    // Files with the build's name that the loader refuses, beside the program
    // or in the installation root: a program (which the search takes for a
    // library), and a text file and a 32-bit ELF header (which it passes over).
    const std::string lonely_dir = dir.make_dir("lonely");
    const std::string lonely = lonely_dir + "/recoder";
    std::filesystem::copy_file(recoder, lonely);
    const std::string root = dir.make_dir("root");
    dir.write_file("in.txt", "abc");
    // Long enough for the loader to read a whole header before it refuses.
    const std::string text(1024, 't');
    // Seven identification bytes and then 1017 zeros, 1024 bytes in all, the same size as the text
    // file.
    const std::string elf32_header = std::string("\177ELF\1\1\1", 7) + std::string(1017, '\0');

    struct a_case {
        const char* name;
        const char* folder;  // below the scratch folder
        std::string bytes;   // empty: a copy of the program
        std::string reason;  // the loader's text after the path, "" for any
    };
    const a_case cases[] = {
        {"a program beside recoder", "lonely", "", ""},
        {"a text file beside recoder", "lonely", text, "invalid ELF header"},
        {"a text file in the installation root", "root", text, "invalid ELF header"},
        {"a 32-bit ELF header in the installation root", "root", elf32_header, "wrong ELF class: ELFCLASS32"},
    };
    for (const a_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plants the build in one folder: the program's own, or the root named by
        // KORVA17.
        const std::string planted = dir.file(std::string(c.folder) + "/libqxicu17_r.so");
        // An empty bytes field means a copy of the program itself.
        if (c.bytes.empty()) {
            std::filesystem::copy_file(recoder, planted);
        } else {
            dir.write_file(std::string(c.folder) + "/libqxicu17_r.so", c.bytes);
        }
        ChildResult result = run({"-s", "latin1", "-t", "Shift_JIS", "in.txt", "out.txt"}, {"KORVA17=" + root}, lonely);
        // Removed before the checks so the next case finds only its own planted file. The search
        // lists the program's folder before the root, so a leftover there would shadow later
        // cases.
        std::filesystem::remove(planted);
        EXPECT_TRUE(result.exited_with(1));
        const std::string expected =
            "Conversion from 'latin1' to 'Shift_JIS' needs the ICU library 'libqxicu17_r.so', "
            "which could not be loaded from '" +
            planted + "': ";
        // Only the prefix is fixed, because the loader's text for a program copy is not pinned.
        EXPECT_EQ(result.err.substr(0, expected.size()), expected) << result.err;
        // Requires at least one character of reason besides the final line feed.
        EXPECT_GT(result.err.size(), expected.size() + 1);
        if (!c.reason.empty()) {
            EXPECT_TRUE(result.err.ends_with(c.reason + "\n")) << result.err;
        }
        // The sole line feed is the last byte, so the loader's reason stays on the message's
        // single line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
        EXPECT_FALSE(exists("out.txt"));
    }
}

// Loading succeeds but the library lacks the entry points, so the pair is reported as not
// supported rather than as a missing build.
TEST_F(RecoderTest, APairTheLoadedIcuBuildCannotConvertIsNotSupported) {
    // A loaded library with the build's name that has none of its entry points.
    const std::string lonely_dir = dir.make_dir("lonely");
    const std::string lonely = lonely_dir + "/recoder";
    std::filesystem::copy_file(recoder, lonely);
    // libqxtasks17_r.so, found beside the built program, is copied under the ICU build's name into
    // the copy's folder.
    std::filesystem::copy_file(std::filesystem::path(recoder).parent_path() / "libqxtasks17_r.so",
                               lonely_dir + "/libqxicu17_r.so");
    dir.write_file("in.txt", "abc");

    ChildResult result = run({"-s", "latin1", "-t", "Shift_JIS", "in.txt", "out.txt"}, {}, lonely);
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err, "Conversion from 'latin1' to 'Shift_JIS' is not supported\n");
    EXPECT_FALSE(exists("out.txt"));
}

// Opening a directory for reading succeeds, so the failure comes from reading it, shown with the
// system's EISDIR text.
TEST_F(RecoderTest, ReadErrorIsReportedWithTheSystemReason) {
    dir.make_dir("adir");
    ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "adir", "out.txt"});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err, "Cannot read 'adir': Is a directory\n");
}

// An existing output keeps its content when the input cannot be read.
TEST_F(RecoderTest, InputThatCannotBeReadLeavesTheOutputAsItWas) {
    dir.make_dir("adir");
    dir.write_file("older.txt", "an older output that must stay");

    ChildResult kept = run({"-s", "latin1", "-t", "UTF-8", "adir", "older.txt"});
    EXPECT_TRUE(kept.exited_with(1));
    EXPECT_EQ(kept.err, "Cannot read 'adir': Is a directory\n");
    EXPECT_EQ(read_file(dir.file("older.txt")), "an older output that must stay");

    // A missing output is not created in the same situation.
    ChildResult not_created = run({"-s", "latin1", "-t", "UTF-8", "adir", "out.txt"});
    EXPECT_TRUE(not_created.exited_with(1));
    EXPECT_FALSE(exists("out.txt"));
}

// KORVA_FAILING_CLOSE is preloaded through LD_PRELOAD. By this test's expectations, the converted
// bytes reach the file, yet the run exits with 1 and names the file with an I/O error.
// verify_asan_link_order=0 stops AddressSanitizer builds from aborting because another library was
// preloaded ahead of its runtime.
TEST_F(RecoderTest, WriteErrorReportedOnlyAtCloseIsReported) {
    dir.write_file("in.txt", "caf\xE9\n");
    ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "in.txt", "out.close-fails"},
                             {"LD_PRELOAD=" KORVA_FAILING_CLOSE, "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err, "Cannot write 'out.close-fails': Input/output error\n");
    EXPECT_EQ(read_file(dir.file("out.close-fails")), "caf\xC3\xA9\n");
}

// Every write to /dev/full fails with ENOSPC. 100000 input bytes make sure something is written.
TEST_F(RecoderTest, WriteErrorIsReportedWithTheSystemReason) {
    dir.write_file("in.txt", std::string(100000, 'x'));
    ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "in.txt", "/dev/full"});
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_EQ(result.err, "Cannot write '/dev/full': No space left on device\n");
}

// Writing past the file size limit raises SIGXFSZ, whose default action ends the process. Exit
// code 1 with "File too large" requires that the write fail with EFBIG instead.
TEST_F(RecoderTest, FileSizeLimitIsReportedAsAFailedWriteNotASignal) {
    // As after `ulimit -f 4`: 4096 bytes may be written, 100000 are asked for.
    constexpr rlim_t LIMIT = 4096;
    const std::string input(100000, 'x');
    dir.write_file("in.txt", input);
    ChildResult result = run_program_with_file_size_limit({recoder, "-s", "latin1", "-t", "UTF-8", "in.txt", "out.txt"},
                                                          {}, LIMIT, dir.path());
    // On failure, shows whether the child exited or was ended by a signal.
    EXPECT_TRUE(result.exited_with(1)) << "exit " << result.exit_code << ", signal " << result.signal;
    EXPECT_EQ(result.err, "Cannot write 'out.txt': File too large\n");
    EXPECT_EQ(read_file(dir.file("in.txt")), input);
    const std::string output = read_file(dir.file("out.txt"));
    // 'x' is the same byte in Latin-1 and UTF-8, so whatever was written before the limit, at most
    // 4096 bytes, must be a prefix of the input.
    EXPECT_LE(output.size(), LIMIT);
    EXPECT_EQ(output, input.substr(0, output.size()));
}

// A plain name, a ./ name, a symbolic link and a hard link all name in.txt. Each must be refused
// before anything is written, so in.txt keeps its content.
TEST_F(RecoderTest, InputAndOutputNamingTheSameFileAreRefusedUntouched) {
    const std::string content = "caf\xE9\n";
    std::string input = dir.write_file("in.txt", content);
    // The link's target is relative and resolves inside the scratch folder where the link lies.
    ASSERT_EQ(symlink("in.txt", dir.file("symlink.txt").c_str()), 0);
    // input is the path write_file returned. It serves as the hard link's source and for reading
    // back.
    ASSERT_EQ(link(input.c_str(), dir.file("hardlink.txt").c_str()), 0);
    for (const char* output : {"in.txt", "./in.txt", "symlink.txt", "hardlink.txt"}) {
        SCOPED_TRACE(output);
        ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "in.txt", output});
        EXPECT_TRUE(result.exited_with(1));
        EXPECT_EQ(result.err, "Cannot convert 'in.txt' into itself\n");
        EXPECT_EQ(read_file(input), content);
    }
}

// The child inherits the umask. The file's permission bits must be 0666 with the umask's bits
// cleared: 0644 under 022 and 0666 under 0.
TEST_F(RecoderTest, OutputFileIsCreatedReadWriteLessTheUmask) {
    dir.write_file("in.txt", "abc");
    for (mode_t mask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        // Removed so each run creates out.txt anew rather than meeting the previous run's file and
        // mode.
        std::filesystem::remove(dir.file("out.txt"));
        mode_t saved = umask(mask);
        ChildResult result = run({"-s", "latin1", "-t", "UTF-8", "in.txt", "out.txt"});
        // Restored at once so the test process keeps its own mask.
        umask(saved);
        ASSERT_TRUE(result.exited_with(0));
        struct stat status {};
        ASSERT_EQ(stat(dir.file("out.txt").c_str(), &status), 0);
        // 07777 keeps the permission, set-id and sticky bits and drops the file-type bits.
        EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    }
}

// With VORNA_VERSION_INFO set, to an empty value or to 1, each program must write exactly one line
// on standard output. That line starts with UNAME= and holds more than the prefix. With the
// variable unset, standard output stays empty.
TEST_F(RecoderTest, BothProgramsPrintTheUnameEntryOfTheirVersionRecordOnRequest) {
    dir.write_file("in.txt", "abc");
    // pagegen without a root prints its usage line on standard error after the start-up line.
    const std::pair<std::string, Args> runs[] = {{recoder, {"-s", "latin1", "-t", "UTF-8", "in.txt", "out.txt"}},
                                                 {KORVA_PAGEGEN, {}}};
    for (const auto& [program, args] : runs) {
        SCOPED_TRACE(program);
        for (const char* value : {"", "1"}) {
            // The variable is the only entry in the child's environment.
            ChildResult result = run(args, {std::string("VORNA_VERSION_INFO=") + value}, program);
            EXPECT_TRUE(result.out.starts_with("UNAME=")) << result.out;
            EXPECT_GT(result.out.size(), std::string("UNAME=\n").size());
            // The only line feed is the last byte.
            EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
        }
        // Same arguments with an empty environment: nothing on standard output.
        EXPECT_EQ(run(args, {}, program).out, "");
    }
}

}  // namespace
