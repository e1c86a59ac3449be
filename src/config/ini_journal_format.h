// The bytes of the INI file's rollback journal. A journal is a header, the
// file's old bytes from the first one the rewrite changes, and a checksum:
//   0  8  the signature "KVJOURN2"
//   8  8  the file's device number       (little-endian, as every number here)
//  16  8  the file's inode number
//  24  8  the file's old length
//  32  8  the offset the saved bytes start at (they run to the old length)
//  40  .  the saved bytes
//   .  8  the 64-bit FNV-1a checksum of the header and the saved bytes
// A journal is complete when its size is exactly that of its header, bytes
// and checksum and the checksum matches. A journal is made invalid in place by
// writing CFG_JOURNAL_NO_LENGTH as its old length: no header holds it, so the
// journal then reads as cut short.
#pragma once

#include <cstdint>

constexpr unsigned CFG_JOURNAL_SIGNATURE_SIZE = 8;
constexpr unsigned CFG_JOURNAL_HEADER_SIZE = 40;
constexpr unsigned CFG_JOURNAL_CHECKSUM_SIZE = 8;
constexpr unsigned CFG_JOURNAL_OLD_LENGTH_AT = 24;
constexpr int64_t CFG_JOURNAL_NO_LENGTH = -1;

// What a journal's header says.
struct a_cfg_journal_header {
    uint64_t device;
    uint64_t inode;
    int64_t old_length;
    int64_t offset;  // 0 <= offset <= old_length

    // The size of the whole journal this header starts.
    int64_t journal_size() const {
        return CFG_JOURNAL_HEADER_SIZE + (old_length - offset) + CFG_JOURNAL_CHECKSUM_SIZE;
    }
};

// Writes header into out, signature first.
void encode_journal_header(const a_cfg_journal_header& header, unsigned char out[CFG_JOURNAL_HEADER_SIZE]);

// Reads the header in bytes. False when the signature is not there or the
// lengths do not fit together (negative, or the offset past the old length).
bool decode_journal_header(const unsigned char bytes[CFG_JOURNAL_HEADER_SIZE], a_cfg_journal_header* header);

// True when the first count bytes of a file (all of them when it is shorter
// than the signature) match the signature: the file is a journal, maybe cut
// short while it was written.
bool starts_like_journal(const unsigned char* bytes, unsigned count);

// The 64-bit FNV-1a checksum of a byte run, taken piece by piece.
class c_cfg_journal_checksum {
public:
    void add(const void* bytes, unsigned count);
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};
