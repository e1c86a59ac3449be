/*
 * Wraps two ICU converters for one character set: a decoder with fallback mappings on and an
 * encoder with them off. Both are set to stop at the first unmappable or illegal input instead of
 * substituting. Table names that ICU 72 no longer knows are first translated through a fixed
 * rename list. decode and encode reset their converter before each call, so each call sees only
 * its own bytes or code point.
 */
#include "icu_charset.h"

#include <memory>

namespace {

// Converter names of the character-set table that ICU 72 no longer knows, and
// the ICU 72 converter each stands for (the same choice the ICU build makes).
struct RenamedConverter {
    const char* table_name;
    const char* icu72_name;
};
constexpr RenamedConverter RENAMED_CONVERTERS[] = {
    {"ibm-33722_P12A-1999", "ibm-33722_P12A_P12A-2009_U2"},
    {"macos-6-10.2", "macos-6_2-10.4"},
    {"ibm-1375_P100-2003", "ibm-1375_P100-2008"},
    {"ibm-970_P110-1995", "ibm-970_P110_P110-2006_U2"},
    {"windows-1256-2000", "ibm-9448_X100-2005"},
};

// A name not in the list is passed through unchanged.
std::string icu72_name_for(const std::string& table_name) {
    for (const RenamedConverter& renamed : RENAMED_CONVERTERS) {
        if (table_name == renamed.table_name) return renamed.icu72_name;
    }
    return table_name;
}

UConverter* open_stopping_converter(const std::string& name, bool fallback, std::string& error) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) {
        error = "ICU cannot open the converter " + name + ": " + u_errorName(status);
        return nullptr;
    }
    // With the stop callbacks, an unmappable or illegal sequence ends in an error status rather
    // than a substitution character, and decode and encode read that as no result.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter, fallback);
    if (U_FAILURE(status)) {
        error = "ICU cannot set the callbacks of " + name + ": " + u_errorName(status);
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

}  // namespace

IcuCharset::IcuCharset(const std::string& name) : icu72_name_(icu72_name_for(name)) {
    decoder_ = open_stopping_converter(icu72_name_, true, error_);
    // The encoder is opened only when the decoder opened, so error_ keeps the first failure and
    // valid() needs both.
    if (decoder_) encoder_ = open_stopping_converter(icu72_name_, false, error_);
}

IcuCharset::~IcuCharset() {
    if (decoder_) ucnv_close(decoder_);
    if (encoder_) ucnv_close(encoder_);
}

DecodeResult IcuCharset::decode(const std::vector<unsigned char>& bytes) {
    ucnv_resetToUnicode(decoder_);
    UChar units[8];
    UChar* target = units;
    const char* source = reinterpret_cast<const char*>(bytes.data());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(decoder_, &target, units + 8, &source, source + bytes.size(), nullptr, true, &status);
    DecodeResult result;
    // With flush set to true, input that ends inside a character reports U_TRUNCATED_CHAR_FOUND,
    // so a lone lead byte comes back INCOMPLETE.
    if (status == U_TRUNCATED_CHAR_FOUND) {
        result.kind = Decoded::INCOMPLETE;
        return result;
    }
    const int32_t length = static_cast<int32_t>(target - units);
    if (U_FAILURE(status) || length == 0) return result;
    int32_t offset = 0;
    U16_NEXT(units, offset, length, result.code_point);
    // The result is CHARACTER only when the output is exactly one code point; two or more
    // characters stay NONE, even though code_point holds the first.
    if (offset == length) result.kind = Decoded::CHARACTER;
    return result;
}

std::vector<unsigned char> IcuCharset::encode(UChar32 code_point) {
    ucnv_resetFromUnicode(encoder_);
    UChar units[2];
    const int32_t length = to_utf16(code_point, units);
    char bytes[16];
    char* target = bytes;
    const UChar* source = units;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(encoder_, &target, bytes + sizeof bytes, &source, units + length, nullptr, true, &status);
    // Any failure, including a code point the encoder cannot map under the stop callback, yields
    // an empty vector.
    if (U_FAILURE(status)) return {};
    return std::vector<unsigned char>(bytes, target);
}

std::vector<UChar32> IcuCharset::round_trip_code_points() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), &uset_close);
    // UCNV_ROUNDTRIP_SET leaves out mappings that exist only as fallbacks.
    ucnv_getUnicodeSet(encoder_, set.get(), UCNV_ROUNDTRIP_SET, &status);
    std::vector<UChar32> code_points;
    if (U_FAILURE(status)) return code_points;
    const int32_t ranges = uset_getRangeCount(set.get());
    for (int32_t index = 0; index < ranges; ++index) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar unused_string[1];
        uset_getItem(set.get(), index, &start, &end, unused_string, 0, &status);
        for (UChar32 code_point = start; code_point <= end; ++code_point) {
            // Surrogate code points are dropped because they cannot be encoded alone.
            if (!U_IS_SURROGATE(code_point)) code_points.push_back(code_point);
        }
    }
    return code_points;
}
