// One row of the collation table: the collation's name, its character set,
// the legacy sort orders behind it and the languages it serves.
#pragma once

#include <cstdint>

#include "locale/charset_info.h"
#include "locale/packed_collation_order.h"

// Collation types.
inline constexpr uint8_t COLLATION_TYPE_LEGACY = 'L';  // table-driven
inline constexpr uint8_t COLLATION_TYPE_ICU = 'I';

// The highest language bit a mask may hold: bit n stands for language row n.
inline constexpr uint32_t COLLATION_LANGUAGE_BITS = 0x3FFFFFF;

struct a_custom_collation_info;
class UTLangStringBase;

// Static rows are constant-initialised aggregates with a trivial destructor,
// so the table needs no code before main or at exit. A custom row is made and
// released by create_custom and destroy_custom, which own its texts and order.
struct CollationInfo {
    const char* label;
    const CharsetInfo* charset;          // null for an ICU collation
    const char* case_sensitive_order;    // legacy sort-order name, or null
    const char* case_insensitive_order;  // legacy sort-order name, or null
    uint32_t language_mask;              // languages the collation serves
    uint32_t default_for_language_mask;  // languages whose default it is for its character set
    uint32_t description_id;             // message id of the description
    uint8_t listing_flag;                // rows with 0 are listed first
    uint8_t type;                        // COLLATION_TYPE_LEGACY or COLLATION_TYPE_ICU
    uint8_t custom;                      // 0 in the static table
    // A collation built from a custom record owns these; null in the static table.
    const char* custom_description = nullptr;
    const a_packed_collation_order* custom_packed_order = nullptr;

    // Writes into (out, size) the ISO codes of the languages whose bits are set
    // in mask, from bit 25 down to bit 0, joined by separator (NULL counts as "");
    // bits above 25 are ignored. Returns 1, or 0 as soon as a piece does not fit
    // (out then holds what fitted) and for a NULL out. out is NUL-terminated
    // whenever size is not 0.
    static unsigned GetLanguagesList(char* out, unsigned size, const char* separator, uint32_t mask);

    // Builds a custom row from a user-defined collation record, every text field
    // bounded by its size in the record: label, type and packed order from the
    // record; the character set by its label (none for type 'I'); legacy names,
    // masks, description and listing flag from the static row of the same label,
    // or from the record when there is none. Returns NULL for a NULL record or
    // when memory runs out. Release the row with destroy_custom.
    static CollationInfo* create_custom(const a_custom_collation_info* record);

    // Releases a row made by create_custom with everything it owns; NULL and
    // static rows are left alone.
    static void destroy_custom(CollationInfo* collation);

    // The packed order a custom row owns. On a static row this is an assertion
    // failure ("Illegal function call for non-custom collation."), which ends
    // the process.
    const a_packed_collation_order* get_packed_collation_for_custom_collation() const;

    // The collation's description into (out, size): a custom row without a
    // description id copies its own text (cut to size - 1 bytes) and returns
    // its length; every other row asks strings for its description id
    // (UTLangStringBase::GetString). Defined with the message strings.
    unsigned get_description(UTLangStringBase& strings, char* out, unsigned size) const;
};
