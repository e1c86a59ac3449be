#include "collate_icu/stream_read_full.h"

unsigned stream_read_full(UTIStream& s, unsigned char* buf, unsigned n) {
    unsigned delivered = 0;
    while (delivered < n) {
        const unsigned got = stream_read(s, buf + delivered, n - delivered);
        if (got == 0) {
            break;
        }
        delivered += got;
    }
    return delivered;
}

size_t filled_window(UTBufferedIStream& s) {
    while (s.cursor == s.end && !s.eof) {
        s.refill();
    }
    return static_cast<size_t>(s.end - s.cursor);
}
