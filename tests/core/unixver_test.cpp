/*
 * Exercises the version record reader and its helpers. __Get_dbversion_info looks through a file
 * for the marker followed by MODULE and fills a tc with the text after it, and
 * __Parse_dbversion_args splits that text into key=value entries and extension blocks, which the
 * __Find_* functions then look up. Further tests cover __Clone_dbversion_info,
 * __Zap_dbversion_info (which rewrites a file using a tc that an earlier read filled),
 * GetZORUnixVer, the record of a built library and the line dbversion_info prints at startup.
 * Records come from fixture helpers and are written into a temporary directory, and tests that
 * abort or print run in a child process.
 */
#include "core/unixver.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"
#include "support/version_record_fixture.h"
#include "test_helpers.h"

namespace unixver_test {

using namespace std::string_literals;

namespace {

// Entry keys and values point into info.text, so the copies made here stay valid only while info
// is untouched.
std::string entry_key(const tc& info, unsigned i) { return info.entries[i].key; }
std::string entry_value(const tc& info, unsigned i) { return info.entries[i].value; }

// Parses raw record text (what follows the marker) the way the reader does.
unsigned parse_text(tc& info, const std::string& text) {
    // Zeroing the whole tc first leaves every entry and extension slot null, so no value from an
    // earlier use survives into the checks. The memcpy assumes text fits in info.text.
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.text, text.data(), text.size());
    info.bytes_read = static_cast<uint32_t>(text.size());
    // A null first argument parses the text already in info without touching any file. The result
    // is 1 when the text is accepted and 0 when it is rejected.
    return __Parse_dbversion_args(nullptr, &info);
}

// Counts the entries of /proc/self/fd. "." and "..", and the descriptor opendir holds, are counted
// on every call, so only the difference between two counts means anything.
int open_descriptor_count() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir) != nullptr)
        ++count;
    closedir(dir);
    return count;
}

}  // namespace

TEST(VersionRecordReader, FindsTheRecordAtAnyOffsetAlsoAcrossChunkBoundaries) {
    TempDir dir;
    const std::string record = version_record({{"MODULE", "m"}, {"KEY", "value"}});
    // With the 16-byte marker, the 37-byte record at 8186 has 6 marker bytes before 8192 and 10
    // after it, while 8176 puts the whole marker before 8192 and the text after it. The offsets
    // near 16384 do the same for the next boundary.
    for (size_t offset : {0UL, 1UL, 100UL, 8170UL, 8171UL, 8176UL, 8182UL, 8186UL, 8191UL, 8192UL, 8200UL, 16362UL,
                          16363UL, 16370UL, 20000UL}) {
        SCOPED_TRACE(offset);
        const std::string path = dir.write_file("f", bytes_with_record_at(record, offset, 5));
        tc info;
        ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 0), INFO_FOUND);
        // file_offset is where the text starts, just past the marker: 100 gives 116.
        EXPECT_EQ(info.file_offset, static_cast<int64_t>(offset + 16));
        ASSERT_EQ(info.entry_count, 2u);
        EXPECT_EQ(entry_key(info, 0), "MODULE");
        EXPECT_EQ(entry_value(info, 0), "m");
        EXPECT_EQ(entry_key(info, 1), "KEY");
        EXPECT_EQ(entry_value(info, 1), "value");
        // bytes_read counts the 21 bytes of text and the 5 bytes that follow the record, because
        // the reader takes bytes past the record's final NUL as well.
        EXPECT_EQ(info.bytes_read, record.size() - 16 + 5);
    }
}

TEST(VersionRecordReader, SkipsAMarkerNotFollowedByModuleAndFindsALaterOne) {
    TempDir dir;
    // The decoy has the full marker but MODULX after it, so the reader has to reject it and go on
    // looking.
    std::string bytes = std::string(10, 'x') + "@@==Version==@1@MODULX=decoy"s;
    // 19 is the 16-byte marker plus "MOD", so "ULE" of the real record begins exactly at 8192.
    bytes += std::string(8192 - 19 - bytes.size(), 'x');  // the real marker and "MODULE" straddle 8192
    bytes += version_record({{"MODULE", "real"}});
    const std::string path = dir.write_file("f", bytes);
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 1), INFO_FOUND);
    // 8192 - 19 + 16 = 8189, the byte after the real marker. The decoy at 10 is not reported.
    EXPECT_EQ(info.file_offset, 8192 - 19 + 16);
    // The lowercase key shows that lookups ignore case.
    EXPECT_STREQ(__Find_arg(&info, "module"), "real");
}

TEST(VersionRecordReader, KeepsAtMost4096BytesOfText) {
    TempDir dir;
    const std::string path = dir.write_file("f", bytes_with_record_at(version_record({{"MODULE", "m"}}), 8000, 10000));
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 0), INFO_FOUND);
    // The record's text and the 10000 bytes after it would be far more than 4096, so the copy
    // stops at 4096.
    EXPECT_EQ(info.bytes_read, 4096u);
}

TEST(VersionRecordReader, AnswersNotFoundForFilesWithoutAWholeRecordAndClosesThem) {
    TempDir dir;
    // Each file fails in a different way: no marker, a marker cut before MODULE is complete, a
    // marker with no text, text ending inside an entry, a value holding '=', a directory and a
    // path that does not exist.
    const std::string paths[] = {
        dir.write_file("plain", std::string(30000, 'a')),
        dir.write_file("short", "@@==Version==@1@MODUL"),
        dir.write_file("marker-at-end", std::string(100, 'a') + "@@==Version==@1@MODULE"),
        dir.write_file("cut-inside-entry", std::string(50, 'a') + "@@==Version==@1@MODULE=m\0A="s),
        dir.write_file("bad-record", "@@==Version==@1@MODULE=m\0B=x=y\0\0\0"s),
        dir.make_dir("folder"),
        dir.file("missing"),
    };
    const int descriptors = open_descriptor_count();
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        tc info;
        EXPECT_EQ(__Get_dbversion_info(path.c_str(), &info, 1), INFO_NOT_FOUND);
    }
    // An unchanged count shows that every failing path closes the descriptor it opened.
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

TEST(VersionRecordReader, RefusesASymbolicLinkUnlessLinksAreFollowed) {
    TempDir dir;
    const std::string target = dir.write_file("target", version_record({{"MODULE", "m"}}));
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    tc info;
    // The last argument decides whether a symbolic link is followed: with 0 the link itself gives
    // no record, while its target is still read when named directly.
    EXPECT_EQ(__Get_dbversion_info(link.c_str(), &info, 0), INFO_NOT_FOUND);
    EXPECT_EQ(__Get_dbversion_info(link.c_str(), &info, 1), INFO_FOUND);
    EXPECT_EQ(__Get_dbversion_info(target.c_str(), &info, 0), INFO_FOUND);
}

TEST(VersionRecordParser, AcceptsWellFormedAndRejectsMalformedText) {
    struct Case {
        std::string text;
        unsigned result;
        unsigned entries;
    };
    std::string hundred_entries = "MODULE=m\0"s;
    for (int i = 1; i < 100; ++i)
        hundred_entries += "K" + std::to_string(i) + "=v\0"s;
    // Each case gives the text, the expected parse result (1 accepted, 0 rejected) and, when it is
    // accepted, the number of entries. Text may end straight after an entry's NUL, an entry made
    // only of \x01 bytes still counts, and a table of 100 entries holds the most the parser
    // accepts.
    const Case cases[] = {
        {"MODULE=m\0A=1\0\0"s, 1, 2},
        {"MODULE=m\0A=1\0"s, 1, 2},                      // text ends right after an entry
        {"MODULE=m\0EMPTY=\0\0"s, 1, 2},                 // an empty value
        {"MODULE=m\0\x01\x01\x01\x01\0A=1\0\0"s, 1, 3},  // a blanked entry
        {hundred_entries + "\0"s, 1, 100},
        {hundred_entries + "K100=v\0\0"s, 0, 0},  // a 101st entry
        {"MODULE=m\0B=x=y\0\0"s, 0, 0},           // a value holding '='
        {"MODULE=m\0=v\0\0"s, 0, 0},              // '=' at the start
        {"MODULE=m\0PLAIN\0\0"s, 0, 0},           // no '=' and not blanked
        {"\0MODULE=m\0\0"s, 0, 0},                // empty first string
        {"MODULE=m\0A=1"s, 0, 0},                 // ends inside a string
        {"M"s, 0, 0},                             // too short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        tc info;
        EXPECT_EQ(parse_text(info, c.text), c.result);
        if (c.result) {
            EXPECT_EQ(info.entry_count, c.entries);
        }
    }
}

TEST(VersionRecordParser, ReadsABlankedEntryAsKeyOfBlankBytesWithEmptyValue) {
    tc info;
    // "\x01\x01\x01" is an entry blanked in place: it has no '=', yet it is accepted, as the test
    // of __Zap_dbversion_info shows it writes such entries.
    ASSERT_EQ(parse_text(info, "MODULE=m\0\x01\x01\x01\0A=1\0\0"s), 1u);
    EXPECT_EQ(entry_key(info, 1), "\x01\x01\x01");
    // A blanked entry has no '=' to point at, so equals is null and its value is the empty string.
    EXPECT_EQ(info.entries[1].equals, nullptr);
    EXPECT_EQ(entry_value(info, 1), "");
    // The parser overwrites each '=' with a NUL so that the key ends there as a C string, and
    // equals keeps pointing at that byte.
    EXPECT_EQ(*info.entries[0].equals, '\0');
    // The lookup passes over the blanked entry, and "a" matches "A" because case is ignored.
    EXPECT_STREQ(__Find_arg(&info, "a"), "1");
}

TEST(VersionRecordParser, LaysOutExtensionsAfterTheEmptyString) {
    tc info;
    ASSERT_EQ(parse_text(info, "MODULE=m\0EXTENSIONS=A8,B2\0\0ABCDEFGHxy\0"s), 1u);
    ASSERT_EQ(info.extension_count, 2u);
    // "MODULE=m\0" fills bytes 0 to 8 and "EXTENSIONS=A8,B2\0" bytes 9 to 25, so the empty string
    // is byte 26 and the data begins at 27.
    EXPECT_EQ(info.extension_data, info.text + 27);
    EXPECT_EQ(*info.extensions[0].letter, 'A');
    EXPECT_EQ(info.extensions[0].length, 8u);
    EXPECT_EQ(std::string(info.extensions[0].data, 8), "ABCDEFGH");
    EXPECT_EQ(*info.extensions[1].letter, 'B');
    EXPECT_EQ(info.extensions[1].length, 2u);
    EXPECT_EQ(std::string(info.extensions[1].data, 2), "xy");
    // 27 + 8 + 2 = 37: bytes_used ends after the last block and leaves out the final NUL at byte
    // 37.
    EXPECT_EQ(info.bytes_used, 37u);
    EXPECT_EQ(__Find_ext_index(&info, "B"), 1);
    EXPECT_EQ(__Find_ext_index(&info, "C"), -1);
}

TEST(VersionRecordParser, BoundsExtensionsByTheBytesPresentAndTheTableSize) {
    tc info;
    // No commas here, so a letter can follow the previous length directly. B gives a length far
    // larger than the data that remains.
    ASSERT_EQ(parse_text(info, "MODULE=m\0EXTENSIONS=A3B99999999999999999999C5\0\0xyz12\0"s), 1u);
    ASSERT_EQ(info.extension_count, 3u);
    EXPECT_EQ(info.extensions[0].length, 3u);
    // Six bytes remain after the empty string: "xyz" goes to A, and B is cut down to the three
    // left, the closing NUL included.
    EXPECT_EQ(info.extensions[1].length, 3u);  // only "12\0" is left
    EXPECT_EQ(info.extensions[2].length, 0u);
    // C starts at the end of the text and gets no bytes at all.
    EXPECT_EQ(info.extensions[2].data, info.text + info.bytes_read);
    EXPECT_EQ(info.bytes_used, info.bytes_read);

    std::string many = "MODULE=m\0EXTENSIONS="s;
    // Forty letters of length 1 each, more than the extension table holds.
    for (int i = 0; i < 40; ++i)
        many += static_cast<char>('A' + i) + "1,"s;
    many += "\0\0"s + std::string(40, 'd') + "\0"s;
    ASSERT_EQ(parse_text(info, many), 1u);
    // The table keeps 32 entries, A to the letter 31 after A, and drops the others.
    EXPECT_EQ(info.extension_count, 32u);
    EXPECT_EQ(*info.extensions[31].letter, 'A' + 31);
}

TEST(VersionRecordLookup, FindsKeysIgnoringCaseAndFallsBack) {
    tc info;
    ASSERT_EQ(parse_text(info, "MODULE=m\0Host=h1\0HOST=h2\0\0"s), 1u);
    // "Host" at index 1 is found before "HOST" at index 2, so the first match wins, and a null tc
    // gives -1.
    EXPECT_EQ(__Find_arg_index(&info, "host"), 1);
    EXPECT_EQ(__Find_arg_index(&info, "nope"), -1);
    EXPECT_EQ(__Find_arg_index(nullptr, "host"), -1);
    EXPECT_STREQ(__Find_arg(&info, "HOST"), "h1");
    EXPECT_EQ(__Find_arg(&info, "nope"), nullptr);
    EXPECT_STREQ(__Find_arg_safe(&info, "host", "fb"), "h1");
    EXPECT_STREQ(__Find_arg_safe(&info, "nope", "fb"), "fb");
    // With no fallback, __Find_arg_safe returns the key it was asked for.
    EXPECT_STREQ(__Find_arg_safe(&info, "nope", nullptr), "nope");
    EXPECT_STREQ(__Find_arg_safe(nullptr, "host", "fb"), "fb");
}

TEST(VersionRecordLookup, CloneMovesEveryPointerIntoTheCopy) {
    auto original = std::make_unique<tc>();
    // The entries are MODULE, a blanked one and EXTENSIONS, so one entry has a null equals and
    // extension data must be placed again in the copy.
    ASSERT_EQ(parse_text(*original, "MODULE=m\0\x01\x01\0EXTENSIONS=A2\0\0ab\0"s), 1u);
    auto copy = std::make_unique<tc>();
    __Clone_dbversion_info(original.get(), copy.get());
    // Filling the original with 0x55 bytes afterwards shows that no pointer in the copy still
    // leads into the original.
    std::memset(original.get(), 0x55, sizeof(tc));

    EXPECT_EQ(copy->entries[0].key, copy->text);
    EXPECT_STREQ(__Find_arg(copy.get(), "MODULE"), "m");
    EXPECT_EQ(copy->entries[1].equals, nullptr);
    // Slot 5 lies past the three entries, so it stays null in the copy as well.
    EXPECT_EQ(copy->entries[5].key, nullptr);
    // 9 + 3 + 14 bytes bring the empty string to byte 26, so the data again starts at 27.
    EXPECT_EQ(copy->extension_data, copy->text + 27);
    EXPECT_EQ(std::string(copy->extensions[0].data, 2), "ab");
    EXPECT_EQ(*copy->extensions[0].letter, 'A');

    // The slot points at a local byte outside copy->text, and the check expects the call to leave
    // it where it was.
    char below[1];
    char* slot = below;
    __Adjust_dbversion_pointer(&slot, reinterpret_cast<unsigned char*>(copy->text),
                               reinterpret_cast<unsigned char*>(below + 1));
    EXPECT_EQ(slot, below);
}

TEST(VersionRecordZap, BlanksAnEntryInTheFileAndKeepsTheRecordReadable) {
    TempDir dir;
    const std::string record = product_version_record("m", 17, 0, 11, 7254);
    const std::string path = dir.write_file("f", bytes_with_record_at(record, 300));
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 0), INFO_FOUND);
    char host[] = "HOST";
    // The key is passed in a writable array, matching the non-const parameter. The call returns 1
    // once the file is written.
    ASSERT_EQ(__Zap_dbversion_info(path.c_str(), &info, host, nullptr), 1u);

    const std::string after = read_file(path);
    EXPECT_EQ(after.find("HOST=fixturehost"), std::string::npos);
    // "HOST=fixturehost" is 16 bytes and becomes 16 \x01 bytes between the same NULs, so the later
    // entries keep their offsets.
    EXPECT_NE(after.find("\0"s + std::string(16, '\x01') + "\0THREADS=posix"s), std::string::npos);
    tc again;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &again, 0), INFO_FOUND);
    EXPECT_EQ(__Find_arg_index(&again, "HOST"), -1);
    // The blanked entry still counts, so a second read finds as many entries as the first.
    EXPECT_EQ(again.entry_count, info.entry_count);
    // The file keeps its size: 300 bytes before the record, the record, and the 64 bytes the
    // helper adds after it.
    EXPECT_EQ(after.size(), record.size() + 300 + 64);
}

TEST(VersionRecordZap, WipesAnExtensionsLetterAndData) {
    TempDir dir;
    const std::string path = dir.write_file("f", product_version_record("m", 1, 2, 3, 4));
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 0), INFO_FOUND);
    char letters[] = "AZ";
    // Only A appears in the record, and Z, which is not present, does not make the call fail.
    ASSERT_EQ(__Zap_dbversion_info(path.c_str(), &info, nullptr, letters), 1u);

    // The letter A becomes '?' and its eight data bytes become NULs, while the length 8 stays as
    // it was.
    EXPECT_NE(read_file(path).find("EXTENSIONS=?8\0\0"s + std::string(8, '\0') + "\0"s), std::string::npos);
    tc again;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &again, 0), INFO_FOUND);
    EXPECT_EQ(__Find_ext_index(&again, "A"), -1);
    EXPECT_EQ(__Find_ext_index(&again, "?"), 0);
}

TEST(VersionRecordZap, ChangesNothingWhenItCannotOrNeedNot) {
    TempDir dir;
    const std::string record = product_version_record("m", 1, 2, 3, 4);
    const std::string path = dir.write_file("f", record);
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 0), INFO_FOUND);
    const int descriptors = open_descriptor_count();

    char missing_key[] = "NOPE";
    // A key that is not in the record still counts as success but writes nothing.
    EXPECT_EQ(__Zap_dbversion_info(path.c_str(), &info, missing_key, nullptr), 1u);
    EXPECT_EQ(read_file(path), record);

    char host[] = "HOST";
    // The tc still describes the first file. A missing path or a file 20 bytes too short for that
    // record gives 0 and leaves the file as it was.
    EXPECT_EQ(__Zap_dbversion_info(dir.file("missing").c_str(), &info, host, nullptr), 0u);
    const std::string shorter = dir.write_file("short", record.substr(0, record.size() - 20));
    EXPECT_EQ(__Zap_dbversion_info(shorter.c_str(), &info, host, nullptr), 0u);
    EXPECT_EQ(read_file(shorter), record.substr(0, record.size() - 20));
    // No path here leaves a descriptor open.
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

TEST(GetZORUnixVer, ReadsTheFourVersionNumbers) {
    TempDir dir;
    struct Case {
        VersionEntries entries;
        unsigned result;
        int numbers[4];
    };
    // The second case shows keys matched without regard to case, "017" read as 17, an empty value
    // and "0x10" both read as 0, and the later of two BUILD_NUMBER entries used. Without
    // BUILD_NUMBER the call gives 0 and leaves all four numbers at -1.
    const Case cases[] = {
        {{{"MODULE", "m"},
          {"VERSION_MAJOR", "17"},
          {"VERSION_MINOR", "0"},
          {"VERSION_PATCH", "11"},
          {"BUILD_NUMBER", "7254"}},
         1,
         {17, 0, 11, 7254}},
        {{{"MODULE", "m"},
          {"version_major", "017"},
          {"Version_Minor", ""},
          {"VERSION_PATCH", "0x10"},
          {"BUILD_NUMBER", "1"},
          {"BUILD_NUMBER", "2"}},
         1,
         {17, 0, 0, 2}},
        {{{"MODULE", "m"}, {"VERSION_MAJOR", "17"}, {"VERSION_MINOR", "0"}, {"VERSION_PATCH", "11"}},
         0,
         {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write_file("f", bytes_with_record_at(version_record(c.entries), 40));
        int numbers[4] = {-1, -1, -1, -1};
        EXPECT_EQ(GetZORUnixVer(path.c_str(), &numbers[0], &numbers[1], &numbers[2], &numbers[3]), c.result);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(numbers[i], c.numbers[i]) << i;
    }
}

TEST(GeneratedVersionRecord, TheTasksLibraryCarriesTheProductRecord) {
    const std::string path = built_library("libqxtasks17_r.so");
    tc info;
    ASSERT_EQ(__Get_dbversion_info(path.c_str(), &info, 1), INFO_FOUND) << path;
    EXPECT_STREQ(__Find_arg(&info, "MODULE"), "qxtasks17_r");
    // The product record keeps a fixed order of 18 keys, which the loop below checks one by one.
    ASSERT_EQ(info.entry_count, 18u);
    const char* keys[] = {"MODULE",       "VERSION_CLASS", "VERSION_MAJOR", "VERSION_MINOR", "VERSION_PATCH",
                          "BUILD_NUMBER", "POINTERSIZE",   "PLATFORM",      "DATE",          "TIME",
                          "HOST",         "THREADS",       "PRODUCTION",    "COMPILER",      "UNAME",
                          "IDENT",        "COPYRIGHT",     "EXTENSIONS"};
    for (unsigned i = 0; i < 18; ++i)
        EXPECT_EQ(entry_key(info, i), keys[i]);
    EXPECT_STREQ(__Find_arg(&info, "VERSION_CLASS"), "GA");
    EXPECT_STREQ(__Find_arg(&info, "COMPILER"), "sun_native");
    // DATE is always 10 characters long in the generated record.
    EXPECT_EQ(std::strlen(__Find_arg(&info, "DATE")), 10u);
    ASSERT_EQ(info.extension_count, 1u);
    EXPECT_EQ(info.extensions[0].length, 8u);
    int numbers[4];
    ASSERT_EQ(GetZORUnixVer(path.c_str(), &numbers[0], &numbers[1], &numbers[2], &numbers[3]), 1u);
    EXPECT_EQ(numbers[0], 17);
    EXPECT_EQ(numbers[1], 0);
    EXPECT_EQ(numbers[2], 11);
    EXPECT_EQ(numbers[3], 7254);
}

// The child prints the UNAME value on standard output only when VORNA_VERSION_INFO exists,
// whatever its value, including an empty string.
TEST(StartupLine, PrintsTheUnameStringWhenVornaVersionInfoIsSetEvenEmpty) {
    const std::string record = product_version_record("prog", 17, 0, 11, 7254, "SunOS build 5.10 i86pc");
    const auto run = [&record] {
        return run_in_child([&record] {
            // Only constructing the object is needed to print the line.
            dbversion_info line(record.data(), static_cast<unsigned>(record.size()));
            return 0;
        });
    };
    EnvGuard env;
    env.set("VORNA_VERSION_INFO", "");
    EXPECT_EQ(run().out, "UNAME=SunOS build 5.10 i86pc\n");
    env.set("VORNA_VERSION_INFO", "yes");
    EXPECT_EQ(run().out, "UNAME=SunOS build 5.10 i86pc\n");
    env.unset("VORNA_VERSION_INFO");
    EXPECT_EQ(run().out, "");
}

// The string printed is the 15th (index 14), whatever its key: in the product order that is UNAME,
// and here it is N=14. A record with only two strings prints nothing at all.
TEST(StartupLine, ChoosesTheStringByPositionAndPrintsNothingForAShortRecord) {
    const std::string renamed = version_record({{"MODULE", "p"},
                                                {"A", "1"},
                                                {"B", "2"},
                                                {"C", "3"},
                                                {"D", "4"},
                                                {"E", "5"},
                                                {"F", "6"},
                                                {"G", "7"},
                                                {"H", "8"},
                                                {"I", "9"},
                                                {"J", "10"},
                                                {"K", "11"},
                                                {"L", "12"},
                                                {"M", "13"},
                                                {"N", "14"}});
    const std::string short_record = version_record({{"MODULE", "p"}, {"UNAME", "u"}});
    EnvGuard env;
    env.set("VORNA_VERSION_INFO", "1");
    for (const auto& [record_bytes, expected] : {std::pair{renamed, "N=14\n"s}, std::pair{short_record, ""s}}) {
        const std::string& record = record_bytes;
        const ChildResult result = run_in_child([&record] {
            dbversion_info line(record.data(), static_cast<unsigned>(record.size()));
            return 0;
        });
        EXPECT_EQ(result.out, expected);
    }
}

}  // namespace unixver_test
