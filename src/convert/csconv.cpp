/*
 * Supplies the base converter's default answers (not identity, idle state unknown, no byte map)
 * and reads a character-set row's class table to find how many trail bytes follow a lead byte.
 */
#include "convert/csconv.h"

CharsetConverterBase::CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source)
    : locale(locale), source(source), target(target), valid(0), status(0), options(0) {}

void CharsetConverterBase::Reset() { status = 0; }

unsigned CharsetConverterBase::is_identity() const { return 0; }

bool CharsetConverterBase::is_idle() const { return false; }

const uint16_t* CharsetConverterBase::single_byte_map() const { return nullptr; }

void CharsetConverterBase::close() { valid = 0; }

const unsigned char* charset_class_bits(const CharsetInfo* row) {
    return (row != nullptr && row->packed_order != nullptr) ? row->packed_order->class_bits : nullptr;
}

unsigned charset_trail_count(const CharsetInfo* row, unsigned char lead) {
    const unsigned char* class_bits = charset_class_bits(row);
    // The count is the lead byte's class bits masked with COLLATION_CLASS_TRAIL_COUNT, so with no
    // table every byte counts as having no trail bytes.
    return class_bits != nullptr ? class_bits[lead] & COLLATION_CLASS_TRAIL_COUNT : 0;
}
