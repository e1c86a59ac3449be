// Reading the conversion-table file. Layout, little-endian, offsets from the
// start of the file:
//   0        u32  offset of the matrix
//   4        u8   header length H, then H bytes of header text (no NUL)
//   5 + H    u32  number N of labels, then N records: u8 length L (1 to 255)
//                 and L bytes of label (no NUL)
//   matrix   N x N u32 entries; source index s, target index t at
//                 matrix + (s x N + t) x 4
//   anywhere 128-byte tables, the target byte of each source byte 0x80..0xFF
// A label's index is its position in the list; each label names a row by any
// of its labels.
#include "runtime_locale/cvf_file.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>

#include "core/posix/posixio.h"
#include "runtime_locale/utlocale.h"
#include "platform/endian.h"

namespace {

constexpr uint32_t ANY_LABEL_KIND = 0xFFFFFFFFu;
constexpr unsigned MATRIX_ENTRY_SIZE = 4;
constexpr unsigned MAX_FIELD_LENGTH = 255;  // header and label lengths are one byte

// Reads the file in order, byte by byte, through the descriptor layer; the
// descriptor is closed when the reader ends. Every read must deliver all the
// bytes asked for.
class CvfReader {
public:
    explicit CvfReader(const char* path) : fd_(_posix_open(path, O_RDONLY, 0)) {}
    ~CvfReader() {
        if (fd_ >= 0) _posix_close(fd_);
    }
    CvfReader(const CvfReader&) = delete;
    CvfReader& operator=(const CvfReader&) = delete;

    bool is_open() const { return fd_ >= 0; }

    bool read_bytes(void* out, unsigned count) {
        return count == 0 || _posix_read(fd_, out, count) == static_cast<int>(count);
    }

    bool read_u8(unsigned& value) {
        unsigned char byte = 0;
        if (!read_bytes(&byte, 1)) return false;
        value = byte;
        return true;
    }

    bool read_u32(uint32_t& value) {
        unsigned char bytes[4];
        if (!read_bytes(bytes, sizeof bytes)) return false;
        value = load_le32(bytes);
        return true;
    }

    bool seek(uint64_t offset) {
        return offset <= INT64_MAX && _posix_lseek(fd_, static_cast<int64_t>(offset), SEEK_SET) >= 0;
    }

private:
    int fd_;
};

// Reads one label record and resolves it to a row (NULL when no row has that
// label). False when the record is empty or cut.
bool read_label_row(CvfReader& reader, const CharsetInfo*& row) {
    unsigned length = 0;
    if (!reader.read_u8(length) || length == 0) return false;
    char label[MAX_FIELD_LENGTH + 1];
    if (!reader.read_bytes(label, length)) return false;
    label[length] = '\0';
    row = UTLocale::GetCharsetInfoFromLabel(label, ANY_LABEL_KIND);
    return true;
}

// The positions of the two rows in the label list.
struct PairIndices {
    std::optional<uint32_t> source;
    std::optional<uint32_t> target;
};

// Walks the label list until both rows are placed. False when a record
// fails or the list lacks either row.
bool find_pair_indices(CvfReader& reader, uint32_t label_count, const CharsetInfo* target, const CharsetInfo* source,
                       PairIndices& found) {
    for (uint32_t index = 0; index < label_count; ++index) {
        const CharsetInfo* row = nullptr;
        if (!read_label_row(reader, row)) return false;
        if (row == source) {
            found.source = index;
            if (found.target) return true;
        } else if (row == target) {
            found.target = index;
            if (found.source) return true;
        }
    }
    return false;
}

// The file offset of the matrix entry (s, t), or nothing when it lies beyond
// any offset a file can have.
std::optional<uint64_t> matrix_entry_offset(uint32_t matrix, uint32_t label_count, uint32_t s, uint32_t t) {
    uint64_t index = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(s), static_cast<uint64_t>(label_count), &index)) return {};
    index += t;
    if (index > (static_cast<uint64_t>(INT64_MAX) - matrix) / MATRIX_ENTRY_SIZE) return {};
    return matrix + index * MATRIX_ENTRY_SIZE;
}

bool header_has_version(CvfReader& reader) {
    unsigned length = 0;
    char header[MAX_FIELD_LENGTH];
    if (!reader.read_u8(length) || !reader.read_bytes(header, length)) return false;
    return std::string_view(header, length).find(CVF_VERSION_TEXT) != std::string_view::npos;
}

}  // namespace

unsigned cvf_read_upper128(const char* path, const CharsetInfo* target, const CharsetInfo* source,
                           unsigned char* out128) {
    if (path == nullptr || target == nullptr || source == nullptr || out128 == nullptr) return 0;
    CvfReader reader(path);
    if (!reader.is_open()) return 0;

    uint32_t matrix = 0;
    uint32_t label_count = 0;
    if (!reader.read_u32(matrix) || !header_has_version(reader) || !reader.read_u32(label_count)) return 0;

    PairIndices found;
    if (!find_pair_indices(reader, label_count, target, source, found)) return 0;

    const std::optional<uint64_t> entry_offset = matrix_entry_offset(matrix, label_count, *found.source, *found.target);
    uint32_t entry = 0;
    if (!entry_offset || !reader.seek(*entry_offset) || !reader.read_u32(entry)) return 0;
    if (entry < CVF_TABLE_FLAG) return 0;

    unsigned char table[UPPER_HALF_SIZE];
    if (!reader.seek(entry & CVF_TABLE_OFFSET_MASK) || !reader.read_bytes(table, sizeof table)) return 0;
    std::memcpy(out128, table, sizeof table);
    return 1;
}
