// Opening a resource file from a path: the mapping, the descriptor, what a new
// Open releases, and files that cannot be opened, measured or mapped.
#include "messages/kvresfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "runtime_locale/utlocale.h"
#include "support/res_fixture.h"
#include "support/temp_dir.h"

namespace {

// The file holds text 7 "seven" and the charset record 8643. The record's label starts at its
// ninth character, so "12345678" is skipped and "UTF-8" is read, with "language=en" after the ';'.
std::string two_entry_file_bytes() {
    ResFixture file;
    file.add(7, "seven");
    file.add(8643, "12345678UTF-8;language=en");
    return file.bytes();
}

// True when /proc/self/maps lists a mapping of path.
bool is_mapped(const std::string& path) { return read_file("/proc/self/maps").find(path) != std::string::npos; }

// F_GETFD gives -1 on a descriptor that is not open, so this also detects a descriptor closed
// behind the test's back.
bool descriptor_is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A file of 3 GiB without data: its length does not fit the 32-bit measure.
std::string oversized_file(const TempDir& dir) {
    // ftruncate sets a length of 3 << 30 = 3221225472 bytes without writing data; that is above
    // 2147483647, the largest signed 32-bit value.
    std::string path = dir.file("big.res");
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, 3LL << 30), 0);
    close(fd);
    return path;
}

// A successful path Open closes its descriptor once the file is mapped, storing -1. Reads then go
// through the mapping, which stays listed until Close.
TEST(KVResFileOpen, MapsTheFileAndHoldsNoDescriptor) {
    TempDir dir;
    std::string path = dir.write_file("qxlgen17.res", two_entry_file_bytes());
    UTKVResFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1u);
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_TRUE(is_mapped(path));
    char text[16];
    EXPECT_EQ(file.GetString(7, text, sizeof text), 5u);
    EXPECT_STREQ(text, "seven");
    // Pointer equality: the file's charset must be the very row the locale gives for "UTF-8" with
    // the mask 0xFFFFFFFF.
    EXPECT_EQ(file.charset, UTLocale::GetCharsetInfoFromLabel("UTF-8", 0xFFFFFFFF));
    file.Close();
    EXPECT_FALSE(is_mapped(path));
    // Close both unmaps the file and drops the charset row.
    EXPECT_EQ(file.charset, nullptr);
}

// A missing file, an empty file, a file whose first (magic) byte is changed, and a directory are
// all refused. None leaves the object open or a mapping behind.
TEST(KVResFileOpen, MissingEmptyAndSpoiltFilesAreRefused) {
    TempDir dir;
    std::string spoilt = two_entry_file_bytes();
    spoilt[0] = 'X';
    const std::string paths[] = {
        dir.file("missing.res"),
        dir.write_file("empty.res", ""),
        dir.write_file("spoilt.res", spoilt),
        dir.make_dir("folder.res"),
    };
    for (const std::string& path : paths) {
        UTKVResFile file;
        EXPECT_EQ(file.Open(path.c_str()), 0u) << path;
        EXPECT_EQ(file.open_flag, 0u) << path;
        EXPECT_EQ(file.map_base, nullptr) << path;
        EXPECT_FALSE(is_mapped(path)) << path;
    }
}

// A second Open first releases what the object holds. When that Open fails, the object stays
// closed, the old mapping is gone, and GetString answers 0 without writing.
TEST(KVResFileOpen, FailedOpenOnAnOpenObjectLeavesItClosed) {
    TempDir dir;
    std::string path = dir.write_file("good.res", two_entry_file_bytes());
    UTKVResFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1u);
    EXPECT_EQ(file.Open(dir.file("missing.res").c_str()), 0u);
    EXPECT_EQ(file.open_flag, 0u);
    EXPECT_FALSE(is_mapped(path));
    char text[16] = "untouched";
    EXPECT_EQ(file.GetString(7, text, sizeof text), 0u);
    EXPECT_STREQ(text, "untouched");
}

// On EOVERFLOW the failed Open keeps the descriptor in file.descriptor. The following Open from an
// image closes it, and Close closes it too, leaving -1.
TEST(KVResFileOpen, FileTooLongToMeasureKeepsItsDescriptorUntilTheNextOpenOrClose) {
    TempDir dir;
    std::string big = oversized_file(dir);
    std::string bytes = two_entry_file_bytes();
    KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};

    UTKVResFile file;
    EXPECT_EQ(file.Open(big.c_str()), 0u);
    EXPECT_EQ(errno, EOVERFLOW);
    int held = file.descriptor;
    ASSERT_GE(held, 0);
    EXPECT_EQ(file.Open(&image, static_cast<unsigned>(bytes.size())), 1u);
    EXPECT_FALSE(descriptor_is_open(held));

    EXPECT_EQ(file.Open(big.c_str()), 0u);
    held = file.descriptor;
    ASSERT_GE(held, 0);
    file.Close();
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_FALSE(descriptor_is_open(held));
}

// map_base then points straight at the caller's bytes, so those bytes must outlive the object.
TEST(KVResFileOpen, OpeningAnImageReleasesTheMappingOfAFile) {
    TempDir dir;
    std::string path = dir.write_file("mapped.res", two_entry_file_bytes());
    std::string bytes = two_entry_file_bytes();
    KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};
    UTKVResFile file;
    ASSERT_EQ(file.Open(path.c_str()), 1u);
    ASSERT_EQ(file.Open(&image, static_cast<unsigned>(bytes.size())), 1u);
    EXPECT_FALSE(is_mapped(path));
    EXPECT_EQ(file.map_base, image.bytes);
}

// Destroying an object opened on an image leaves the caller's bytes exactly as they were.
TEST(KVResFileOpen, ClosingAnImageLeavesTheCallersBytes) {
    std::string bytes = two_entry_file_bytes();
    const std::string copy = bytes;
    KVResFileImage image{reinterpret_cast<const unsigned char*>(bytes.data())};
    {
        UTKVResFile file;
        ASSERT_EQ(file.Open(&image, static_cast<unsigned>(bytes.size())), 1u);
    }
    EXPECT_EQ(bytes, copy);
}

}  // namespace
