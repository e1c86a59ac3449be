// Lookups over the static character-set, language and collation tables.
#include "locale/utlocale_base.h"

#include "core/stricmp.h"

namespace {

// ZOR_LID of the last language row that a language id can name; the empty
// row after it is reachable only through its platform id.
constexpr ZOR_LID LAST_LANGUAGE_ID = 25;

// Each is matched against the whole label with stricmp, so a label with extra text, such as a
// trailing blank, matches none of them.
const char* const UNKNOWN_CHARSET_LABELS[] = {"none", "null", "unspecified", "unknown"};

// A NULL field never matches, so rows without an alternate label or ISO code are still searched by
// their other fields and stricmp is never handed NULL.
bool equals_ignoring_case(const char* field, const char* text) { return field != nullptr && stricmp(field, text) == 0; }

}  // namespace

const CharsetInfo* UTLocaleBase::GetCharsetInfoFromLabel(const char* label, uint32_t kinds) {
    if (label == nullptr) return nullptr;
    // Table order settles ties: when two rows accept the same label under kinds, the earlier row
    // is returned.
    for (const CharsetInfo& row : _charset_info) {
        if (row.match_label(label, kinds)) return &row;
    }
    return nullptr;
}

const CharsetInfo* UTLocaleBase::GetCharsetInfoFromLegacyLibCID(int32_t id) {
    // There is no guard on id, so the first row whose legacy id equals it wins and any later row
    // with the same id cannot be reached here.
    for (const CharsetInfo& row : _charset_info) {
        if (row.legacy_lib_id == id) return &row;
    }
    return nullptr;
}

const CharsetInfo* UTLocaleBase::GetCharsetInfoFromMicrosoftCID(int32_t code_page) {
    for (const CharsetInfo& row : _charset_info) {
        if (row.microsoft_code_page == code_page) return &row;
    }
    return nullptr;
}

unsigned UTLocaleBase::isAcceptableUnknownCharsetLabel(const char* label) {
    if (label == nullptr) return 1;
    // Returns at the first match; any other label, including "", gives 0.
    for (const char* unknown : UNKNOWN_CHARSET_LABELS) {
        if (stricmp(label, unknown) == 0) return 1;
    }
    return 0;
}

const LanguageInfo* UTLocaleBase::GetLanguageInfoFromPlatformLID(int32_t id) {
    for (const LanguageInfo& row : _language_info) {
        // The -1 test keeps rows without a platform id out, so asking for -1 yields NULL rather
        // than the first such row.
        if (row.platform_id != -1 && row.platform_id == id) return &row;
    }
    return nullptr;
}

const LanguageInfo* UTLocaleBase::GetLanguageInfoFromLabel(const char* label) {
    if (label == nullptr) return nullptr;
    // All three fields of a row are tried before the next row, so an earlier row's ISO code beats
    // a later row's label.
    for (const LanguageInfo& row : _language_info) {
        if (equals_ignoring_case(row.label, label) || equals_ignoring_case(row.alternate_label, label) ||
            equals_ignoring_case(row.iso_code, label)) {
            return &row;
        }
    }
    return nullptr;
}

const LanguageInfo* UTLocaleBase::GetLanguageInfoFromZorLID(ZOR_LID id) {
    // Both ends are checked: 25 returns &_language_info[25], while 26 and any negative id return
    // NULL.
    if (id < 0 || id > LAST_LANGUAGE_ID) return nullptr;
    return &_language_info[id];
}

const CollationInfo* UTLocaleBase::GetCollationInfoFromLabel(const char* label) {
    if (label == nullptr) return nullptr;
    for (const CollationInfo& row : _collation_info) {
        if (stricmp(row.label, label) == 0) return &row;
    }
    return nullptr;
}

const CollationInfo* UTLocaleBase::GetDefaultCollation() { return GetCollationInfoFromLabel("ISO_BINENG"); }

const CollationInfo* UTLocaleBase::GetCollationInfoFromCharsetLang(const CharsetInfo* charset,
                                                                   const LanguageInfo* language) {
    if (charset == nullptr) return nullptr;
    // GB18030 has no collations of its own; it sorts as GBK.
    if (charset == GetCharsetInfoFromLabel("GB18030", 0xFFFFFFFF)) charset = GetCharsetInfoFromLabel("GBK", 0xFFFFFFFF);

    // A NULL language keeps index 0, which becomes mask bit 1 below.
    unsigned language_row = 0;
    if (language != nullptr) {
        // A pointer outside the table has no row index, so it yields NULL instead of a shift by a
        // meaningless index.
        if (language < _language_info || language >= _language_info + LANGUAGE_INFO_COUNT) return nullptr;
        language_row = static_cast<unsigned>(language - _language_info);
    }
    // Example: language row 3 gives bit 0x8, so a collation row with mask 0x9 is the default for
    // language rows 0 and 3.
    const uint32_t language_bit = uint32_t{1} << language_row;
    for (const CollationInfo& row : _collation_info) {
        if (row.charset == charset && (row.default_for_language_mask & language_bit) != 0) return &row;
    }
    return nullptr;
}
