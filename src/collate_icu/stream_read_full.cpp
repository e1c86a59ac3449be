/*
 * Turns the partial reads and refills of streams into whole counts. Reads are repeated until n
 * bytes come or one read delivers nothing, and an empty window is refilled until it shows bytes or
 * the stream ends.
 */
#include "collate_icu/stream_read_full.h"

#include <algorithm>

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

unsigned text_in_window(UTBufferedIStream& s, unsigned len) {
    if (len == 0) return 0;
    while (s.cursor == s.end && !s.eof) {
        s.refill();
    }
    return static_cast<unsigned>(std::min<size_t>(static_cast<size_t>(s.end - s.cursor), len));
}
