// LegacyCollation: construction from a packed collation order, classification
// and case mapping.
#include "collate/legacy_collation.h"

#include <algorithm>
#include <cstring>

#include "core/buffer_sizes.h"

namespace {

// Builds the fallback tables at compile time in one pass over all 256 byte values. For example 'Q'
// (81) gets case-sensitive weight 81 and case-insensitive weight 113, the same as 'q'; its
// lower_case entry is 113 and its upper_case entry stays 81. Bytes outside 'A'..'Z' and 'a'..'z'
// map to themselves in both case tables.
constexpr a_packed_collation_order make_byte_order() {
    a_packed_collation_order order{};
    for (unsigned b = 0; b < 256; ++b) {
        const bool upper = b >= 'A' && b <= 'Z';
        const bool lower = b >= 'a' && b <= 'z';
        const bool digit = b >= '0' && b <= '9';
        // A space is ' ' or one of the control bytes '\t' through '\r' (9 to 13).
        const bool space = b == ' ' || (b >= '\t' && b <= '\r');
        order.case_sensitive_weight[b] = static_cast<uint8_t>(b);
        order.case_insensitive_weight[b] = static_cast<uint8_t>(upper ? b + ('a' - 'A') : b);
        order.lower_case[b] = static_cast<uint8_t>(upper ? b + ('a' - 'A') : b);
        order.upper_case[b] = static_cast<uint8_t>(lower ? b - ('a' - 'A') : b);
        order.class_bits[b] =
            static_cast<uint8_t>((upper || lower ? COLLATION_CLASS_LETTER : 0) | (digit ? COLLATION_CLASS_DIGIT : 0) |
                                 (space ? COLLATION_CLASS_SPACE : 0));
    }
    return order;
}

// constinit forces static initialization, so other static objects may use this table during their
// own construction without depending on initialization order.
constinit const a_packed_collation_order byte_order = make_byte_order();

// A null order selects byte_order. The constructor calls this both for the base class's class
// table and for its own copies, so both come from the same tables.
const a_packed_collation_order& tables_or_byte_order(const a_packed_collation_order* order) {
    return order != nullptr ? *order : byte_order;
}

// Only the first byte is tested, so a multibyte character is classed by its lead byte. An empty
// text yields 0, and any overlap between the byte's class bits and mask yields 1.
unsigned char classify(const uint8_t* class_table, const unsigned char* text, unsigned len, uint8_t mask) {
    return len != 0 && (class_table[text[0]] & mask) != 0 ? 1 : 0;
}

}  // namespace

const a_packed_collation_order& byte_order_collation_order() { return byte_order; }

LegacyCollation::LegacyCollation(UTLocaleBase* locale_arg, const CollationInfo* collation_arg,
                                 const a_packed_collation_order* order, const UTCollationTailoring& tailoring_arg,
                                 unsigned)
    : UTCollationImplementationBase(locale_arg, collation_arg,
                                    collation_arg != nullptr ? collation_arg->charset : nullptr,
                                    tables_or_byte_order(order).class_bits, tailoring_arg),
      upper_map{},
      lower_map{},
      weights{},
      preserves_order(0) {
    // The maps and weights are copied into the object, so the order's storage is not needed after
    // construction.
    const a_packed_collation_order& tables = tables_or_byte_order(order);
    std::memcpy(upper_map, tables.upper_case, sizeof upper_map);
    std::memcpy(lower_map, tables.lower_case, sizeof lower_map);
    std::memcpy(weights,
                tailoring_arg.GetCaseSensitivity() == CASE_IGNORE ? tables.case_insensitive_weight
                                                                  : tables.case_sensitive_weight,
                sizeof weights);
    // This must follow the copies above, since preserves_order is derived from weights and the two
    // maps.
    reset();
}

void LegacyCollation::reset() {
    // With no charset the collation works in single-byte mode, where trail_count and the case
    // mappers treat every byte alone.
    multibyte = charset != nullptr && charset->max_bytes_per_char >= 2 ? 1u : 0u;
    preserves_order = 1;
    // The loop stops at the first byte whose lower or upper form weighs differently. With the byte
    // order's case-sensitive weights that is 'A' (65), whose lower form 'a' weighs 97. With its
    // case-insensitive weights both weigh 97, every byte passes, and preserves_order stays 1.
    for (unsigned b = 0; b < 256; ++b) {
        if (weights[b] != weights[lower_map[b]] || weights[b] != weights[upper_map[b]]) {
            preserves_order = 0;
            break;
        }
    }
}

void LegacyCollation::close() {}

unsigned LegacyCollation::from_default() const { return 0; }

unsigned LegacyCollation::suggested_sortkey_length(unsigned len) const { return len; }

unsigned LegacyCollation::case_translation_preserves_sort_order() const { return preserves_order; }

unsigned char LegacyCollation::do_is_alpha(const unsigned char* text, unsigned len) const {
    return classify(class_table, text, len, COLLATION_CLASS_LETTER);
}

unsigned char LegacyCollation::do_is_num(const unsigned char* text, unsigned len) const {
    return classify(class_table, text, len, COLLATION_CLASS_DIGIT);
}

unsigned char LegacyCollation::do_is_alphanum(const unsigned char* text, unsigned len) const {
    return classify(class_table, text, len, COLLATION_CLASS_LETTER | COLLATION_CLASS_DIGIT);
}

unsigned char LegacyCollation::do_is_space(const unsigned char* text, unsigned len) const {
    return classify(class_table, text, len, COLLATION_CLASS_SPACE);
}

namespace {

// The case of the first character: a multibyte character is copied unchanged,
// a one-byte character mapped.
unsigned map_character(const LegacyCollation& collation, const uint8_t* map, unsigned char* dst, unsigned dst_size,
                       const unsigned char* src, unsigned src_len) {
    // An empty source writes nothing and returns 0.
    if (src_len == 0) {
        return 0;
    }
    // The lead byte of a character of two or more bytes goes to copy_character with the source's
    // end, and its count is returned. Case maps apply to one-byte characters only.
    if (collation.multibyte && collation.character_length(src[0]) >= 2) {
        return collation.copy_character(dst, dst_size, src, src + src_len);
    }
    // Without room nothing is written and 0 is returned, as for an empty source.
    if (dst_size == 0) {
        return 0;
    }
    dst[0] = map[src[0]];
    return 1;
}

// The case of a buffer: cut to dst_size, NUL-terminated when room remains.
unsigned map_buffer(const LegacyCollation& collation, const uint8_t* map, unsigned char* dst, unsigned dst_size,
                    const unsigned char* src, unsigned src_len) {
    // The count returned is this n in both modes. For example src_len 3 and dst_size 5 give n 3
    // and a NUL at dst[3], while src_len 5 and dst_size 5 fill dst with no terminator.
    const unsigned n = std::min(src_len, dst_size);
    // In multibyte mode zap_stream tracks which bytes belong to longer characters, so their bytes
    // pass through unmapped. The single-byte path maps every byte alone.
    if (collation.multibyte) {
        UTBufIStream in(src, src_len);
        UTBufOStream out(dst, dst_size);
        collation.zap_stream(map, out, in);
    } else {
        for (unsigned i = 0; i < n; ++i) {
            dst[i] = map[src[i]];
        }
    }
    if (n < dst_size) {
        dst[n] = 0;
    }
    return n;
}

}  // namespace

unsigned LegacyCollation::char_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                       unsigned src_len) const {
    return map_character(*this, lower_map, dst, dst_size, src, src_len);
}

unsigned LegacyCollation::char_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                       unsigned src_len) const {
    return map_character(*this, upper_map, dst, dst_size, src, src_len);
}

unsigned LegacyCollation::str_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                      unsigned src_len) const {
    return map_buffer(*this, lower_map, dst, dst_size, src, src_len);
}

unsigned LegacyCollation::str_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                      unsigned src_len) const {
    return map_buffer(*this, upper_map, dst, dst_size, src, src_len);
}

unsigned LegacyCollation::str_tolower(UTOStream& out, UTIStream& in) const { return zap_stream(lower_map, out, in); }

unsigned LegacyCollation::str_toupper(UTOStream& out, UTIStream& in) const { return zap_stream(upper_map, out, in); }

// Reads in chunks and writes each byte singly, adding up the counts stream_write reports. The loop
// ends only when stream_read returns 0.
unsigned LegacyCollation::zap_stream(const unsigned char* map, UTOStream& out, UTIStream& in) const {
    unsigned char chunk[COLLATION_STREAM_CHUNK_SIZE];
    unsigned written = 0;
    unsigned trail_bytes_left = 0;  // of a character cut by the end of the previous chunk
    for (;;) {
        const unsigned got = stream_read(in, chunk, COLLATION_STREAM_CHUNK_SIZE);
        if (got == 0) {
            return written;
        }
        for (unsigned i = 0; i < got; ++i) {
            unsigned char byte = chunk[i];
            // A byte announced as a trail byte passes unchanged. Because trail_bytes_left outlives
            // each chunk, a character whose lead ends one chunk still has its trail bytes
            // recognized in the next.
            if (trail_bytes_left > 0) {
                --trail_bytes_left;
            } else if (trail_count(byte) > 0) {
                trail_bytes_left = trail_count(byte);
            } else {
                byte = map[byte];
            }
            written += stream_write(out, &byte, 1);
        }
    }
}
