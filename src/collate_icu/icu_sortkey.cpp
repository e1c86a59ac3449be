// ICUCollation: sort keys and their bounds. A key is ICU's key of the visible
// bytes; a text longer than 1024 bytes adds 0x01 and an order-preserving
// encoding of the whole text; 0x00 ends the key. Keys are cut at the caller's
// size without error.
#include <algorithm>

#include "collate_icu/icu_collation.h"
#include "collate_icu/stream_read_full.h"
#include "core/buffer_sizes.h"
#include "core/utassert.h"
#include "runtime_locale/uticu.h"

namespace {

constexpr const char* ASSERTION_SOURCE = "utils/etc/icu_collation";
constexpr int SORTKEY_ASSERTION_LINE = 1057;

constexpr unsigned char TAIL_MARK = 0x01;
constexpr unsigned char KEY_END = 0x00;
constexpr unsigned char BOUND_TOP = 0xFF;
// Bytes from 0xFD up cannot be shifted up by 2 within a byte, so each is written as 0xFF followed
// by itself.
constexpr unsigned char FIRST_ESCAPED_BYTE = 0xFD;
constexpr unsigned char ESCAPE = 0xFF;

void check_key_status(UErrorCode status) {
    // Only errors, which are positive, raise the assertion; warnings pass.
    if (status > U_ZERO_ERROR) {
        UT_AssertStrFn("GetSortKeyPrefix failed", ASSERTION_SOURCE, SORTKEY_ASSERTION_LINE);
    }
}

// Appends the terminator when room remains; returns the key's length.
unsigned terminate_key(unsigned char* key, unsigned key_size, unsigned k) {
    // A full key gets no terminator, so its length is then key_size.
    if (k < key_size) {
        key[k++] = KEY_END;
    }
    return k;
}

// Appends 0x01 and the encoding of (text, len) when room remains; returns the key's length.
unsigned start_tail(unsigned char* key, unsigned key_size, unsigned k, const unsigned char* text, unsigned len) {
    if (k < key_size) {
        key[k++] = TAIL_MARK;
        // The tail encodes the whole text, the visible bytes included.
        k += ICUCollation::binary_encode(key + k, key_size - k, text, len);
    }
    return k;
}

}  // namespace

// Shifts each byte below 0xFD up by 2 and escapes the rest, so no text byte becomes 0x00 or 0x01:
// 0x41 gives 0x43, 0xFC gives 0xFE, and 0xFE gives 0xFF 0xFE. It stops when out is full, possibly
// after an escape alone, and returns the count written.
unsigned ICUCollation::binary_encode(unsigned char* out, unsigned out_size, const unsigned char* in, unsigned in_len) {
    unsigned written = 0;
    for (unsigned i = 0; i < in_len && written < out_size; ++i) {
        const unsigned char byte = in[i];
        if (byte < FIRST_ESCAPED_BYTE) {
            out[written++] = static_cast<unsigned char>(byte + 2);
            continue;
        }
        out[written++] = ESCAPE;
        if (written < out_size) {
            out[written++] = byte;
        }
    }
    return written;
}

unsigned ICUCollation::icu_key_prefix(unsigned char* key, unsigned key_size, const unsigned char* text, unsigned t,
                                      unsigned complete, UErrorCode* status) const {
    const UBool complete_flag = complete != 0 ? 1 : 0;
    const int32_t written =
        sbcs_map != nullptr
            ? icu->ucol_getSortKeyPrefixSBCS(collator, text, t, key, key_size, sbcs_map, complete_flag, status)
            : icu->ucol_getSortKeyPrefixUTF8(collator, text, t, key, key_size, complete_flag, status);
    // A count outside the key would let later writes stray past it.
    return written <= 0 ? 0u : std::min(static_cast<unsigned>(written), key_size);
}

unsigned ICUCollation::do_sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text, unsigned len,
                                         unsigned complete, unsigned* incomplete) const {
    UErrorCode status = U_ZERO_ERROR;
    // ICU gets only the trimmed visible prefix, while the tail below uses the full len.
    const unsigned k = icu_key_prefix(key, key_size, text, trimmed_prefix_len(text, len), complete, &status);
    // An out-of-bounds status on an incomplete prefix is reported through incomplete, with no
    // tail. On a complete prefix it raises the assertion like any other error.
    if (status == U_INDEX_OUTOFBOUNDS_ERROR && complete == 0) {
        *incomplete = 1;
        return k;
    }
    *incomplete = 0;
    check_key_status(status);
    return len > ICU_COLLATION_VISIBLE_SIZE ? start_tail(key, key_size, k, text, len) : k;
}

unsigned ICUCollation::sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text,
                                      unsigned len) const {
    unsigned incomplete = 0;
    return terminate_key(key, key_size, do_sortkey_prefix(key, key_size, text, len, 1, &incomplete));
}

unsigned ICUCollation::stream_sortkey(unsigned char* key, unsigned key_size, UTIStream& in, uint64_t len) const {
    unsigned char piece[ICU_COLLATION_HELD_SIZE];
    // Reads up to 1025 bytes: the byte past the visible 1024 shows whether a tail is needed.
    unsigned got = stream_read_full(in, piece, static_cast<unsigned>(std::min<uint64_t>(sizeof piece, len)));
    unsigned incomplete = 0;
    // With more than 1024 bytes read, this call already writes the start of the tail from those
    // bytes; the loop encodes the rest.
    unsigned k = do_sortkey_prefix(key, key_size, piece, got, 1, &incomplete);
    if (got <= ICU_COLLATION_VISIBLE_SIZE) {
        return terminate_key(key, key_size, k);
    }
    uint64_t left = len - got;
    // The loop stops once the key is full, leaving it unterminated, or when the stream or len runs
    // out. For example, a 3000-byte stream is read as 1025, 1025 and 950 bytes.
    while (k < key_size) {
        got = stream_read_full(in, piece, static_cast<unsigned>(std::min<uint64_t>(sizeof piece, left)));
        if (got == 0) {
            return terminate_key(key, key_size, k);
        }
        k += binary_encode(key + k, key_size - k, piece, got);
        left -= got;
    }
    return k;
}

unsigned ICUCollation::sortkey_prefix(unsigned char* key, unsigned key_size, UTIStream& in) const {
    // UINT64_MAX lets the whole rest of the stream into the key.
    return stream_sortkey(key, key_size, in, UINT64_MAX);
}

unsigned ICUCollation::sortkey_prefix(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                      unsigned len) const {
    const unsigned window = text_in_window(in, len);
    // The window shows the visible bytes only when it holds the whole text or
    // more than 1024 bytes: a window of exactly 1024 may end inside a character.
    const unsigned complete = window == len || window > ICU_COLLATION_VISIBLE_SIZE ? 1u : 0u;
    UErrorCode status = U_ZERO_ERROR;
    // The cursor is not moved before this point, so the fallback below reads the text from its
    // start.
    unsigned k = icu_key_prefix(key, key_size, in.cursor, trimmed_prefix_len(in.cursor, window), complete, &status);
    if (status == U_INDEX_OUTOFBOUNDS_ERROR && complete == 0) {
        // The window did not hold enough: the key is made afresh from the stream.
        return stream_sortkey(key, key_size, in, len);
    }
    check_key_status(status);
    if (len <= ICU_COLLATION_VISIBLE_SIZE) {
        return terminate_key(key, key_size, k);
    }
    // The tail starts with every byte of the window, then continues window by window as
    // text_in_window refills the emptied window. For len 3000 and a window of 2048, 2048 bytes are
    // encoded here and 952 in the loop.
    k = start_tail(key, key_size, k, in.cursor, window);
    in.cursor += window;
    unsigned left = len - window;
    while (k < key_size) {
        const unsigned piece = text_in_window(in, left);
        if (piece == 0) {
            return terminate_key(key, key_size, k);
        }
        k += binary_encode(key + k, key_size - k, in.cursor, piece);
        in.cursor += piece;
        left -= piece;
    }
    return k;
}

unsigned ICUCollation::sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTIStream& in) const {
    return sortkey_prefix(key, key_size, in);
}

unsigned ICUCollation::sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                             unsigned len) const {
    return sortkey_prefix(key, key_size, in, len);
}

// binary_encode writes at most 2 bytes per text byte, e.g. 200 bytes for 100 bytes of 0xFF.
unsigned ICUCollation::suggested_sortkey_length(unsigned len) const { return 2 * len; }

unsigned ICUCollation::sortkey_bound(a_sortkey_bound_type type, unsigned char* out, unsigned out_size,
                                     const unsigned char* key, unsigned key_len) const {
    // A trailing terminator is dropped so that the bound can write its own.
    if (key_len > 0 && key[key_len - 1] == KEY_END) {
        --key_len;
    }
    if (out_size == 0) {
        return 0;
    }
    // Lower bounds copy the key, cut short to leave room for the terminator.
    if (type != SORTKEY_BOUND_UPPER) {
        const unsigned n = std::min(key_len, out_size - 1);
        std::copy_n(key, n, out);
        out[n] = KEY_END;
        return n + 1;
    }
    if (out_size == 1) {
        out[0] = BOUND_TOP;
        return 1;
    }
    // The primary part: the bytes before the first 0x01.
    const unsigned searched = std::min(key_len, out_size);
    // Only the first out_size bytes are searched; if no 0x01 is found there, all of them count as
    // primary.
    const unsigned primary = static_cast<unsigned>(std::find(key, key + searched, TAIL_MARK) - key);
    // Room is kept for two 0xFF bytes, and the terminator follows only if a byte remains. Key 41
    // 42 01 43 00 with out_size 10 gives 41 42 FF FF 00, length 5; with out_size 4 it gives 41 42
    // FF FF, length 4.
    const unsigned n = std::min(primary, out_size - 2);
    std::copy_n(key, n, out);
    out[n] = BOUND_TOP;
    out[n + 1] = BOUND_TOP;
    if (n + 2 < out_size) {
        out[n + 2] = KEY_END;
        return n + 3;
    }
    return n + 2;
}
