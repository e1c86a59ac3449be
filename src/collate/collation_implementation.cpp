// The parts of the collation interface that every implementation shares:
// construction from a row and a tailoring, and stepping through characters by
// the class table.
#include "collate/collation_implementation.h"

#include <cstring>

// The tailoring braces fill a_collation_tailoring_values by position, so they must stay in its
// field order: case, accent, punctuation, sort type.
UTCollationImplementationBase::UTCollationImplementationBase(UTLocaleBase* locale_arg,
                                                             const CollationInfo* collation_arg,
                                                             const CharsetInfo* charset_arg,
                                                             const unsigned char* class_bytes,
                                                             const UTCollationTailoring& tailoring_arg)
    : charset(charset_arg),
      collation(collation_arg),
      locale(locale_arg),
      multibyte(charset_arg != nullptr && charset_arg->max_bytes_per_char >= 2 ? 1u : 0u),
      class_table{},
      tailoring{tailoring_arg.GetCaseSensitivity(), tailoring_arg.GetAccentSensitivity(),
                tailoring_arg.GetPunctuationSensitivity(), tailoring_arg.GetSortType()} {
    // Bytes the caller gives take precedence. The charset's packed order is used only when none
    // are given. With neither, class_table keeps the zeros from its initialiser, so every byte is
    // a one-byte character.
    if (class_bytes == nullptr && charset_arg != nullptr && charset_arg->packed_order != nullptr) {
        class_bytes = charset_arg->packed_order->class_bits;
    }
    if (class_bytes != nullptr) {
        // Always reads exactly 256 bytes, so any class_bytes passed in must hold a full table.
        std::memcpy(class_table, class_bytes, sizeof class_table);
    }
}

UTCollationImplementationBase::~UTCollationImplementationBase() = default;

const unsigned char* UTCollationImplementationBase::prev_character(const unsigned char* start,
                                                                   const unsigned char* pos) const {
    if (pos <= start) {
        return pos;
    }
    // The walk can only go forward from start, because a trail byte may look like a lead byte.
    // Example: 'a' (length 1) then a two-byte character, with pos = start + 3. next moves 0→1→3
    // while previous takes 0 then 1, so the result is start + 1. With pos = start + 2, inside that
    // character, the result is still start + 1.
    const size_t limit = static_cast<size_t>(pos - start);
    size_t previous = 0;
    size_t next = 0;
    while (next < limit) {
        previous = next;
        next += character_length(start[next]);
    }
    return start + previous;
}

unsigned UTCollationImplementationBase::num_characters(const unsigned char* text, unsigned len) const {
    unsigned count = 0;
    unsigned offset = 0;
    // Each step adds the full length of the character. With len 3 and a two-byte lead at offset 2,
    // offset goes 2→4 and that character counts although its second byte lies beyond len.
    while (offset < len) {
        offset += character_length(text[offset]);
        ++count;
    }
    return count;
}

unsigned UTCollationImplementationBase::copy_character(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                                                       const unsigned char* src_end) const {
    if (src >= src_end) {
        return 0;
    }
    unsigned length = character_length(*src);
    unsigned available = static_cast<unsigned>(src_end - src);
    // The length is cut first to the bytes left in the source, then to dst_size. A three-byte
    // character with two bytes left and dst_size 1 copies 1 byte.
    if (length > available) {
        length = available;
    }
    if (length > dst_size) {
        length = dst_size;
    }
    std::memcpy(dst, src, length);
    return length;
}
