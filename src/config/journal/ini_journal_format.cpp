// The rollback journal's header, its pieces and the KVJOURN2 layout's checksum
// (layout in ini_journal_format.h).
#include "config/journal/ini_journal_format.h"

#include <algorithm>
#include <cstring>

#include "platform/endian.h"

namespace {

// Both signatures are this many bytes and differ only in their last byte.
constexpr unsigned SIGNATURE_SIZE = 8;
constexpr unsigned char KVJOURN3_SIGNATURE[SIGNATURE_SIZE] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', '3'};
constexpr unsigned char KVJOURN2_SIGNATURE[SIGNATURE_SIZE] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', '2'};

// Compares only the first min(count, SIGNATURE_SIZE) bytes, so a run shorter than a signature
// matches when it is a prefix of it, and a count of 0 always matches.
bool starts_with(const unsigned char* bytes, unsigned count, const unsigned char (&signature)[SIGNATURE_SIZE]) {
    return std::memcmp(bytes, signature, std::min(count, SIGNATURE_SIZE)) == 0;
}

}  // namespace

// A KVJOURN2 header has no pieces, and neither has an empty range of new bytes. Otherwise it
// counts the blocks from offset's block through the block of the last new byte: offset 700 and
// new_length 1500 give 1499/512 - 700/512 + 1 = 2 - 1 + 1 = 2 pieces.
int64_t a_cfg_journal_header::piece_count() const {
    if (layout == e_cfg_journal_layout::KVJOURN2 || new_length <= offset) return 0;
    return (new_length - 1) / CFG_JOURNAL_PIECE_SIZE - offset / CFG_JOURNAL_PIECE_SIZE + 1;
}

// Piece 0 starts at offset itself, and each later piece at its block's boundary: with offset 700,
// piece 0 starts at 700 and piece 1 at (1 + 1) * 512 = 1024.
int64_t a_cfg_journal_header::piece_start(int64_t k) const {
    return std::max(offset, (offset / CFG_JOURNAL_PIECE_SIZE + k) * CFG_JOURNAL_PIECE_SIZE);
}

// The last piece is cut at new_length: with offset 700 and new_length 1500, piece 1 ends at
// min(1500, (1 + 2) * 512) = 1500.
int64_t a_cfg_journal_header::piece_end(int64_t k) const {
    return std::min(new_length, (offset / CFG_JOURNAL_PIECE_SIZE + k + 1) * CFG_JOURNAL_PIECE_SIZE);
}

int64_t a_cfg_journal_header::header_size() const {
    return layout == e_cfg_journal_layout::KVJOURN3 ? CFG_JOURNAL_KVJOURN3_HEADER_SIZE
                                                    : CFG_JOURNAL_KVJOURN2_HEADER_SIZE;
}

// Each piece has a 4-byte CRC-32C after the header: two pieces in KVJOURN3 give 64 + 8 = 72.
int64_t a_cfg_journal_header::saved_at() const { return header_size() + 4 * piece_count(); }

int64_t a_cfg_journal_header::checksum_size() const { return layout == e_cfg_journal_layout::KVJOURN3 ? 4 : 8; }

// The saved bytes run from offset to the old length: old_length 2000, offset 700 and the two
// pieces above give 72 + 1300 + 4 = 1376 bytes.
int64_t a_cfg_journal_header::journal_size() const { return saved_at() + (old_length - offset) + checksum_size(); }

// Always writes the KVJOURN3 signature and layout, whatever header.layout holds; an unknown birth
// time is written as 0 seconds with CFG_JOURNAL_NO_BIRTH_TIME nanoseconds.
void encode_journal_header(const a_cfg_journal_header& header, unsigned char out[CFG_JOURNAL_KVJOURN3_HEADER_SIZE]) {
    std::memcpy(out, KVJOURN3_SIGNATURE, SIGNATURE_SIZE);
    store_le64(out + 8, header.device);
    store_le64(out + 16, header.inode);
    store_le64(out + CFG_JOURNAL_OLD_LENGTH_AT, static_cast<uint64_t>(header.old_length));
    store_le64(out + 32, static_cast<uint64_t>(header.offset));
    store_le64(out + 40, static_cast<uint64_t>(header.new_length));
    store_le64(out + 48, static_cast<uint64_t>(header.birth_known ? header.birth.seconds : 0));
    store_le32(out + 56, header.birth_known ? header.birth.nanoseconds : CFG_JOURNAL_NO_BIRTH_TIME);
    store_le32(out + 60, header.prefix_checksum);
}

bool decode_journal_header(const unsigned char* bytes, unsigned count, a_cfg_journal_header* header) {
    // KVJOURN3 is tried first, and a layout is taken only when count covers its whole header.
    if (count >= CFG_JOURNAL_KVJOURN3_HEADER_SIZE && starts_with(bytes, SIGNATURE_SIZE, KVJOURN3_SIGNATURE)) {
        header->layout = e_cfg_journal_layout::KVJOURN3;
        header->new_length = static_cast<int64_t>(load_le64(bytes + 40));
        header->birth = {static_cast<int64_t>(load_le64(bytes + 48)), load_le32(bytes + 56)};
        header->birth_known = header->birth.nanoseconds != CFG_JOURNAL_NO_BIRTH_TIME;
        header->prefix_checksum = load_le32(bytes + 60);
    } else if (count >= CFG_JOURNAL_KVJOURN2_HEADER_SIZE && starts_with(bytes, SIGNATURE_SIZE, KVJOURN2_SIGNATURE)) {
        header->layout = e_cfg_journal_layout::KVJOURN2;
        // Fields KVJOURN2 does not record are zeroed, so piece_count gives 0 and the birth-time
        // and prefix checks have nothing to compare.
        header->new_length = 0;
        header->birth_known = false;
        header->birth = {};
        header->prefix_checksum = 0;
    } else {
        return false;
    }
    // These fields sit at the same places in both layouts, so they are read once for either.
    header->device = load_le64(bytes + 8);
    header->inode = load_le64(bytes + 16);
    header->old_length = static_cast<int64_t>(load_le64(bytes + CFG_JOURNAL_OLD_LENGTH_AT));
    header->offset = static_cast<int64_t>(load_le64(bytes + 32));
    // Bounding both lengths by CFG_JOURNAL_LARGEST_LENGTH keeps journal_size and the piece
    // arithmetic from overflowing; the offset check against new_length applies to KVJOURN3 only.
    const int64_t longest = std::max(header->old_length, header->new_length);
    return header->offset >= 0 && header->offset <= header->old_length && header->new_length >= 0 &&
           longest <= CFG_JOURNAL_LARGEST_LENGTH &&
           (header->layout == e_cfg_journal_layout::KVJOURN2 || header->offset <= header->new_length);
}

bool starts_like_journal(const unsigned char* bytes, unsigned count) {
    return starts_with(bytes, count, KVJOURN3_SIGNATURE) || starts_with(bytes, count, KVJOURN2_SIGNATURE);
}

// Each byte is XORed into the hash and then multiplied by the 64-bit FNV prime, so splitting a run
// over several calls gives the same value as one call.
void c_cfg_journal_checksum::add(const void* bytes, unsigned count) {
    const auto* run = static_cast<const unsigned char*>(bytes);
    for (unsigned i = 0; i < count; ++i) {
        value_ ^= run[i];
        value_ *= 0x100000001b3ULL;
    }
}
