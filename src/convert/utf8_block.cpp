#include "convert/utf8_block.h"

#include "locale/packed_collation_order.h"

namespace {

// True when class_bits gives 0xC2-0xDF one trail byte and 0xE0-0xEF two.
bool usual_lengths(const unsigned char* class_bits) {
    if (class_bits == nullptr) {
        return false;
    }
    for (unsigned lead = 0xC2; lead <= 0xEF; ++lead) {
        const unsigned usual_trail_count = lead < 0xE0 ? 1 : 2;
        if ((class_bits[lead] & COLLATION_CLASS_TRAIL_COUNT) != usual_trail_count) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool utf8_block_decoding_applies(const unsigned char* class_bits) {
    return usual_lengths(class_bits) && block_coding_available();
}
