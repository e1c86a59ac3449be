/*
 * Builds a UTF-8 charset row with its own class table, finds table rows by id, and implements the
 * test converters' aligned steps for the staging bases. Each step advances *in and *out only past
 * whole characters and returns when input or room runs out, so the base can call again with the
 * rest. WholeGroupFromUTF16Converter keeps a pending group in group_held and held_group_byte
 * between calls and reports it through converter_holds_output.
 */
#include "test_converters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/utf8.h"
#include "locale/locale_tables.h"

namespace {

// Tests only the low address bit; the UTF-16 steps use it to check that their windows are two-byte
// aligned.
bool is_odd(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 1) != 0; }

// Each class_bits entry is the lead byte's trail-byte count. Bytes not set stay 0 from the
// value-initialisation, so 0xC0, 0xC1, 0xF5 to 0xFF and all trail bytes count as single bytes.
a_packed_collation_order make_utf8_order() {
    a_packed_collation_order order{};
    for (unsigned byte = 0xC2; byte <= 0xDF; ++byte)
        order.class_bits[byte] = 1;
    for (unsigned byte = 0xE0; byte <= 0xEF; ++byte)
        order.class_bits[byte] = 2;
    for (unsigned byte = 0xF0; byte <= 0xF4; ++byte)
        order.class_bits[byte] = 3;
    return order;
}

const a_packed_collation_order UTF8_ORDER = make_utf8_order();
const a_charset_label UTF8_LABELS[] = {{"UTF-8", CS_LABEL_IANA}, {nullptr, 0}};
const CharsetInfo UTF8_ROW = {&UTF8_LABELS[0],
                              &UTF8_LABELS[1],
                              &UTF8_LABELS[1],
                              &UTF8_LABELS[1],
                              &UTF8_LABELS[1],
                              &UTF8_LABELS[1],
                              UTF8_LABELS,
                              nullptr,
                              0,
                              65001,
                              1,
                              4,
                              CHARSET_ID_UTF8,
                              3,
                              {0xEF, 0xBF, 0xBD, 0},
                              &UTF8_ORDER};

// memcpy stores the low 16 bits in host byte order without an aligned uint16_t store, then moves
// out past the two bytes.
void put_unit(unsigned char*& out, unsigned long unit) {
    uint16_t value = static_cast<uint16_t>(unit);
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

unsigned long get_unit(const unsigned char* in) {
    uint16_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

}  // namespace

const CharsetInfo* utf8_test_row() { return &UTF8_ROW; }

// Linear scan that returns the first row with a matching id, or nullptr if there is none.
const CharsetInfo* charset_row_with_id(unsigned id) {
    for (const CharsetInfo& row : charset_info_table) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

const CharsetInfo* native_utf16_row() { return charset_row_with_id(CHARSET_ID_UTF16_NATIVE); }

TestUTF8ToUTF16Converter::TestUTF8ToUTF16Converter()
    : ToUTF16CharsetConverterBase(nullptr, native_utf16_row(), utf8_test_row()) {
    valid = 1;
}

ZOR_CONV_RET TestUTF8ToUTF16Converter::to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                        const unsigned char** in, const unsigned char* in_end,
                                                        unsigned) {
    // ADD_FAILURE records the failure but lets the conversion go on.
    if (is_odd(*out) || is_odd(out_end)) {
        ADD_FAILURE() << "UTF-16 output window at an odd address";
    }
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    while (i < in_end && out_end - o >= 2) {
        // Only leads 0xC0 to 0xF4 look up a trail count. For example, 0xE2 has class 2, so it
        // needs 3 bytes, while 0xC0 has class 0, so it needs 1.
        unsigned needed = (*i >= 0xC0 && *i <= 0xF4) ? charset_trail_count(source, *i) + 1 : 1;
        // Stopping leaves *in at the lead byte, so the next call sees the whole sequence once more
        // input arrives.
        if (needed > static_cast<size_t>(in_end - i)) {
            break;  // cut by the end of the input
        }
        unsigned long cp;
        unsigned length = utf8_decode(source, i, needed, &cp);
        if (cp > 0x10FFFF) {
            status |= CONV_FLAG_ILLEGAL;
            // Under the option, the illegal sequence is consumed before stopping, so *in ends
            // after it.
            if (options & CONV_FLAG_ILLEGAL) {
                i += length;
                result = CONV_ILLEGAL_CHAR;
                break;
            }
            cp = 0xFFFD;
        }
        // A code point above U+FFFF becomes a surrogate pair. For example, 0x1F600 gives 0xD800 +
        // (0xF600 >> 10) = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
        if (cp > 0xFFFF) {
            // Both units are written or neither, so a pair is never split across calls.
            if (out_end - o < 4) {
                break;
            }
            put_unit(o, 0xD800 + ((cp - 0x10000) >> 10));
            put_unit(o, 0xDC00 + (cp & 0x3FF));
        } else {
            put_unit(o, cp);
        }
        i += length;
    }
    *out = o;
    *in = i;
    return result;
}

TestUTF16ToUTF8Converter::TestUTF16ToUTF8Converter()
    : FromUTF16CharsetConverterBase(nullptr, utf8_test_row(), native_utf16_row()) {
    valid = 1;
}

ZOR_CONV_RET TestUTF16ToUTF8Converter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                          const unsigned char** in, const unsigned char* in_end,
                                                          unsigned) {
    if (is_odd(*in) || is_odd(in_end)) {
        ADD_FAILURE() << "UTF-16 input window at an odd address";
    }
    unsigned char* o = *out;
    const unsigned char* i = *in;
    ZOR_CONV_RET result = CONV_OK;
    while (in_end - i >= 2 && o < out_end) {
        unsigned long cp = get_unit(i);
        unsigned units = 1;
        bool substitute = false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Stopping before the high surrogate lets the next call see it together with its
            // partner.
            if (in_end - i < 4) {
                break;  // the partner is not in the input yet
            }
            unsigned long low = get_unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                units = 2;
            } else {
                // units stays 1, so only the high surrogate is replaced and the next unit is
                // examined on its own.
                substitute = true;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            substitute = true;
        }
        if (substitute) {
            status |= CONV_FLAG_ILLEGAL;
            // i is not advanced, so an illegal unit stops the conversion before it. An unmappable
            // one below is consumed first.
            if (options & CONV_FLAG_ILLEGAL) {
                result = CONV_ILLEGAL_CHAR;
                break;
            }
        } else if (cp == 0xFFFF) {
            status |= CONV_FLAG_UNMAPPABLE;
            if (options & CONV_FLAG_UNMAPPABLE) {
                i += 2;
                result = CONV_UNMAPPABLE_CHAR;
                break;
            }
            substitute = true;
        }
        // The substitution is the target row's bytes, which are 3 bytes long for the test UTF-8
        // row.
        unsigned length = substitute ? target->substitution_length : utf8_length(cp);
        // Nothing is written partially. A character that does not fit leaves both pointers before
        // it.
        if (static_cast<unsigned>(out_end - o) < length) {
            break;
        }
        if (substitute) {
            std::memcpy(o, target->substitution, length);
        } else {
            utf8_encode(o, length, cp);
        }
        o += length;
        i += 2 * units;
    }
    *out = o;
    *in = i;
    return result;
}

RefusingToUTF16Converter::RefusingToUTF16Converter()
    : ToUTF16CharsetConverterBase(nullptr, native_utf16_row(), utf8_test_row()) {
    valid = 1;
}

WholeGroupFromUTF16Converter::WholeGroupFromUTF16Converter()
    : FromUTF16CharsetConverterBase(nullptr, utf8_test_row(), native_utf16_row()) {
    valid = 1;
}

ZOR_CONV_RET WholeGroupFromUTF16Converter::from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                                              const unsigned char** in, const unsigned char* in_end,
                                                              unsigned) {
    constexpr ptrdiff_t group_size = 6;
    // The pending group is written before any new input is taken. If it still does not fit, the
    // step returns the overrun again without consuming anything.
    if (group_held) {
        if (out_end - *out < group_size) {
            return CONV_BUFFER_OVERRUN;
        }
        std::memset(*out, held_group_byte, group_size);
        *out += group_size;
        group_held = false;
    }
    while (in_end - *in >= 2) {
        // Uses the first byte of each two-byte unit.
        const unsigned char low_byte = (*in)[0];
        *in += 2;
        if (out_end - *out < group_size) {
            group_held = true;
            held_group_byte = low_byte;
            return CONV_BUFFER_OVERRUN;
        }
        std::memset(*out, low_byte, group_size);
        *out += group_size;
    }
    // A trailing single byte is left unconsumed.
    return CONV_OK;
}
