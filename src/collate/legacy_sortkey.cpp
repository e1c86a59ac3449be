// LegacyCollation: hashes, sort keys and sort-key bounds. A sort key encodes
// each lead byte by its weight and each trail byte by its value, every value v
// as the byte v + 1 (254 and 255 as 0xFF v), so a key holds no 0x00 before its
// terminator and memcmp of two keys orders their texts as trancmp does.
#include "collate/legacy_collation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/buffer_sizes.h"

namespace {

// The length to read when a sort key takes the whole rest of a stream.
constexpr unsigned WHOLE_STREAM = 0xFFFFFFFFu;

// Values from this one up take two key bytes.
constexpr unsigned TWO_BYTE_VALUE = 254;

// The key being written: bytes past key_size are dropped.
class KeyWriter {
public:
    // The writer never puts more than key_size bytes into key.
    KeyWriter(unsigned char* key, unsigned key_size) : key_(key), key_size_(key_size) {}

    // Bytes beyond key_size are dropped silently, so callers go on consuming input while the key
    // stays truncated.
    void put(unsigned byte) {
        if (length_ < key_size_) {
            key_[length_++] = static_cast<unsigned char>(byte);
        }
    }

    // Avoids 0x00 while keeping byte order: 0 becomes 0x01, 253 becomes 0xFE, 254 becomes 0xFF
    // 0xFE and 255 becomes 0xFF 0xFF. So 253 < 254 < 255 still holds bytewise.
    void put_value(unsigned value) {
        if (value < TWO_BYTE_VALUE) {
            put(value + 1);
        } else {
            put(0xFF);
            put(value);
        }
    }

    // Adds the terminator when room remains; returns the key length.
    unsigned finish() {
        // A key that exactly fills key_size gets no terminator, and the length returned is then
        // key_size.
        if (length_ < key_size_) {
            key_[length_++] = 0;
        }
        return length_;
    }

private:
    unsigned char* key_;
    unsigned key_size_;
    unsigned length_ = 0;
};

// Skips the call for a zero count, since memcpy requires valid pointers even when it copies
// nothing.
void copy_key_bytes(unsigned char* out, const unsigned char* key, unsigned count) {
    if (count > 0) {
        std::memcpy(out, key, count);
    }
}

}  // namespace

// Reads the weights of the first width bytes as base-256 digits, padding a short text with zero
// digits on the right so its digits stay in the high positions. The extra argument is ignored.
// With byte-order case-sensitive weights, "ab" at width 3 gives (97 * 256 + 98) * 256 = 6382080.
double LegacyCollation::hist_hash(const unsigned char* text, unsigned len, uint32_t, unsigned width) const {
    const unsigned taken = std::min(len, width);
    // An empty text or a zero width hashes to 0.
    if (taken == 0) {
        return 0.0;
    }
    double value = 0.0;
    for (unsigned i = 0; i < taken; ++i) {
        value = value * 256.0 + weights[text[i]];
    }
    for (unsigned i = taken; i < width; ++i) {
        value *= 256.0;
    }
    return value;
}

// Writes width bytes plus a terminator at out[width], so out must hold width + 1 bytes. Digits are
// taken from the lowest, filling out from its end.
void LegacyCollation::hist_unhash(double value, unsigned char* out, unsigned, unsigned, unsigned width) const {
    if (width == 0) {
        return;
    }
    // A value that is not a number stands for no weights at all.
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    out[width] = 0;
    for (unsigned i = width; i-- > 0;) {
        // The remainder is truncated and masked to one byte to give the weight of this position.
        const double remainder = std::trunc(std::fmod(value, 256.0));
        const unsigned weight = static_cast<unsigned>(static_cast<int>(remainder) & 0xFF);
        unsigned char byte = 0;
        // Weight 0 becomes byte 0. Any other weight becomes the first byte that has it, trying 1
        // to 255 and then 0, or '?' when none does. With case-insensitive byte-order weights, 97
        // maps back to 'A' (65) before 'a', so 6382080 at width 3 yields 'A', 'B', 0 and the
        // terminator.
        if (weight != 0) {
            byte = '?';
            for (unsigned candidate = 1; candidate <= 256; ++candidate) {
                const unsigned char c = static_cast<unsigned char>(candidate & 0xFF);  // 1..255, then 0
                if (weights[c] == weight) {
                    byte = c;
                    break;
                }
            }
        }
        out[i] = byte;
        // Floor division drops the digit just read.
        value = std::floor(value / 256.0);
    }
}

// Multiplies by 33 and adds each byte's weight, wrapping modulo 2^32. Texts equal byte for byte in
// weight hash alike, such as "A" and "a" under case-insensitive weights.
uint32_t LegacyCollation::id_hash(const unsigned char* text, unsigned len) const {
    uint32_t hash = 5381;
    for (unsigned i = 0; i < len; ++i) {
        hash = (hash << 5) + hash + weights[text[i]];
    }
    return hash;
}

// Reads the window between in.cursor and in.end directly, refilling when it empties, until len
// bytes are taken or the stream is at eof. Every byte taken is consumed even after the key is
// full. trail_bytes_left carries over refills, so trail bytes of a character split between windows
// are still encoded by value.
unsigned LegacyCollation::sortkey_prefix(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                         unsigned len) const {
    KeyWriter writer(key, key_size);
    unsigned left = len;
    unsigned trail_bytes_left = 0;  // of a character cut by the end of the previous window
    while (left > 0) {
        // An empty window at eof ends the key; otherwise refill and check the window again.
        if (in.cursor == in.end) {
            if (in.eof) {
                break;
            }
            in.refill();
            continue;
        }
        // Never takes past len, so bytes after the limit remain at in.cursor for the caller.
        const unsigned taken = std::min(left, static_cast<unsigned>(in.end - in.cursor));
        for (unsigned i = 0; i < taken; ++i) {
            const unsigned char byte = in.cursor[i];
            if (trail_bytes_left > 0) {
                --trail_bytes_left;
                writer.put_value(byte);
            } else {
                trail_bytes_left = trail_count(byte);
                writer.put_value(weights[byte]);
            }
        }
        in.cursor += taken;
        left -= taken;
    }
    return writer.finish();
}

unsigned LegacyCollation::sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text,
                                         unsigned len) const {
    // The buffer stream over text and the len bound stop at the same point.
    UTBufIStream in(text, len);
    return sortkey_prefix(key, key_size, in, len);
}

unsigned LegacyCollation::sortkey_prefix(unsigned char* key, unsigned key_size, UTIStream& in) const {
    // A buffered stream is read in place; any other is wrapped in a stack buffer of
    // COLLATION_STREAM_CHUNK_SIZE bytes.
    if (in.buffered) {
        return sortkey_prefix(key, key_size, static_cast<UTBufferedIStream&>(in), WHOLE_STREAM);
    }
    unsigned char buffer[COLLATION_STREAM_CHUNK_SIZE];
    UTIStreamBuffer buffered(in, buffer, sizeof buffer);
    // With WHOLE_STREAM as the limit, the stream's end is what stops the key.
    return sortkey_prefix(key, key_size, buffered, WHOLE_STREAM);
}

unsigned LegacyCollation::brenik_key(unsigned char* key, unsigned key_size, UTIStream& in, uint64_t len) const {
    KeyWriter writer(key, key_size);
    unsigned char chunk[COLLATION_STREAM_CHUNK_SIZE];
    unsigned trail_bytes_left = 0;
    for (uint64_t left = len; left > 0;) {
        // Asks for no more than the bytes still allowed, so a bounded call leaves later bytes in
        // the stream.
        const unsigned got = stream_read(in, chunk, static_cast<unsigned>(std::min<uint64_t>(sizeof chunk, left)));
        if (got == 0) {
            break;
        }
        left -= got;
        for (unsigned i = 0; i < got; ++i) {
            const unsigned char byte = chunk[i];
            if (trail_bytes_left > 0) {
                --trail_bytes_left;
                writer.put(byte);
                continue;
            }
            trail_bytes_left = trail_count(byte);
            const unsigned weight = weights[byte];
            // Weight 253 becomes 0xFE, 254 becomes 0xFF 0x00 and 255 becomes 0xFF 0x01, where
            // sortkey_prefix writes 0xFF 0xFE and 0xFF 0xFF for the last two.
            if (weight < TWO_BYTE_VALUE) {
                writer.put(weight + 1);
            } else {
                writer.put(0xFF);
                writer.put((weight + 2) & 0xFF);
            }
        }
    }
    return writer.finish();
}

unsigned LegacyCollation::sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTIStream& in) const {
    // UINT64_MAX leaves the stream's end as the only limit.
    return brenik_key(key, key_size, in, UINT64_MAX);
}

unsigned LegacyCollation::sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                                unsigned len) const {
    // Here len bounds the bytes read from the buffered stream.
    return brenik_key(key, key_size, in, len);
}

unsigned LegacyCollation::sortkey_bound(a_sortkey_bound_type type, unsigned char* out, unsigned out_size,
                                        const unsigned char* key, unsigned key_len) const {
    // A trailing terminator is stripped so the bound can follow the key's real bytes.
    if (key_len > 0 && key[key_len - 1] == 0) {
        --key_len;
    }
    if (out_size == 0) {
        return 0;
    }
    // The upper bound is the key, cut to leave room, then 0xFF 0xFF, then a terminator when room
    // remains. Key 62 63 00 with out_size 8 writes 62 63 FF FF 00 and returns 5. With out_size 4,
    // copied is 2 and 62 63 FF FF is written unterminated, returning 4.
    if (type == SORTKEY_BOUND_UPPER) {
        // With one byte of room the bound is the single byte 0xFF, unterminated.
        if (out_size == 1) {
            out[0] = 0xFF;
            return 1;
        }
        const unsigned copied = std::min(out_size - 2, key_len);
        copy_key_bytes(out, key, copied);
        out[copied] = 0xFF;
        out[copied + 1] = 0xFF;
        if (copied + 2 < out_size) {
            out[copied + 2] = 0;
            return copied + 3;
        }
        return copied + 2;
    }
    // The lower bound is the key cut to out_size - 1 bytes and always terminated. Key 62 63 00
    // with out_size 2 gives 62 00 and returns 2.
    const unsigned copied = std::min(key_len, out_size - 1);
    copy_key_bytes(out, key, copied);
    out[copied] = 0;
    return copied + 1;
}
