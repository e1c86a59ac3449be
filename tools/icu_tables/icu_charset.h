// One character set as ICU 72's converters see it: decoding byte sequences,
// encoding code points, and the characters that convert both ways.
#pragma once

#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

// Writes the UTF-16 form of a code point into units; returns its length (1 or 2).
inline int32_t to_utf16(UChar32 code_point, UChar (&units)[2]) {
    if (U_IS_BMP(code_point)) {
        units[0] = static_cast<UChar>(code_point);
        return 1;
    }
    units[0] = U16_LEAD(code_point);
    units[1] = U16_TRAIL(code_point);
    return 2;
}

// What a byte sequence decodes to.
enum class Decoded {
    CHARACTER,   // exactly one character; `code_point` holds it
    INCOMPLETE,  // the sequence is the start of a longer character
    NONE,        // no character (unassigned or illegal)
};

struct DecodeResult {
    Decoded kind = Decoded::NONE;
    UChar32 code_point = 0;
};

class IcuCharset {
public:
    // Opens the converter `name`; valid() tells whether that worked, error() why not.
    explicit IcuCharset(const std::string& name);
    ~IcuCharset();
    IcuCharset(const IcuCharset&) = delete;
    IcuCharset& operator=(const IcuCharset&) = delete;

    bool valid() const { return decoder_ && encoder_; }
    const std::string& error() const { return error_; }
    // The name ICU 72 knows the set by (differs from the table's name for a few sets ICU renamed).
    const std::string& icu72_name() const { return icu72_name_; }

    // Decodes exactly the given bytes, with ICU's fallback mappings on, as the
    // library's own ICU table generation does.
    DecodeResult decode(const std::vector<unsigned char>& bytes);
    // The set's bytes for one code point, round-trip mappings only; empty when it has none.
    std::vector<unsigned char> encode(UChar32 code_point);
    // Every code point that converts to the set and back unchanged, in ascending order.
    std::vector<UChar32> round_trip_code_points();

private:
    UConverter* decoder_ = nullptr;
    UConverter* encoder_ = nullptr;
    std::string icu72_name_;
    std::string error_;
};
