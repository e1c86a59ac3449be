// Opening, closing and reading a mapped (or caller-held) message resource file.
#include "messages/kvresfile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/mman.h>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "platform/endian.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr unsigned char RES_MAGIC[4] = {'R', 'E', 'S', 'O'};
// Read with load_le32, this word matches only in a file whose byte order agrees with the reader's.
constexpr uint32_t RES_BYTE_ORDER_WORD = 0x12345678u;
constexpr unsigned RES_BYTE_ORDER_OFFSET = 4;
constexpr unsigned RES_RESERVED_OFFSET = 8;
// Holds four bytes, one bit width for each level of the id tree.
constexpr unsigned RES_WIDTHS_OFFSET = 12;
constexpr unsigned RES_ROOT_OFFSET = 16;
// The widths must sum to this, so every bit of a 16-bit id selects an entry at some level.
constexpr unsigned RES_ID_BITS = 16;
constexpr unsigned RES_LEVELS = 4;
constexpr unsigned RES_ENTRY_SIZE = 4;
// Each string record begins with a 16-bit little-endian length, followed by that many bytes.
constexpr unsigned RES_RECORD_LENGTH_SIZE = 2;

// In the charset record, the label starts after these leading bytes and runs up to
// CHARSET_RECORD_END.
constexpr unsigned CHARSET_RECORD_SKIPPED = 8;
constexpr const char CHARSET_RECORD_END[] = ";language=";
constexpr uint32_t ANY_LABEL_KIND = 0xFFFFFFFFu;

// The mode has no effect on an open without O_CREAT.
constexpr int RES_FILE_OPEN_MODE = 0777;

// The header check over (bytes, length).
bool header_is_valid(const unsigned char* bytes, unsigned length) {
    // Input shorter than the header is rejected before any header field is read.
    if (bytes == nullptr || length < RES_HEADER_SIZE) return false;
    if (std::memcmp(bytes, RES_MAGIC, sizeof RES_MAGIC) != 0) return false;
    if (load_le32(bytes + RES_BYTE_ORDER_OFFSET) != RES_BYTE_ORDER_WORD) return false;
    if (load_le32(bytes + RES_RESERVED_OFFSET) != 0) return false;
    // The root must lie inside the data; entries reached from it are bounds-checked later in
    // GetString.
    if (load_le32(bytes + RES_ROOT_OFFSET) >= length) return false;
    unsigned width_sum = 0;
    for (unsigned i = 0; i < RES_LEVELS; ++i)
        width_sum += bytes[RES_WIDTHS_OFFSET + i];
    // Zero widths are allowed here (for example 8, 8, 0, 0); attach_mapped_bytes stops at the
    // first zero.
    return width_sum == RES_ID_BITS;
}

// True when count bytes from offset lie inside a file of length bytes.
bool inside(uint64_t offset, uint64_t count, unsigned length) { return offset + count <= length; }

}  // namespace

// The size comes from the caller; the image does not record its own length.
unsigned KVResFileImage::IsValid(unsigned size) const { return header_is_valid(bytes, size) ? 1 : 0; }

UTKVResFile::UTKVResFile() { initialize(); }

UTKVResFile::~UTKVResFile() { Close(); }

// Close calls this as well, so a reopen always starts with no levels, no root and no charset.
void UTKVResFile::initialize() {
    open_flag = 0;
    descriptor = -1;
    map_base = nullptr;
    map_length = 0;
    level_count = 0;
    std::fill(std::begin(widths), std::end(widths), 0);
    std::fill(std::begin(shifts), std::end(shifts), 0);
    std::fill(std::begin(masks), std::end(masks), 0);
    root = nullptr;
    charset = nullptr;
    mapped_ = false;
}

unsigned UTKVResFile::Open(const char* path) {
    // Any file already held is released first, so one object holds at most one file.
    Close();
    descriptor = _posix_open(path, O_RDONLY, RES_FILE_OPEN_MODE);
    if (descriptor < 0) return 0;
    int32_t length = _posix_filelength(descriptor);
    if (length < 0) return 0;
    void* mapping = unix_mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, descriptor, 0);
    // The descriptor is closed right after mapping; only the mapping is read from then on.
    _posix_close(descriptor);
    descriptor = -1;
    if (mapping == nullptr) return 0;
    map_base = static_cast<const unsigned char*>(mapping);
    map_length = static_cast<unsigned>(length);
    // Marks the bytes for Close to unmap; a caller-held image never sets it.
    mapped_ = true;
    return attach_mapped_bytes();
}

unsigned UTKVResFile::Open(const KVResFileImage* image, unsigned size) {
    Close();
    if (image == nullptr) return 0;
    // The bytes are borrowed rather than copied, so the caller must keep them alive while the file
    // is open.
    map_base = image->bytes;
    map_length = size;
    return attach_mapped_bytes();
}

unsigned UTKVResFile::attach_mapped_bytes() {
    if (!header_is_valid(map_base, map_length)) {
        Close();
        return 0;
    }
    root = map_base + load_le32(map_base + RES_ROOT_OFFSET);
    unsigned bits_taken = 0;
    level_count = 0;
    // Stops at the first zero width; for widths 6, 5, 5, 0 the shifts are 10, 5, 0, the masks
    // 0x3F, 0x1F, 0x1F, and level_count is 3.
    for (unsigned i = 0; i < RES_LEVELS && map_base[RES_WIDTHS_OFFSET + i] != 0; ++i) {
        uint8_t width = map_base[RES_WIDTHS_OFFSET + i];
        bits_taken += width;
        widths[i] = width;
        shifts[i] = static_cast<uint8_t>(RES_ID_BITS - bits_taken);
        masks[i] = static_cast<uint16_t>((1u << width) - 1);
        level_count = i + 1;
    }
    // Set before reading the charset record, because GetString returns 0 while open_flag is 0.
    open_flag = 1;
    read_charset_record();
    return 1;
}

void UTKVResFile::read_charset_record() {
    char record[RESOURCE_CHARSET_RECORD_SIZE];
    // A failed read leaves the record empty, strstr finds no marker, and charset stays NULL.
    if (GetString(RESOURCE_CHARSET_ID, record, sizeof record) == 0) record[0] = '\0';
    charset = nullptr;
    char* end = std::strstr(record, CHARSET_RECORD_END);
    // The marker must come after the skipped bytes; a record that is shorter there leaves charset
    // NULL.
    if (end == nullptr || end - record < static_cast<long>(CHARSET_RECORD_SKIPPED)) return;
    *end = '\0';
    charset = UTLocale::GetCharsetInfoFromLabel(record + CHARSET_RECORD_SKIPPED, ANY_LABEL_KIND);
}

void UTKVResFile::Close() {
    // Only a mapping made by Open is unmapped; borrowed image bytes are left alone.
    if (mapped_) unix_munmap(const_cast<unsigned char*>(map_base), map_length);
    if (descriptor != -1) _posix_close(descriptor);
    initialize();
}

void* UTKVResFile::GetDLLHandle() const { return nullptr; }

unsigned UTKVResFile::UTF16Supported() { return 0; }

unsigned UTKVResFile::GetString(unsigned long id, char* buffer, unsigned size) {
    if (size == 0 || !open_flag) return 0;
    // Only the low 16 bits are used: 0x10005 reads the same record as 0x0005.
    const uint16_t key = static_cast<uint16_t>(id);
    uint64_t offset = static_cast<uint64_t>(root - map_base);
    for (unsigned i = 0; i < level_count; ++i) {
        // Each level picks a 4-byte entry indexed by (key >> shift) & mask; with widths 8, 8 and
        // key 0x1234, level 0 takes entry 0x12 and level 1 takes entry 0x34.
        uint64_t entry_offset = offset + RES_ENTRY_SIZE * ((key >> shifts[i]) & masks[i]);
        if (!inside(entry_offset, RES_ENTRY_SIZE, map_length)) return 0;
        offset = load_le32(map_base + entry_offset);
        // A zero offset marks an absent branch or string, and the result is 0, the same as for an
        // empty string.
        if (offset == 0) return 0;
    }
    if (!inside(offset, RES_RECORD_LENGTH_SIZE, map_length)) return 0;
    unsigned length = load_le16(map_base + offset);
    // The whole record must lie inside the data before any byte of it is copied.
    if (!inside(offset + RES_RECORD_LENGTH_SIZE, length, map_length)) return 0;
    // The copy is cut to size - 1 to leave room for the NUL, and the return is the count copied,
    // not the record's full length.
    unsigned copied = std::min(length, size - 1);
    std::memcpy(buffer, map_base + offset + RES_RECORD_LENGTH_SIZE, copied);
    buffer[copied] = '\0';
    return copied;
}

unsigned UTKVResFile::GetStringUTF16(unsigned long, unsigned short* buffer, unsigned size) {
    // size counts bytes here, so the first unit is cleared only when at least one fits; nothing is
    // ever read.
    if (size >= sizeof *buffer) buffer[0] = 0;
    return 0;
}

unsigned UTKVResFile::get_resource_file_base_name(char* buffer, unsigned size, const char* code, unsigned variant) {
    // Forwards to the static GetResourceFileBaseName unchanged.
    return GetResourceFileBaseName(buffer, size, code, variant);
}
