// Small converters built on the staging bases, for testing the bases: UTF-8
// into native UTF-16 and back, using the UTF-8 helpers. They check that the
// bases hand them only aligned windows, and they stop before a character that
// is cut by the end of the input or does not fit, as every staged converter
// must. Also the rows they convert between.
#pragma once

#include "convert/csconv_staging.h"

// A UTF-8 row whose class table gives the standard trail counts (0xC2-0xDF 1,
// 0xE0-0xEF 2, 0xF0-0xF4 3); substitution bytes EF BF BD.
const CharsetInfo* utf8_test_row();

// The table's native UTF-16 row (id 55).
const CharsetInfo* native_utf16_row();

// The table's row with the given id.
const CharsetInfo* charset_row_with_id(unsigned id);

// UTF-8 into native UTF-16. A code point above U+10FFFF is illegal (status
// CONV_FLAG_ILLEGAL; stops with CONV_ILLEGAL_CHAR after it under that option,
// else U+FFFD). Every other byte sequence decodes laxly.
class TestUTF8ToUTF16Converter : public ToUTF16CharsetConverterBase {
public:
    TestUTF8ToUTF16Converter();
    unsigned support_reporting() const override { return 1; }
    void close() override { valid = 0; }
    ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                  const unsigned char* in_end, unsigned flush) override;
};

// Native UTF-16 into UTF-8. A lone surrogate is illegal (status
// CONV_FLAG_ILLEGAL; stops before it with CONV_ILLEGAL_CHAR under that option,
// else the substitution bytes); U+FFFF is unmappable (status
// CONV_FLAG_UNMAPPABLE; stops after it with CONV_UNMAPPABLE_CHAR under that
// option, else the substitution bytes).
class TestUTF16ToUTF8Converter : public FromUTF16CharsetConverterBase {
public:
    TestUTF16ToUTF8Converter();
    unsigned support_reporting() const override { return 1; }
    void close() override { valid = 0; }
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;
};

// A converter that takes nothing and produces nothing, whatever it is given.
class RefusingToUTF16Converter : public ToUTF16CharsetConverterBase {
public:
    RefusingToUTF16Converter();
    unsigned support_reporting() const override { return 0; }
    void close() override {}
    ZOR_CONV_RET to_utf16_aligned(unsigned char**, const unsigned char*, const unsigned char**, const unsigned char*,
                                  unsigned) override {
        return CONV_OK;
    }
};

// Native UTF-16 into six-byte groups (each code unit's low byte six times),
// written only whole, as a converter writes an escape sequence with its
// character. A group that does not fit its window is taken with its code unit
// and kept inside the converter, which answers CONV_BUFFER_OVERRUN, leaving
// up to five bytes of the window free; the next call writes it first.
class WholeGroupFromUTF16Converter : public FromUTF16CharsetConverterBase {
public:
    WholeGroupFromUTF16Converter();
    unsigned support_reporting() const override { return 0; }
    void close() override { valid = 0; }
    ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                    const unsigned char* in_end, unsigned flush) override;

private:
    bool converter_holds_output() const override { return group_held; }

    bool group_held = false;
    unsigned char held_group_byte = 0;
};
