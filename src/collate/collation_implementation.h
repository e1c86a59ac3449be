// The interface every collation implementation offers (the table-driven legacy
// collation and the ICU collation): comparison, classification, case mapping,
// hashes and sort keys of text in one character set, plus the character-class
// table that gives the length of each multibyte character. Users reach it
// through the holder UTCollation (collate/utcollation.h).
//
// Texts are byte strings in the collation's character set, given as a byte
// range (pointer and length), a NUL-terminated text, or a stream. Comparisons
// return a negative number, 0 or a positive number as the first text sorts
// before, equal to or after the second; only the sign counts. Sort keys are
// byte strings compared with memcmp and cut at the caller's key size. The forms
// on a buffered stream and a length take as their text exactly the next len
// bytes of the stream (fewer when it ends first): the bytes after them neither
// count nor are consumed.
#pragma once

#include <cstdint>

#include "core/utstream.h"
#include "locale/charset_info.h"
#include "locale/collation_info.h"
#include "locale/packed_collation_order.h"
#include "locale/utcolltailoring.h"

class UTLocaleBase;

// Which bound sortkey_bound makes: SORTKEY_BOUND_UPPER, or any other value for
// the lower bound.
enum a_sortkey_bound_type : unsigned {
    SORTKEY_BOUND_LOWER = 0,
    SORTKEY_BOUND_UPPER = 1,
};

// The four tailoring values a collation keeps from the tailoring it was built with.
struct a_collation_tailoring_values {
    a_case_sensitivity case_sensitivity;
    an_accent_sensitivity accent_sensitivity;
    a_punctuation_sensitivity punctuation_sensitivity;
    a_sort_type sort_type;
};

class UTCollationImplementationBase {
public:
    const CharsetInfo* charset;      // character set of the texts; may be NULL
    const CollationInfo* collation;  // the collation row; may be NULL
    UTLocaleBase* locale;            // not owned; NULL when none was given
    uint32_t multibyte;              // 1 when the charset has characters of 2 or more bytes
    // One class byte per byte value: bits 0-1 the trail bytes that follow a lead
    // byte, COLLATION_CLASS_LETTER / _DIGIT / _SPACE (packed_collation_order.h).
    uint8_t class_table[256];
    a_collation_tailoring_values tailoring;

    // Stores the pointers, sets multibyte from the charset (0 for a NULL charset)
    // and copies the tailoring's four values and 256 class bytes: from
    // class_table, or when it is NULL from the charset's packed order, or when
    // that is missing too, all zero (every byte a one-byte character).
    UTCollationImplementationBase(UTLocaleBase* locale, const CollationInfo* collation, const CharsetInfo* charset,
                                  const unsigned char* class_table, const UTCollationTailoring& tailoring);
    UTCollationImplementationBase(const UTCollationImplementationBase&) = default;
    UTCollationImplementationBase& operator=(const UTCollationImplementationBase&) = delete;

    // No work; the holder never runs it (an implementation releases what it holds in close).
    virtual ~UTCollationImplementationBase();

    // Releases what the implementation holds; may be called more than once.
    virtual void close() = 0;

    // 1 when len > 0 and the first character is a letter (a digit, either, white
    // space); else 0.
    virtual unsigned char do_is_alpha(const unsigned char* text, unsigned len) const = 0;
    virtual unsigned char do_is_num(const unsigned char* text, unsigned len) const = 0;
    virtual unsigned char do_is_alphanum(const unsigned char* text, unsigned len) const = 0;
    virtual unsigned char do_is_space(const unsigned char* text, unsigned len) const = 0;

    // The start of the character before pos in the text that begins at start,
    // found by walking from start by character lengths: pos itself when pos is
    // at or before start; start when the first character already reaches pos.
    virtual const unsigned char* prev_character(const unsigned char* start, const unsigned char* pos) const;

    // Compares two NUL-terminated texts.
    virtual int trancmp(const unsigned char* a, const unsigned char* b) const = 0;

    // Compares the rests of two streams; both are consumed up to the deciding position.
    virtual int trancmp(UTIStream& a, UTIStream& b) const = 0;

    // Compares the next a_len and b_len bytes of two buffered streams.
    virtual int trancmp(UTBufferedIStream& a, unsigned a_len, UTBufferedIStream& b, unsigned b_len) const = 0;

    // Compares two byte ranges; a NUL is an ordinary byte.
    virtual int trancmp(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const = 0;

    // Compares two NUL-terminated texts, at most n bytes of each.
    virtual int tranncmp(const unsigned char* a, const unsigned char* b, unsigned n) const = 0;

    // Writes the lower (upper) case of the first character of (src, src_len)
    // into (dst, dst_size), cut to dst_size; no terminator is promised.
    // Returns the bytes written: 0 for an empty src or dst_size 0.
    virtual unsigned char_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                  unsigned src_len) const = 0;
    virtual unsigned char_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                  unsigned src_len) const = 0;

    // Writes the lower (upper) case of (src, src_len) into (dst, dst_size), cut
    // to dst_size, NUL-terminated when room remains. Returns the length of the
    // result (without the terminator).
    virtual unsigned str_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                 unsigned src_len) const = 0;
    virtual unsigned str_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                 unsigned src_len) const = 0;

    // Writes the lower (upper) case of the rest of in to out. Returns the bytes
    // out accepted.
    virtual unsigned str_tolower(UTOStream& out, UTIStream& in) const = 0;
    virtual unsigned str_toupper(UTOStream& out, UTIStream& in) const = 0;

    // Compares the first characters of two non-empty texts [a, a_end) and
    // [b, b_end); stores where each character ends through a_next / b_next when
    // they are not NULL.
    virtual int compare_character(const unsigned char* a, const unsigned char* a_end, const unsigned char** a_next,
                                  const unsigned char* b, const unsigned char* b_end,
                                  const unsigned char** b_next) const = 0;

    // 1 when [p, p_end) is a prefix of [s, s_end) under the collation, else 0;
    // *rest receives the position in s after the matched part.
    virtual unsigned is_prefix(const unsigned char* p, const unsigned char* p_end, const unsigned char* s,
                               const unsigned char* s_end, const unsigned char** rest) const = 0;

    // 1 when mapping any character to lower or upper case never changes its sort position.
    virtual unsigned case_translation_preserves_sort_order() const = 0;

    // An order-preserving number made of the first width key values of a text;
    // extra is not used.
    virtual double hist_hash(const unsigned char* text, unsigned len, uint32_t extra, unsigned width) const = 0;

    // The inverse of hist_hash as far as the collation can give it: writes width
    // bytes and a NUL into out, which must hold width + 1 bytes (nothing at
    // width 0). The third and fourth arguments are not used.
    virtual void hist_unhash(double value, unsigned char* out, unsigned, unsigned, unsigned width) const = 0;

    // A hash under which texts that compare equal collide.
    virtual uint32_t id_hash(const unsigned char* text, unsigned len) const = 0;

    // The key buffer size to offer for a text of len bytes.
    virtual unsigned suggested_sortkey_length(unsigned len) const = 0;

    // Writes the sort key of a text into (key, key_size): memcmp of two keys
    // orders texts like trancmp. The key ends with a 0 byte when room remains;
    // a key that does not fit is cut without error. Returns the key length
    // (terminator included when written). Forms: a byte range; the rest of a
    // stream; the next len bytes of a buffered stream.
    virtual unsigned sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text,
                                    unsigned len) const = 0;
    virtual unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTIStream& in) const = 0;
    virtual unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                    unsigned len) const = 0;

    // The sort key in the older encoding of the rest of a stream, or of the next
    // len bytes of a buffered stream; results as sortkey_prefix.
    virtual unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTIStream& in) const = 0;
    virtual unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                           unsigned len) const = 0;

    // Writes into (out, out_size) the upper (SORTKEY_BOUND_UPPER) or lower bound
    // key of (key, key_len). Returns the bytes written.
    virtual unsigned sortkey_bound(a_sortkey_bound_type type, unsigned char* out, unsigned out_size,
                                   const unsigned char* key, unsigned key_len) const = 0;

    // 1 when the collation fell back to a default locale instead of the one asked for.
    virtual unsigned from_default() const = 0;

    // The byte length of the character that starts with lead: (class & 3) + 1.
    unsigned character_length(unsigned char lead) const {
        return (class_table[lead] & COLLATION_CLASS_TRAIL_COUNT) + 1u;
    }

    // The number of characters in (text, len); a last character that runs past
    // the range still counts. 0 for len 0.
    unsigned num_characters(const unsigned char* text, unsigned len) const;

    // Copies the first character of [src, src_end) into dst, cut to dst_size
    // bytes; no terminator. Returns the bytes copied, 0 when src is at or beyond
    // src_end. A character that runs past src_end is cut there.
    unsigned copy_character(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                            const unsigned char* src_end) const;
};
