// Reading a resource file from memory: the header check, lookups by id over
// every index shape, cut texts, the charset record, and tables or records that
// lie outside the file.
#include "messages/kvresfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime_locale/utlocale.h"
#include "support/res_fixture.h"

namespace {

// A marker byte: if it is still in the buffer after GetString, nothing was written.
constexpr char UNTOUCHED = 'U';

// image is local, but Open keeps its bytes pointer as map_base. So bytes, not image, must outlive
// file.
unsigned open_image(UTKVResFile& file, const std::string& bytes) {
    KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};
    return file.Open(&image, static_cast<unsigned>(bytes.size()));
}

// The text of id, or "<absent>" when GetString answers 0 without writing.
std::string text_of(UTKVResFile& file, unsigned long id, unsigned size = 64) {
    std::string buffer(size, UNTOUCHED);
    unsigned length = file.GetString(id, buffer.data(), size);
    // A found empty text writes a NUL at [0], which overwrites the marker. Only a miss leaves it,
    // so "" and "<absent>" stay distinct.
    if (length == 0 && buffer[0] == UNTOUCHED) return "<absent>";
    // Every written text must be NUL-terminated right after the returned length.
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

std::string four_entry_file_bytes() {
    // The widths {8, 8, 0, 0} give a two-level index of 8 bits each; id 5000's text "170" is the
    // file's version.
    ResFixture file({8, 8, 0, 0});
    file.add(5000, "170");
    file.add(7, "seven");
    file.add(4464, "id 4464");
    file.add(9, "");
    return file.bytes();
}

void put_le32_at(std::string& bytes, size_t offset, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// level_count counts the non-zero widths. GetVersion reads id 5000's text "170" as the number 170.
TEST(KVResFileRead, TextsAreFoundByIdAndVersionIsTheTextOfId5000) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    EXPECT_EQ(file.open_flag, 1u);
    EXPECT_EQ(file.level_count, 2u);
    EXPECT_EQ(text_of(file, 7), "seven");
    EXPECT_EQ(text_of(file, 5000), "170");
    EXPECT_EQ(file.GetVersion(), 170ul);
}

TEST(KVResFileRead, AbsentIdAnswersZeroAndLeavesTheBufferButAnEmptyTextWritesNul) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    // Id 8 falls in the same second-level table as 7 and 9 but has no record. Id 0x4000 falls
    // under a root entry with no table below it.
    EXPECT_EQ(text_of(file, 8), "<absent>");       // second-level entry 0
    EXPECT_EQ(text_of(file, 0x4000), "<absent>");  // root entry 0
    EXPECT_EQ(text_of(file, 9), "");
}

// With size 0 there is not even room for a NUL, so nothing is written, even for an id that exists.
TEST(KVResFileRead, SizeZeroAnswersZeroForEveryId) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    char buffer = UNTOUCHED;
    EXPECT_EQ(file.GetString(7, &buffer, 0), 0u);
    EXPECT_EQ(buffer, UNTOUCHED);
}

// A 4-byte buffer holds 3 characters of "seven" and the NUL, and the length returned is the cut
// length, 3.
TEST(KVResFileRead, LongTextIsCutToSizeLessOneAndTerminated) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    char buffer[4];
    EXPECT_EQ(file.GetString(7, buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "sev");
}

TEST(KVResFileRead, IdIsTakenModulo65536) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    // 70000 - 65536 = 4464, so id 70000 reads the text stored under 4464.
    EXPECT_EQ(text_of(file, 70000), "id 4464");
}

// Every shape's widths add up to 16, and the level count is the number of non-zero widths. Ids 0,
// 0x1234 and 0xFFFF test the lowest, a middle and the highest id; the neighbour 0x1235 must be
// absent.
TEST(KVResFileRead, EveryIndexShapeFindsItsTexts) {
    struct Case {
        std::array<uint8_t, 4> widths;
        unsigned levels;
    };
    const Case cases[] = {
        {{16, 0, 0, 0}, 1}, {{8, 8, 0, 0}, 2}, {{4, 4, 4, 4}, 4}, {{1, 15, 0, 0}, 2}, {{3, 5, 8, 0}, 3}};
    for (const Case& c : cases) {
        ResFixture writer(c.widths);
        writer.add(0, "zero");
        writer.add(0x1234, "one-two-three-four");
        writer.add(0xFFFF, "last");
        std::string bytes = writer.bytes();
        UTKVResFile file;
        ASSERT_EQ(open_image(file, bytes), 1u);
        EXPECT_EQ(file.level_count, c.levels);
        EXPECT_EQ(text_of(file, 0), "zero");
        EXPECT_EQ(text_of(file, 0x1234), "one-two-three-four");
        EXPECT_EQ(text_of(file, 0xFFFF), "last");
        EXPECT_EQ(text_of(file, 0x1235), "<absent>");
    }
}

TEST(KVResFileRead, LevelsAreTheWidthsBeforeTheFirstZero) {
    std::string bytes = four_entry_file_bytes();
    // Bytes 12 to 15 hold the four widths. Widths 8, 0, 8 still add up to 16, but counting stops
    // at the zero, so there is one level with shift 8 and mask 0xFF.
    bytes[12] = 8;
    bytes[13] = 0;
    bytes[14] = 8;  // still sums to 16, but only one level counts
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    EXPECT_EQ(file.level_count, 1u);
    EXPECT_EQ(file.shifts[0], 8u);
    EXPECT_EQ(file.masks[0], 0xFFu);
}

// The header is four 32-bit fields: the magic at 0, a byte-order word at 4, a reserved word at 8
// that must be 0, and the widths at 12, which must add up to exactly 16. 255 + 17 = 272 is
// refused, even though it would wrap to 16 if added in a byte.
TEST(KVResFileRead, HeaderCheckRejectsEachSpoiltField) {
    struct Case {
        const char* what;
        size_t offset;
        std::string replacement;
    };
    const Case cases[] = {
        {"magic", 0, "RESX"},
        {"byte order read the other way", 4, std::string("\x12\x34\x56\x78", 4)},
        {"reserved word not 0", 8, std::string("\x01\0\0\0", 4)},
        {"widths summing to 15", 12, std::string("\x08\x07\0\0", 4)},
        {"widths summing to 17", 12, std::string("\x08\x09\0\0", 4)},
        {"widths summing to 272", 12, std::string("\xFF\x11\0\0", 4)},
    };
    for (const Case& c : cases) {
        std::string bytes = four_entry_file_bytes();
        bytes.replace(c.offset, c.replacement.size(), c.replacement);
        KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};
        EXPECT_EQ(image.IsValid(static_cast<unsigned>(bytes.size())), 0u) << c.what;
        UTKVResFile file;
        EXPECT_EQ(open_image(file, bytes), 0u) << c.what;
        EXPECT_EQ(file.open_flag, 0u) << c.what;
        EXPECT_EQ(file.map_base, nullptr) << c.what;
    }
}

// The root table offset is 20, so the length given to IsValid must be greater than 20. 19 and 20
// are refused and 21 passes; a null bytes pointer is refused at any length.
TEST(KVResFileRead, HeaderCheckRejectsRootAtTheEndAndShortFiles) {
    std::string bytes = four_entry_file_bytes();
    KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};
    EXPECT_EQ(image.IsValid(static_cast<unsigned>(bytes.size())), 1u);
    EXPECT_EQ(image.IsValid(19), 0u);
    EXPECT_EQ(image.IsValid(20), 0u);  // root offset 20 equals the length
    EXPECT_EQ(image.IsValid(21), 1u);
    KVResFileImage none{nullptr};
    EXPECT_EQ(none.IsValid(100), 0u);
}

TEST(KVResFileRead, NullImageIsRefused) {
    UTKVResFile file;
    // The cast picks the image overload of Open for the null pointer.
    EXPECT_EQ(file.Open(static_cast<const KVResFileImage*>(nullptr), 100), 0u);
    EXPECT_EQ(file.open_flag, 0u);
}

// The header only checks the root offset, so these files still open. Each bad table or record
// offset inside must then make the lookup of 7 answer absent rather than read past the end.
TEST(KVResFileRead, TablesAndRecordsOutsideTheFileAnswerAbsent) {
    // Root entry 0 (ids 0x00xx) points at the table of id 7, whose entry 7 points at its record.
    const std::string good = four_entry_file_bytes();
    const size_t root_entry_0 = 20;
    // With 8-bit widths, a table has 256 four-byte entries (1024 bytes), and the test takes the
    // table holding 7 to start right after the root at 20.
    const uint32_t second_table = 20 + 1024;
    const size_t entry_of_7 = second_table + 4 * 7;

    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const uint32_t length = static_cast<uint32_t>(good.size());
    // The cases are: a table at the end; a table placed so that entry 7 starts 3 bytes before the
    // end (a 4-byte entry does not fit); an offset near 2^32, where adding the entry offset would
    // wrap; a record at the end; a record whose length field is cut; and a record whose text runs
    // past the end.
    const Case cases[] = {
        {"table past the end", root_entry_0, length},
        {"table whose entry is the last 3 bytes", root_entry_0, length - 3 - 4 * 7},
        {"table at an offset near 2^32", root_entry_0, 0xFFFFFFF0u},
        {"record past the end", entry_of_7, length},
        {"record length cut by the end", entry_of_7, length - 1},
        {"record text longer than the bytes left", entry_of_7, length - 4},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        put_le32_at(bytes, c.offset, c.value);
        UTKVResFile file;
        ASSERT_EQ(open_image(file, bytes), 1u) << c.what;
        EXPECT_EQ(text_of(file, 7), "<absent>") << c.what;
    }
}

// A single 16-bit level makes the root 65536 entries long. Moving it to 8 bytes before the end
// leaves only entries 0 and 1 inside the file, so ids 2 and 0xFFFF must answer absent.
TEST(KVResFileRead, RootTableCutByTheEndAnswersAbsentForEntriesOutside) {
    ResFixture writer({16, 0, 0, 0});
    writer.add(0, "first");
    std::string bytes = writer.bytes();
    // Only the three low bytes of the root offset at 16 are rewritten; the high byte is already 0
    // from the offset 20.
    bytes[16] = static_cast<char>(bytes.size() - 8);  // root near the end:
    bytes[17] = static_cast<char>((bytes.size() - 8) >> 8);
    bytes[18] = static_cast<char>((bytes.size() - 8) >> 16);
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    EXPECT_EQ(text_of(file, 2), "<absent>");
    EXPECT_EQ(text_of(file, 0xFFFF), "<absent>");
}

TEST(KVResFileRead, CharsetRecordNamesTheTextsCharacterSet) {
    struct Case {
        const char* record;
        const char* charset;  // a label of the expected row, or NULL
    };
    const Case cases[] = {
        {"12345678cp936;language=zh", "GBK"},
        {"12345678UTF-8;language=en", "UTF-8"},
        {"12345678UTF-8", nullptr},        // no ";language="
        {"1234567;language=xx", nullptr},  // cut before the ninth character
        {"12345678no-such-set;language=en", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        ResFixture writer;
        writer.add(8643, c.record);
        std::string bytes = writer.bytes();
        UTKVResFile file;
        ASSERT_EQ(open_image(file, bytes), 1u) << c.record;
        // The expectation is the locale's own row for the label, found with the same mask Open
        // uses, or null.
        const CharsetInfo* expected = c.charset ? UTLocale::GetCharsetInfoFromLabel(c.charset, 0xFFFFFFFF) : nullptr;
        EXPECT_EQ(file.charset, expected) << c.record;
    }
}

// Without record 8643 the charset stays null, and without id 5000 the version is 0.
TEST(KVResFileRead, FileWithoutCharsetRecordOpensWithNullCharsetAndVersionZero) {
    ResFixture writer;
    writer.add(1, "one");
    std::string bytes = writer.bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    EXPECT_EQ(file.charset, nullptr);
    EXPECT_EQ(file.GetVersion(), 0ul);
}

TEST(KVResFileRead, ClosedObjectAnswersZeroAndLeavesTheBuffer) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    EXPECT_EQ(text_of(file, 7), "<absent>");
    ASSERT_EQ(open_image(file, bytes), 1u);
    file.Close();
    EXPECT_EQ(file.open_flag, 0u);
    EXPECT_EQ(text_of(file, 7), "<absent>");
}

// GetStringUTF16 never finds a text. Its size counts bytes: with 1 byte no whole unit fits and
// nothing is written, while with 4 bytes only a zero unit is stored at [0].
TEST(KVResFileRead, Utf16TextsAreNeverThereAndOnlyAWholeUnitIsStored) {
    std::string bytes = four_entry_file_bytes();
    UTKVResFile file;
    ASSERT_EQ(open_image(file, bytes), 1u);
    EXPECT_EQ(file.UTF16Supported(), 0u);
    EXPECT_EQ(file.GetDLLHandle(), nullptr);
    unsigned short units[2] = {0x5555, 0x5555};
    EXPECT_EQ(file.GetStringUTF16(7, units, 1), 0u);
    EXPECT_EQ(units[0], 0x5555);
    EXPECT_EQ(file.GetStringUTF16(7, units, sizeof units), 0u);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(units[1], 0x5555);
}

}  // namespace
