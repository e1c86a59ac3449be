#include "convert/utf8_block.h"

#include "locale/packed_collation_order.h"

namespace {

// True when class_bits gives 0xC2-0xDF one trail byte, 0xE0-0xEF two and
// 0xF0-0xF4 three.
bool usual_lengths(const unsigned char* class_bits) {
    if (class_bits == nullptr) {
        return false;
    }
    for (unsigned lead = 0xC2; lead <= 0xF4; ++lead) {
        const unsigned usual_trail_count = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        if ((class_bits[lead] & COLLATION_CLASS_TRAIL_COUNT) != usual_trail_count) {
            return false;
        }
    }
    return true;
}

}  // namespace

a_utf8_block_decoder utf8_block_decoder(const unsigned char* class_bits) {
    if (!usual_lengths(class_bits)) {
        return nullptr;
    }
    // A converter's input is a window of a stream: a character may go on past its end.
    return widest_utf8_block_decoder<e_utf8_strictness::lax, e_utf8_block_reach::whole_blocks>();
}
