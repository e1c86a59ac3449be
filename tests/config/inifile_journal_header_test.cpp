// The rollback journal as stored: a journal written by a writer of its own
// (tools/write_ini_journal_fixture.py) is read and applied, a header whose
// lengths cannot be a rewrite's is never applied, whatever its size and
// checksum say, and no header holds a length past 2^60 - 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "config/journal/ini_journal_format.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "ini_test_identity.h"
#include "journal_test_helpers.h"
#include "support/temp_dir.h"

namespace {

// Writes the count low bytes of value into bytes at at, little-endian.
void put_little_endian(std::string& bytes, size_t at, int count, uint64_t value) {
    for (int i = 0; i < count; ++i, value >>= 8)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value & 0xff);
}

// The lengths a crafted header records.
struct CraftedLengths {
    int64_t old_length;
    int64_t offset;
    int64_t new_length;
};

// A KVJOURN3 journal for the file at path, holding text, with
// no piece checksums (the offset is at or past the new length), the saved
// bytes text has from the offset to the old length, and a size and final
// checksum as such a header counts them. Where the saved bytes count less
// than nothing, the final checksum overlaps the header: the device number,
// which is never compared, is chosen so that the two agree.
std::string crafted_journal(const std::string& path, const std::string& text, const CraftedLengths& lengths) {
    std::string header(64, '\0');
    header.replace(0, 8, "KVJOURN3");
    put_little_endian(header, 16, 8, status_of(path).st_ino);
    put_little_endian(header, 24, 8, static_cast<uint64_t>(lengths.old_length));
    put_little_endian(header, 32, 8, static_cast<uint64_t>(lengths.offset));
    put_little_endian(header, 40, 8, static_cast<uint64_t>(lengths.new_length));
    put_little_endian(header, 56, 4, 0xffffffff);  // no birth time
    put_little_endian(header, 60, 4, crc32c_of(text.substr(0, static_cast<size_t>(lengths.offset))));
    const int64_t saved = lengths.old_length - lengths.offset;
    const std::string saved_bytes = saved > 0 ? text.substr(static_cast<size_t>(lengths.offset)) : "";
    const size_t checksum_at = static_cast<size_t>(64 + saved);
    for (uint64_t device = 0; device < 1u << 20; ++device) {
        put_little_endian(header, 8, 8, device);
        std::string journal = (header + saved_bytes).substr(0, checksum_at) + std::string(4, '\0');
        reseal(journal);
        if (journal.compare(0, 64, header, 0, std::min<size_t>(64, journal.size())) == 0) return journal;
    }
    ADD_FAILURE() << "no device number seals the header";
    return "";
}

class IniJournalHeader : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("app.ini");
    std::string journal_path = path + "-journal";
};

TEST_F(IniJournalHeader, AJournalWrittenByALayoutOfItsOwnWhoseNewTextIsWholePiecesIsApplied) {
    // The fixture: a rewrite that changed hunter2 and dropped the last
    // section, stopped before its journal was made invalid. Its new text is
    // exactly two 512-byte pieces.
    const std::string left = read_file(golden_file_path("stopped_rewrite.ini"));
    ASSERT_EQ(left.size(), 1024u);
    dir.write_file("app.ini", left);
    // The journal names inode 0 (bytes 16 to 23): this copy's goes in.
    std::string journal = read_file(golden_file_path("stopped_rewrite.ini-journal"));
    ASSERT_EQ(journal.size(), 1093u);
    put_little_endian(journal, 16, 8, status_of(path).st_ino);
    reseal(journal);
    dir.write_file("app.ini-journal", journal);

    IniFileProbe reader(path);
    ASSERT_EQ(reader.open_read_only(), 1u);
    EXPECT_EQ(password_seen(reader), "hunter2");
    EXPECT_EQ(take_names(reader.list_sections()), (std::vector<std::string>{"secret", "pad", "old"}));
    reader.close();
    IniFileProbe writer(path);
    ASSERT_EQ(writer.open(), 1u);
    writer.close();
    EXPECT_FALSE(path_exists(journal_path));
    const std::string old_text =
        "[secret]\npassword=hunter2\n\n[pad]\nk=" + std::string(987, 'x') + "\n\n[old]\nk=1\n\n";
    EXPECT_TRUE(read_file(path) == old_text) << "the file is not its old text";
}

TEST_F(IniJournalHeader, AnOffsetPastEitherLengthIsNeverAppliedWhateverTheSizeAndChecksumSay) {
    // The file holds the password text (27 bytes). Each journal is ours, of
    // this inode, of exactly the size its header counts, with a matching
    // checksum, and fits the file in every other way: the bytes before the
    // offset unchanged, the length one the header passes through.
    const struct {
        const char* what;
        CraftedLengths lengths;
    } cases[] = {
        // Saved bytes counting -1: applying it would cut the file short.
        {"an offset past the old length", {26, 27, 27}},
        // Applying it would write the file's own last bytes back.
        {"an offset past the new length", {27, 25, 20}},
    };
    const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const auto& [what, lengths] : cases) {
        SCOPED_TRACE(what);
        dir.write_file("app.ini", SECRET_TEXT);
        dir.write_file("app.ini-journal", crafted_journal(path, SECRET_TEXT, lengths));
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
        IniFileProbe reader(path);
        EXPECT_EQ(reader.open_read_only(), 1u);
        EXPECT_EQ(password_seen(reader), "hunter2");
        reader.close();
        IniFileProbe writer(path);
        EXPECT_EQ(writer.open(), 1u);
        writer.close();
        EXPECT_FALSE(path_exists(journal_path));
        EXPECT_EQ(read_file(path), SECRET_TEXT);
        // Not a byte written: the file was never taken for a torn form of that rewrite.
        EXPECT_EQ(status_of(path).st_mtim.tv_sec, 1000000000);
    }
}

TEST(IniJournalHeaderDecode, NoLengthOrOffsetPastTwoToTheSixtyMinusOneIsRead) {
    constexpr int64_t LARGEST = 1152921504606846975;  // 2^60 - 1
    const struct {
        const char* signature;
        int64_t old_length;
        int64_t offset;
        int64_t new_length;
        bool read;
    } cases[] = {
        {"KVJOURN3", LARGEST, 0, 0, true},
        {"KVJOURN3", LARGEST + 1, 0, 0, false},
        {"KVJOURN3", 0, 0, LARGEST, true},
        {"KVJOURN3", 0, 0, LARGEST + 1, false},
        {"KVJOURN3", LARGEST, LARGEST, LARGEST, true},
        {"KVJOURN3", -1, 0, 0, false},
        {"KVJOURN2", LARGEST, 0, 0, true},
        {"KVJOURN2", LARGEST + 1, 0, 0, false},
        {"KVJOURN2", LARGEST + 1, LARGEST + 1, 0, false},
    };
    for (const auto& [signature, old_length, offset, new_length, read] : cases) {
        SCOPED_TRACE(testing::Message() << signature << " old " << old_length << ", offset " << offset << ", new "
                                        << new_length);
        std::string bytes(64, '\0');
        bytes.replace(0, 8, signature);
        put_little_endian(bytes, 24, 8, static_cast<uint64_t>(old_length));
        put_little_endian(bytes, 32, 8, static_cast<uint64_t>(offset));
        put_little_endian(bytes, 40, 8, static_cast<uint64_t>(new_length));
        a_cfg_journal_header header{};
        EXPECT_EQ(decode_journal_header(reinterpret_cast<const unsigned char*>(bytes.data()), 64, &header), read);
    }
}

}  // namespace
