// ICUCollation: construction with the tailoring's ICU attributes, close, the
// character decoder and the four classifications.
#include "collate_icu/icu_collation.h"

#include <utility>

#include "runtime_locale/uticu.h"
#include "runtime_locale/utlocale.h"

namespace {

// ICU's attribute and value numbers.
constexpr UColAttribute ATTRIBUTE_FRENCH_COLLATION = 0;
constexpr UColAttribute ATTRIBUTE_ALTERNATE_HANDLING = 1;
constexpr UColAttribute ATTRIBUTE_CASE_FIRST = 2;
constexpr UColAttribute ATTRIBUTE_CASE_LEVEL = 3;
constexpr UColAttributeValue VALUE_PRIMARY = 0;
constexpr UColAttributeValue VALUE_SECONDARY = 1;
constexpr UColAttributeValue VALUE_TERTIARY = 2;
constexpr UColAttributeValue VALUE_QUATERNARY = 3;
constexpr UColAttributeValue VALUE_ON = 17;
constexpr UColAttributeValue VALUE_SHIFTED = 20;
constexpr UColAttributeValue VALUE_NON_IGNORABLE = 21;
constexpr UColAttributeValue VALUE_LOWER_FIRST = 24;
constexpr UColAttributeValue VALUE_UPPER_FIRST = 25;

// ICU's numeric-type property and its value for decimal digits.
constexpr UProperty PROPERTY_NUMERIC_TYPE = 0x1009;
constexpr int32_t NUMERIC_TYPE_DECIMAL = 1;

// Sets one attribute; errors leave ICU's default in place, which is all a
// caller could do about them.
void set_attribute(UTICU& icu, UCollator* collator, UColAttribute attribute, UColAttributeValue value) {
    // A fresh status per call, so a failure on one attribute does not stop the later calls from
    // applying theirs.
    UErrorCode ignored = U_ZERO_ERROR;
    icu.ucol_setAttribute(collator, attribute, value, &ignored);
}

}  // namespace

ICUCollation::ICUCollation(UTLocale* locale_arg, const CollationInfo* collation_arg, const CharsetInfo* charset_arg,
                           const UTCollationTailoring& tailoring_arg, unsigned* exact)
    : UTCollationImplementationBase(locale_arg, collation_arg, charset_arg, nullptr, tailoring_arg),
      icu(locale_arg->icu),
      collator(nullptr),
      sbcs_map(nullptr),
      used_default(0) {
    UErrorCode status = U_ZERO_ERROR;
    UErrorCode status2 = U_ZERO_ERROR;
    // The collator is opened from the tailoring's ICU locale even when it comes back NULL; every
    // later step copes with a NULL collator rather than failing the build.
    collator = icu->ZOR_ucol_open(tailoring_arg.GetICULocale(), &status, &status2);
    // A warning in either status means ICU served another locale than the one asked for;
    // from_default() reports this later.
    used_default =
        status == U_USING_FALLBACK_WARNING || status == U_USING_DEFAULT_WARNING || status2 == U_USING_DEFAULT_WARNING
            ? 1u
            : 0u;
    // Runs before the exact flag is stored, so the flag reflects the tailoring whether or not a
    // collator opened.
    const unsigned is_exact = apply_tailoring(*icu, collator, tailoring_arg);
    if (exact != nullptr) {
        *exact = is_exact;
    }
    multibyte = charset_arg->max_bytes_per_char > 1 ? 1u : 0u;
    // The locale supplies the byte map of a single-byte charset; GetUChar32 reads a NULL map as
    // UTF-8 text.
    sbcs_map = locale_arg->FindOrLoadSBCSToUTF16(charset_arg);
}

// The base and the plain fields are copied, but the collator is taken with std::exchange, so
// closing the moved-from object never closes the collator it handed over.
ICUCollation::ICUCollation(ICUCollation&& other) noexcept
    : UTCollationImplementationBase(other),
      icu(other.icu),
      collator(std::exchange(other.collator, nullptr)),
      sbcs_map(other.sbcs_map),
      used_default(other.used_default) {}

unsigned ICUCollation::apply_tailoring(UTICU& icu, UCollator* collator, const UTCollationTailoring& tailoring) {
    a_case_sensitivity case_sensitivity = tailoring.GetCaseSensitivity();
    an_accent_sensitivity accent = tailoring.GetAccentSensitivity();
    const a_punctuation_sensitivity punctuation = tailoring.GetPunctuationSensitivity();
    // Starts exact and drops to 0 only when quaternary punctuation forces a change below.
    unsigned exact = 1;
    // Quaternary punctuation needs case and accents to count.
    if (punctuation == PUNCTUATION_QUATERNARY) {
        // Example: punctuation quaternary with CASE_IGNORE and ACCENT_IGNORE becomes upper-first
        // case and respected accents, exact 0.
        if (case_sensitivity == CASE_IGNORE) {
            case_sensitivity = CASE_UPPER_FIRST;
            exact = 0;
        }
        if (accent == ACCENT_IGNORE) {
            accent = ACCENT_RESPECT;
            exact = 0;
        }
    }
    // exact has already been worked out, so a collator that failed to open still yields the right
    // flag.
    if (collator == nullptr) {
        // Nothing to set: ICU would fail on every call.
        return exact;
    }
    // Other punctuation values set no alternate handling and keep ICU's default.
    if (punctuation == PUNCTUATION_PRIMARY) {
        set_attribute(icu, collator, ATTRIBUTE_ALTERNATE_HANDLING, VALUE_NON_IGNORABLE);
    } else if (punctuation == PUNCTUATION_IGNORE || punctuation == PUNCTUATION_QUATERNARY) {
        set_attribute(icu, collator, ATTRIBUTE_ALTERNATE_HANDLING, VALUE_SHIFTED);
    }
    // The strength checks run in order: quaternary punctuation wins, then ignored accents, then
    // ignored case, else tertiary.
    if (punctuation == PUNCTUATION_QUATERNARY) {
        icu.ucol_setStrength(collator, VALUE_QUATERNARY);
    } else if (accent == ACCENT_IGNORE) {
        icu.ucol_setStrength(collator, VALUE_PRIMARY);
        // Primary strength alone would drop case, so the case level is switched on to keep case
        // differences while accents are ignored.
        if (case_sensitivity != CASE_IGNORE) {
            set_attribute(icu, collator, ATTRIBUTE_CASE_LEVEL, VALUE_ON);
        }
    } else if (case_sensitivity == CASE_IGNORE) {
        icu.ucol_setStrength(collator, VALUE_SECONDARY);
    } else {
        icu.ucol_setStrength(collator, VALUE_TERTIARY);
    }
    if (accent == ACCENT_FRENCH) {
        set_attribute(icu, collator, ATTRIBUTE_FRENCH_COLLATION, VALUE_ON);
    }
    // Case-first applies at any strength, including the upper-first forced for quaternary
    // punctuation.
    if (case_sensitivity == CASE_UPPER_FIRST) {
        set_attribute(icu, collator, ATTRIBUTE_CASE_FIRST, VALUE_UPPER_FIRST);
    } else if (case_sensitivity == CASE_LOWER_FIRST) {
        set_attribute(icu, collator, ATTRIBUTE_CASE_FIRST, VALUE_LOWER_FIRST);
    }
    return exact;
}

void ICUCollation::close() {
    if (collator != nullptr) {
        icu->ucol_close(collator);
        // Cleared so a second close, or the close of a moved-from object, makes no ICU call.
        collator = nullptr;
    }
}

UTLocale* ICUCollation::runtime_locale() const { return static_cast<UTLocale*>(locale); }

unsigned ICUCollation::GetUChar32(const unsigned char* text, unsigned len, uint32_t& ch) const {
    if (len == 0) {
        return 0;
    }
    const unsigned char lead = text[0];
    // ASCII bytes decode to themselves before the single-byte map is looked at, so the map is read
    // only for bytes 0x80 and up.
    if (lead < 0x80) {
        ch = lead;
        return 1;
    }
    if (sbcs_map != nullptr) {
        ch = sbcs_map[lead];
        return 1;
    }
    unsigned count = 0;
    uint32_t value = 0;
    // The lead byte sets the length: 0xC3 gives 2 bytes with starting value 0x03, 0xE2 gives 3
    // with 0x02.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        count = 4;
        value = lead & 0x07u;
    } else {
        // Bytes 0x80 to 0xC1 and 0xF8 to 0xFF cannot start a character here, so they decode to
        // nothing and every classification answers 0.
        return 0;
    }
    // A sequence cut off by len is refused rather than read past the end.
    if (count > len) {
        return 0;
    }
    // Trail bytes are taken as they come, unchecked.
    for (unsigned i = 1; i < count; ++i) {
        value = value * 64 + (text[i] & 0x7Fu);
    }
    ch = value;
    return count;
}

unsigned char ICUCollation::do_is_alpha(const unsigned char* text, unsigned len) const {
    uint32_t ch = 0;
    // Text that does not decode is not alphabetic; the same holds for the digit and space checks.
    return GetUChar32(text, len, ch) != 0 && icu->u_isUAlphabetic(static_cast<UChar32>(ch)) != 0 ? 1 : 0;
}

unsigned char ICUCollation::do_is_num(const unsigned char* text, unsigned len) const {
    uint32_t ch = 0;
    return GetUChar32(text, len, ch) != 0 &&
                   icu->u_getIntPropertyValue(static_cast<UChar32>(ch), PROPERTY_NUMERIC_TYPE) == NUMERIC_TYPE_DECIMAL
               ? 1
               : 0;
}

unsigned char ICUCollation::do_is_alphanum(const unsigned char* text, unsigned len) const {
    // Each of the two checks decodes the character again on its own.
    return do_is_alpha(text, len) != 0 || do_is_num(text, len) != 0 ? 1 : 0;
}

unsigned char ICUCollation::do_is_space(const unsigned char* text, unsigned len) const {
    uint32_t ch = 0;
    return GetUChar32(text, len, ch) != 0 && icu->u_isUWhiteSpace(static_cast<UChar32>(ch)) != 0 ? 1 : 0;
}

// Answers 0 for every text, so callers cannot assume case mapping keeps the ICU order.
unsigned ICUCollation::case_translation_preserves_sort_order() const { return 0; }

// The flag that the constructor set from ICU's open warnings.
unsigned ICUCollation::from_default() const { return used_default; }
