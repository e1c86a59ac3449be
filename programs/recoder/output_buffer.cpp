/*
 * Flushes through the base buffer, then ends itself once the sink ends.
 */
#include "output_buffer.h"

void StoppingOStreamBuffer::make_room() {
    UTOStreamBuffer::make_room();
    if (sink->eof) {
        set_eof();
    }
}
