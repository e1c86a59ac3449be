// Collation rows: the language list of a mask and the custom rows built from
// user-defined collation records.
#include "locale/collation_info.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "core/utassert.h"
#include "core/utmem.h"
#include "core/utstr.h"
#include "locale/custom_collation_info.h"
#include "locale/utlocale_base.h"

namespace {

// Where the assertion of a static row's order says it was raised: the unit
// and line that the product's assertion reports have always named.
constexpr const char* ASSERTION_SOURCE = "utils/locale/utlocale";
constexpr int ASSERTION_LINE = 477;

// The highest language row a mask bit can name.
constexpr unsigned HIGHEST_LANGUAGE_ROW = 25;

// A custom row and everything it owns, in one block: one allocation to fail,
// one to free. Each text holds a whole record field and its NUL.
struct a_custom_collation_block {
    CollationInfo info;
    char label[CUSTOM_COLLATION_LABEL_SIZE + 1];
    char case_sensitive_order[CUSTOM_COLLATION_ORDER_NAME_SIZE + 1];
    char case_insensitive_order[CUSTOM_COLLATION_ORDER_NAME_SIZE + 1];
    char description[CUSTOM_COLLATION_DESCRIPTION_SIZE + 1];
    a_packed_collation_order order;
};

// Copies a record field, which need not hold a NUL, into out (field_size + 1
// bytes) and NUL-terminates it.
template <unsigned field_size>
void copy_record_field(char (&out)[field_size + 1], const char (&field)[field_size]) {
    const unsigned length = ut_strnlen(field, field_size);
    std::memcpy(out, field, length);
    out[length] = '\0';
}

const CharsetInfo* charset_of_record(const a_custom_collation_info& record) {
    if (record.type == COLLATION_TYPE_ICU) return nullptr;
    char label[CUSTOM_COLLATION_CHARSET_LABEL_SIZE + 1];
    copy_record_field(label, record.charset_label);
    const CharsetInfo* charset = UTLocaleBase::GetCharsetInfoFromLabel(label, CS_LABEL_IANA);
    return charset != nullptr ? charset : UTLocaleBase::GetCharsetInfoFromLabel(label, 0xFFFFFFFF);
}

}  // namespace

unsigned CollationInfo::GetLanguagesList(char* out, unsigned size, const char* separator, uint32_t mask) {
    if (out == nullptr) return 0;
    if (size != 0) out[0] = '\0';
    if (separator == nullptr) separator = "";
    unsigned started = 0;
    for (int row = HIGHEST_LANGUAGE_ROW; row >= 0; --row) {
        if ((mask & (uint32_t{1} << row)) == 0) continue;
        if (started && !ut_strcat(out, size, separator)) return 0;
        if (!ut_strcat(out, size, UTLocaleBase::_language_info[row].iso_code)) return 0;
        started = 1;
    }
    return 1;
}

CollationInfo* CollationInfo::create_custom(const a_custom_collation_info* record) {
    if (record == nullptr) return nullptr;
    void* memory = ut_alloc(sizeof(a_custom_collation_block));
    if (memory == nullptr) return nullptr;
    a_custom_collation_block* block = new (memory) a_custom_collation_block{};

    copy_record_field(block->label, record->label);
    copy_record_field(block->case_sensitive_order, record->case_sensitive_order);
    copy_record_field(block->case_insensitive_order, record->case_insensitive_order);
    copy_record_field(block->description, record->description);
    block->order = record->order;

    CollationInfo& info = block->info;
    info.label = block->label;
    info.charset = charset_of_record(*record);
    info.type = record->type;
    info.custom = 1;
    info.custom_packed_order = &block->order;

    const CollationInfo* base = UTLocaleBase::GetCollationInfoFromLabel(block->label);
    if (base != nullptr) {
        // The base row's names are static text, so they are shared, not copied.
        info.case_sensitive_order =
            block->case_sensitive_order[0] != '\0' ? block->case_sensitive_order : base->case_sensitive_order;
        info.case_insensitive_order =
            block->case_insensitive_order[0] != '\0' ? block->case_insensitive_order : base->case_insensitive_order;
        info.language_mask = base->language_mask;
        info.default_for_language_mask = base->default_for_language_mask;
        info.description_id = base->description_id;
        info.listing_flag = base->listing_flag;
    } else {
        info.case_sensitive_order = block->case_sensitive_order;
        info.case_insensitive_order = block->case_insensitive_order;
        info.custom_description = block->description;
    }
    return &block->info;
}

void CollationInfo::destroy_custom(CollationInfo* collation) {
    if (collation == nullptr || !collation->custom) return;
    static_assert(offsetof(a_custom_collation_block, info) == 0, "a custom row starts its block");
    a_custom_collation_block* block = reinterpret_cast<a_custom_collation_block*>(collation);
    block->~a_custom_collation_block();
    ut_free(block);
}

const a_packed_collation_order* CollationInfo::get_packed_collation_for_custom_collation() const {
    if (!custom) UT_AssertStrFn("Illegal function call for non-custom collation.", ASSERTION_SOURCE, ASSERTION_LINE);
    return custom_packed_order;
}
