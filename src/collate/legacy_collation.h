// LegacyCollation: the table-driven collation of every collation row of type
// 'L'. Each byte value has one sort weight; a multibyte character is ordered by
// the weight of its lead byte and then by the raw values of its trail bytes.
// Only the case sensitivity of the tailoring matters: 'n' selects the
// case-insensitive weights, 'A' and 'a' the case-sensitive ones.
#pragma once

#include <cstdint>

#include "collate/collation_implementation.h"

class LegacyCollation final : public UTCollationImplementationBase {
public:
    uint8_t upper_map[256];
    uint8_t lower_map[256];
    uint8_t weights[256];
    uint32_t preserves_order;  // 1 when no case mapping changes a byte's weight

    // Builds the collation of a row (its charset gives the multibyte flag) from
    // order, copying the case maps, the class table and the weights the
    // tailoring's case sensitivity selects; keeps no pointer to order. The last
    // argument is not used.
    LegacyCollation(UTLocaleBase* locale, const CollationInfo* collation, const a_packed_collation_order* order,
                    const UTCollationTailoring& tailoring, unsigned);
    LegacyCollation(const LegacyCollation&) = default;

    // Recomputes multibyte from the charset and preserves_order from the tables.
    void reset();

    // Writes the rest of in to out with every single-byte character b mapped to
    // map[b]; in multibyte mode a character of two or more bytes passes
    // unchanged. Returns the bytes out accepted.
    unsigned zap_stream(const unsigned char* map, UTOStream& out, UTIStream& in) const;

    void close() override;
    unsigned char do_is_alpha(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_num(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_alphanum(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_space(const unsigned char* text, unsigned len) const override;
    int trancmp(const unsigned char* a, const unsigned char* b) const override;
    int trancmp(UTIStream& a, UTIStream& b) const override;
    int trancmp(UTBufferedIStream& a, unsigned a_len, UTBufferedIStream& b, unsigned b_len) const override;
    int trancmp(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const override;
    int tranncmp(const unsigned char* a, const unsigned char* b, unsigned n) const override;
    unsigned char_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                          unsigned src_len) const override;
    unsigned char_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                          unsigned src_len) const override;
    unsigned str_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                         unsigned src_len) const override;
    unsigned str_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                         unsigned src_len) const override;
    unsigned str_tolower(UTOStream& out, UTIStream& in) const override;
    unsigned str_toupper(UTOStream& out, UTIStream& in) const override;
    int compare_character(const unsigned char* a, const unsigned char* a_end, const unsigned char** a_next,
                          const unsigned char* b, const unsigned char* b_end,
                          const unsigned char** b_next) const override;
    unsigned is_prefix(const unsigned char* p, const unsigned char* p_end, const unsigned char* s,
                       const unsigned char* s_end, const unsigned char** rest) const override;
    unsigned case_translation_preserves_sort_order() const override;
    double hist_hash(const unsigned char* text, unsigned len, uint32_t extra, unsigned width) const override;
    void hist_unhash(double value, unsigned char* out, unsigned, unsigned, unsigned width) const override;
    uint32_t id_hash(const unsigned char* text, unsigned len) const override;
    unsigned suggested_sortkey_length(unsigned len) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text,
                            unsigned len) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTIStream& in) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTBufferedIStream& in, unsigned len) const override;
    unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTIStream& in) const override;
    unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                   unsigned len) const override;
    unsigned sortkey_bound(a_sortkey_bound_type type, unsigned char* out, unsigned out_size, const unsigned char* key,
                           unsigned key_len) const override;
    unsigned from_default() const override;

private:
    // The key of the next len bytes of in (fewer when it ends first) in the
    // older encoding: a lead byte's weight w as w + 1, 254 and 255 as 0xFF then
    // (w + 2) mod 256, trail bytes as they are. Every byte is taken, also once
    // the key is full. Returns the key length as sortkey_prefix does.
    unsigned brenik_key(unsigned char* key, unsigned key_size, UTIStream& in, uint64_t len) const;

    // The number of trail bytes a lead byte announces: 0 in single-byte mode.
    unsigned trail_count(unsigned char lead) const {
        return multibyte ? (class_table[lead] & COLLATION_CLASS_TRAIL_COUNT) : 0u;
    }
};

// A byte-order collation order: weights equal to byte values (ASCII letters
// folded in the case-insensitive table), ASCII case maps and classes, every
// byte a one-byte character. The holder falls back to it when it cannot build
// the collation it was constructed for, so that it always holds a usable one.
const a_packed_collation_order& byte_order_collation_order();
