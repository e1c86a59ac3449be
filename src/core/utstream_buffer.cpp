// Streams that buffer another stream through the caller's storage.
#include "core/utstream.h"

void UTIStreamBuffer::refill() {
    unsigned got = stream_read(*source, buffer, size);
    if (got == 0) {
        set_eof();
        return;
    }
    cursor = buffer;
    end = buffer + got;
}

UTOStreamBuffer::~UTOStreamBuffer() { write_pending(); }

void UTOStreamBuffer::set_eof() {
    write_pending();
    UTBufferedOStream::set_eof();
}

void UTOStreamBuffer::make_room() {
    if (eof) {
        return;
    }
    if (size == 0) {
        set_eof();
        return;
    }
    write_pending();
    cursor = buffer;
    end = buffer + size;
}

// Hands [buffer, cursor) to the sink; a closed window holds nothing pending.
void UTOStreamBuffer::write_pending() {
    if (cursor == nullptr || cursor == buffer) {
        return;
    }
    stream_write(*sink, buffer, static_cast<unsigned>(cursor - buffer));
    cursor = buffer;
}
