// Collation specs: a collation label with its tailoring options in
// brackets, «LABEL(options)» or «LABEL{options}».
#include "locale/utlocale_base.h"

#include <cstdint>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "locale/utcolltailoring.h"

namespace {

// The row of the language whose ICU collations default to upper case first
// with accents respected, and the character-set labels that imply it.
constexpr ZOR_LID JAPANESE_LANGUAGE_ID = 4;
const char* const JAPANESE_CHARSET_LABELS[] = {"sjis", "EUC-JP"};

// The longest options text a 32-bit length can copy.
constexpr size_t LONGEST_OPTIONS_TEXT = UINT32_MAX - 1;

// The opening bracket of spec's options: its first '(', else its first '{', else NULL.
const char* find_options_bracket(const char* spec) {
    const char* bracket = std::strchr(spec, '(');
    return bracket != nullptr ? bracket : std::strchr(spec, '{');
}

// 1 when spec's label part fits the label buffer; *bracket is its options bracket or NULL.
unsigned label_part_fits(const char* spec, const char** bracket) {
    char label[COLLATION_LABEL_SIZE];
    return UTLocaleBase::GetCollationLabel(spec, label, sizeof label, bracket);
}

// Applies the options after bracket to tailoring: the text up to the matching
// closing bracket, which must end the text (trailing blanks aside).
unsigned apply_bracketed_options(const char* bracket, UTCollationTailoring* tailoring, unsigned flag) {
    const char closing = *bracket == '{' ? '}' : ')';
    const char* options = bracket + 1;
    size_t length = std::strlen(options);
    while (length > 1 && options[length - 1] == ' ')
        --length;
    if (length == 0 || options[length - 1] != closing) return 0;
    if (length - 1 > LONGEST_OPTIONS_TEXT) return 0;
    char* copy = ut_strndup(options, static_cast<unsigned>(length - 1));
    if (copy == nullptr) return 0;
    const unsigned accepted = tailoring->Set(copy, flag);
    ut_free(copy);
    return accepted;
}

// For a Japanese user (by language, or by a Shift_JIS or EUC-JP character set
// found without KVCHARSET) an ICU collation puts upper case first and respects
// accents; anyone else's tailoring is left as it came.
void apply_os_tailoring_defaults(UTCollationTailoring* tailoring) {
    bool japanese = UTLocaleBase::FindOSLanguage(1) == UTLocaleBase::GetLanguageInfoFromZorLID(JAPANESE_LANGUAGE_ID);
    const CharsetInfo* charset = UTLocaleBase::FindOSCharset(0);
    for (const char* label : JAPANESE_CHARSET_LABELS)
        japanese = japanese || charset->match_label(label, 0xFFFFFFFF);
    if (!japanese) return;
    tailoring->SetCaseSensitivity(CASE_UPPER_FIRST);
    tailoring->SetAccentSensitivity(ACCENT_RESPECT);
}

}  // namespace

unsigned UTLocaleBase::GetCollationLabel(const char* spec, char* out, unsigned size, const char** bracket) {
    if (bracket != nullptr) *bracket = nullptr;
    if (spec == nullptr) {
        if (size != 0) out[0] = '\0';
        return 0;
    }
    const char* options = find_options_bracket(spec);
    if (bracket != nullptr) *bracket = options;
    const size_t label_length = options != nullptr ? static_cast<size_t>(options - spec) : std::strlen(spec);
    if (size == 0) return 0;
    const size_t copied = label_length < size ? label_length : size - 1;
    std::memcpy(out, spec, copied);
    out[copied] = '\0';
    return copied == label_length;
}

unsigned UTLocaleBase::do_GetCollationTailoring(const char* bracket, UTCollationTailoring* tailoring, unsigned flag) {
    if (tailoring == nullptr) return 0;
    tailoring->clear_valid();
    if (bracket == nullptr) return tailoring->Set("", 0);
    return apply_bracketed_options(bracket, tailoring, flag);
}

unsigned UTLocaleBase::GetCollationTailoring(const char* spec, UTCollationTailoring* tailoring, unsigned flag) {
    if (tailoring == nullptr) return 0;
    tailoring->clear_valid();
    const char* bracket = nullptr;
    if (spec == nullptr || !label_part_fits(spec, &bracket)) return 0;
    return do_GetCollationTailoring(bracket, tailoring, flag);
}

const CollationInfo* UTLocaleBase::GetCollationInfoAndTailoring(const char* spec, UTCollationTailoring* tailoring,
                                                                unsigned* found) {
    unsigned found_here = 0;
    if (found == nullptr) found = &found_here;
    *found = 0;
    if (tailoring == nullptr) return nullptr;
    tailoring->clear_valid();

    char label[COLLATION_LABEL_SIZE];
    const char* bracket = nullptr;
    if (spec == nullptr || !GetCollationLabel(spec, label, sizeof label, &bracket)) return nullptr;
    const CollationInfo* collation = GetCollationInfoFromLabel(label);
    if (collation == nullptr) return nullptr;
    *found = 1;

    if (bracket == nullptr) {
        tailoring->Set("", 0);
        return collation;
    }
    // Legacy collations honour only the case option, and only as Respect or Ignore.
    const unsigned respect_only = collation->type == COLLATION_TYPE_LEGACY ? 1 : 0;
    return apply_bracketed_options(bracket, tailoring, respect_only) ? collation : nullptr;
}

const CollationInfo* UTLocaleBase::GetCollationTailoringDefaults(const char* spec, UTCollationTailoring* tailoring) {
    char label[COLLATION_LABEL_SIZE];
    if (spec == nullptr || !GetCollationLabel(spec, label, sizeof label, nullptr)) return nullptr;
    const CollationInfo* collation = GetCollationInfoFromLabel(label);
    if (collation == nullptr) return nullptr;
    if (collation->type == COLLATION_TYPE_ICU && tailoring != nullptr) apply_os_tailoring_defaults(tailoring);
    return collation;
}
