// The rollback journal's header and checksum (layout in ini_journal_format.h).
#include "config/ini_journal_format.h"

#include <cstring>

#include "platform/endian.h"

namespace {

constexpr unsigned char JOURNAL_SIGNATURE[CFG_JOURNAL_SIGNATURE_SIZE] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', '2'};

}  // namespace

// The fields fill bytes 8 to 39 after the signature, exactly the 40 header bytes; invalidate later
// rewrites only the old length at 24, in place.
void encode_journal_header(const a_cfg_journal_header& header, unsigned char out[CFG_JOURNAL_HEADER_SIZE]) {
    std::memcpy(out, JOURNAL_SIGNATURE, CFG_JOURNAL_SIGNATURE_SIZE);
    store_le64(out + 8, header.device);
    store_le64(out + 16, header.inode);
    store_le64(out + CFG_JOURNAL_OLD_LENGTH_AT, static_cast<uint64_t>(header.old_length));
    store_le64(out + 32, static_cast<uint64_t>(header.offset));
}

// A bad signature returns before header is touched; a failed range check returns false with header
// already filled.
bool decode_journal_header(const unsigned char bytes[CFG_JOURNAL_HEADER_SIZE], a_cfg_journal_header* header) {
    if (std::memcmp(bytes, JOURNAL_SIGNATURE, CFG_JOURNAL_SIGNATURE_SIZE) != 0) return false;
    header->device = load_le64(bytes + 8);
    header->inode = load_le64(bytes + 16);
    header->old_length = static_cast<int64_t>(load_le64(bytes + CFG_JOURNAL_OLD_LENGTH_AT));
    header->offset = static_cast<int64_t>(load_le64(bytes + 32));
    // Bounded well below INT64_MAX, so that journal_size() cannot overflow.
    constexpr int64_t LARGEST_LENGTH = INT64_MAX / 2;
    // An invalidated journal has old_length -1 (CFG_JOURNAL_NO_LENGTH); with any offset of 0 or
    // more, offset <= old_length fails, so it never decodes.
    return header->offset >= 0 && header->offset <= header->old_length && header->old_length <= LARGEST_LENGTH;
}

// With count 3 only three bytes are compared, so a journal cut after its third byte still matches;
// count 0 always gives true.
bool starts_like_journal(const unsigned char* bytes, unsigned count) {
    return std::memcmp(bytes, JOURNAL_SIGNATURE, count < CFG_JOURNAL_SIGNATURE_SIZE ? count : CFG_JOURNAL_SIGNATURE_SIZE) == 0;
}

void c_cfg_journal_checksum::add(const void* bytes, unsigned count) {
    const auto* run = static_cast<const unsigned char*>(bytes);
    for (unsigned i = 0; i < count; ++i) {
        value_ ^= run[i];
        // The xor comes before the multiply, as FNV-1a needs, and unsigned wraparound keeps the
        // value modulo 2^64. The state carries across calls, so adding pieces one after another
        // gives the same value as adding the whole run at once.
        value_ *= 0x100000001b3ULL;
    }
}
