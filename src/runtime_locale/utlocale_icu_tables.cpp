// Upper-half tables generated through the ICU binding, and the platform's own
// table sources (none on this platform).
#include <cstring>

#include "runtime_locale/uticu.h"
#include "runtime_locale/utlocale.h"

namespace {

// ICU's boolean true, for turning on fallback mappings and flushing.
constexpr UBool ICU_TRUE = 1;

// The name ICU's converter open accepts for a row, or NULL when it has none.
const char* icu_converter_name(const CharsetInfo* charset) {
    return charset != nullptr ? charset->icu_label->label : nullptr;
}

// One ICU converter, opened with fallback mappings on and closed when the
// object ends. A converter that failed to open holds NULL.
class IcuConverter {
public:
    IcuConverter(UTICU* icu, const char* name) : icu_(icu), converter_(nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        converter_ = icu_->ucnv_open(name, &status);
        if (converter_ != nullptr && status > U_ZERO_ERROR) close();
        if (converter_ != nullptr) icu_->ucnv_setFallback(converter_, ICU_TRUE);
    }
    ~IcuConverter() { close(); }
    IcuConverter(const IcuConverter&) = delete;
    IcuConverter& operator=(const IcuConverter&) = delete;

    bool is_open() const { return converter_ != nullptr; }

    // Converts the 128 bytes at in into exactly 128 units at out (flushing).
    bool bytes_to_units(const unsigned char* in, UChar* out) {
        const char* source = reinterpret_cast<const char*>(in);
        const char* source_end = source + UPPER_HALF_SIZE;
        UChar* target = out;
        UErrorCode status = U_ZERO_ERROR;
        icu_->ucnv_toUnicode(converter_, &target, out + UPPER_HALF_SIZE, &source, source_end, nullptr, ICU_TRUE,
                             &status);
        return status <= U_ZERO_ERROR && source == source_end && target == out + UPPER_HALF_SIZE;
    }

    // Converts the 128 units at in into exactly 128 bytes at out (flushing).
    bool units_to_bytes(const UChar* in, unsigned char* out) {
        const UChar* source = in;
        const UChar* source_end = in + UPPER_HALF_SIZE;
        char* target = reinterpret_cast<char*>(out);
        char* target_end = target + UPPER_HALF_SIZE;
        UErrorCode status = U_ZERO_ERROR;
        icu_->ucnv_fromUnicode(converter_, &target, target_end, &source, source_end, nullptr, ICU_TRUE, &status);
        return status <= U_ZERO_ERROR && source == source_end && target == target_end;
    }

private:
    void close() {
        if (converter_ != nullptr) icu_->ucnv_close(converter_);
        converter_ = nullptr;
    }

    UTICU* icu_;
    UConverter* converter_;
};

// The bytes 0x80 to 0xFF in order.
void fill_upper_half(unsigned char* bytes) {
    for (unsigned index = 0; index < UPPER_HALF_SIZE; ++index) {
        bytes[index] = static_cast<unsigned char>(UPPER_HALF_SIZE + index);
    }
}

}  // namespace

unsigned UTLocale::icu_generate_upper128(unsigned char* out128, const CharsetInfo* target, const CharsetInfo* source) {
    const char* source_name = icu_converter_name(source);
    const char* target_name = icu_converter_name(target);
    if (out128 == nullptr || icu == nullptr || source_name == nullptr || target_name == nullptr) return 0;

    IcuConverter from_source(icu, source_name);
    if (!from_source.is_open()) return 0;
    IcuConverter to_target(icu, target_name);
    if (!to_target.is_open()) return 0;

    unsigned char bytes[UPPER_HALF_SIZE];
    fill_upper_half(bytes);
    UChar units[UPPER_HALF_SIZE];
    unsigned char table[UPPER_HALF_SIZE];
    if (!from_source.bytes_to_units(bytes, units) || !to_target.units_to_bytes(units, table)) return 0;
    std::memcpy(out128, table, UPPER_HALF_SIZE);
    return 1;
}

unsigned UTLocale::icu_generate_unicode_map_upper128(unsigned short* out, const CharsetInfo* charset) {
    const char* name = icu_converter_name(charset);
    if (out == nullptr || icu == nullptr || name == nullptr) return 0;

    IcuConverter converter(icu, name);
    if (!converter.is_open()) return 0;
    unsigned char bytes[UPPER_HALF_SIZE];
    fill_upper_half(bytes);
    UChar units[UPPER_HALF_SIZE];
    if (!converter.bytes_to_units(bytes, units)) return 0;
    std::memcpy(out, units, sizeof units);
    return 1;
}

unsigned UTLocale::os_generate_upper128(unsigned char*, const CharsetInfo*, const CharsetInfo*) { return 0; }

unsigned UTLocale::os_generate_unicode_map_upper128(unsigned short*, const CharsetInfo*) { return 0; }
