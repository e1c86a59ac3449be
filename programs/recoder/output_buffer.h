// The output buffer between recoder's converting stream and its output file.
#pragma once

#include "core/utstream.h"

// A UTOStreamBuffer that ends itself as soon as its sink stops taking bytes,
// so that a failed write stops the conversion instead of converting the rest
// of the input into a sink that drops it.
class StoppingOStreamBuffer : public UTOStreamBuffer {
public:
    StoppingOStreamBuffer(UTOStream& sink_stream, unsigned char* storage, unsigned storage_size)
        : UTOStreamBuffer(sink_stream, storage, storage_size) {}

    // Writes the pending bytes to the sink and opens the whole buffer again;
    // ends this stream (closing the window) when the sink is at its end.
    void make_room() override;
};
