// The bytes of the INI file's rollback journal, in the two layouts a journal
// may have, each named by its signature. A KVJOURN3 journal, the layout
// encode_journal_header writes, is a header, a checksum of each piece of the
// new text, the file's old bytes from the first one the rewrite changes, and
// a checksum of all that:
//   0  8  the signature "KVJOURN3"
//   8  8  the file's device number       (little-endian, as every number here)
//  16  8  the file's inode number
//  24  8  the file's old length
//  32  8  the offset the saved bytes start at (they run to the old length)
//  40  8  the file's new length
//  48  8  the file's birth time, seconds,
//  56  4  and nanoseconds (CFG_JOURNAL_NO_BIRTH_TIME: the file system keeps none)
//  60  4  the CRC-32C of the file's bytes before the offset
//  64  .  the CRC-32C of each piece of the new bytes from the offset to the new
//         length; the pieces are the file's blocks of CFG_JOURNAL_PIECE_SIZE
//         bytes, the first cut at the offset and the last at the new length
//   .  .  the saved bytes
//   .  4  the CRC-32C of everything before it
// A KVJOURN2 journal, which only programs of an earlier version write (one
// stopped before an upgrade may have left it), is a 40-byte header (signature
// "KVJOURN2", device, inode, old length and offset, as above), the saved
// bytes and the 64-bit FNV-1a of both.
// A journal is complete when its size is exactly its layout's for the lengths
// its header holds and the checksum matches. A journal is made invalid in
// place by writing CFG_JOURNAL_NO_LENGTH as its old length (the same place in
// both layouts): no header holds it, so the journal then reads as cut short.
#pragma once

#include <cstdint>

#include "core/posix/posixfs.h"

constexpr unsigned CFG_JOURNAL_KVJOURN3_HEADER_SIZE = 64;
constexpr unsigned CFG_JOURNAL_KVJOURN2_HEADER_SIZE = 40;
// The most bytes the header of either layout takes.
constexpr unsigned CFG_JOURNAL_LARGEST_HEADER_SIZE = CFG_JOURNAL_KVJOURN3_HEADER_SIZE;
constexpr unsigned CFG_JOURNAL_OLD_LENGTH_AT = 24;
constexpr int64_t CFG_JOURNAL_NO_LENGTH = -1;
constexpr int64_t CFG_JOURNAL_PIECE_SIZE = 512;
constexpr uint32_t CFG_JOURNAL_NO_BIRTH_TIME = UINT32_MAX;
// The largest length or offset a header may hold (2^60 - 1): no size
// computed from a header's numbers overflows.
constexpr int64_t CFG_JOURNAL_LARGEST_LENGTH = INT64_MAX / 8;

// The layouts, named by their signatures.
enum class e_cfg_journal_layout { KVJOURN3, KVJOURN2 };

// What a journal's header says.
struct a_cfg_journal_header {
    e_cfg_journal_layout layout;
    uint64_t device;
    uint64_t inode;
    int64_t old_length;
    int64_t offset;  // 0 <= offset <= old_length, and, in KVJOURN3, offset <= new_length
    // The rest is recorded by the KVJOURN3 layout only.
    int64_t new_length;
    bool birth_known;
    a_posix_birth_time birth;
    uint32_t prefix_checksum;  // of the file's bytes before offset

    // The pieces of the new bytes from offset on, and where piece k starts and ends.
    int64_t piece_count() const;
    int64_t piece_start(int64_t k) const;
    int64_t piece_end(int64_t k) const;
    // Where the piece checksums and the saved bytes start, the size of the
    // final checksum and of the whole journal this header starts.
    int64_t header_size() const;
    int64_t saved_at() const;
    int64_t checksum_size() const;
    int64_t journal_size() const;
};

// Writes header, which is of the KVJOURN3 layout, into out, signature first.
void encode_journal_header(const a_cfg_journal_header& header, unsigned char out[CFG_JOURNAL_KVJOURN3_HEADER_SIZE]);

// Reads the header of either layout in the count bytes at bytes. False when
// no signature is there, count is short of the layout's header, a length or
// the offset is negative or larger than CFG_JOURNAL_LARGEST_LENGTH, or the
// offset is past the old length (or, in KVJOURN3, past the new length).
bool decode_journal_header(const unsigned char* bytes, unsigned count, a_cfg_journal_header* header);

// True when the first count bytes of a file (all of them when it is shorter
// than a signature) match the signature of either layout: the file is a
// journal, maybe cut short while it was written.
bool starts_like_journal(const unsigned char* bytes, unsigned count);

// The 64-bit FNV-1a hash of a byte run, taken piece by piece: the hash in the
// journal name of a file with a long name, and the KVJOURN2 layout's checksum.
class c_cfg_journal_checksum {
public:
    void add(const void* bytes, unsigned count);
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};
