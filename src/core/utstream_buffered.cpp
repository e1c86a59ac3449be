// The buffered stream bases (reads and writes through the window) and the
// streams over a caller's memory block.
#include <algorithm>
#include <climits>

#include "core/utstream.h"

namespace {

// append_to's count that means "the whole rest of the stream".
constexpr unsigned COPY_EVERYTHING = 0xFFFFFFFFu;

// Bytes left in a window; a closed window (NULL, NULL) holds none.
template <typename Byte>
size_t window_length(const Byte* cursor, const Byte* end) {
    // A closed window (NULL, NULL) gives 0, so at eof every fast path below takes nothing.
    return static_cast<size_t>(end - cursor);
}

// The difference of two window lengths as an int of the same sign.
int length_difference(size_t first, size_t second) {
    // Clamped to INT_MAX so a large difference cannot overflow or flip sign. For example, first 10
    // and second 3 give 7.
    if (first > second) {
        return static_cast<int>(std::min<size_t>(first - second, INT_MAX));
    }
    return -static_cast<int>(std::min<size_t>(second - first, INT_MAX));
}

}  // namespace

unsigned UTBufferedIStream::skip(unsigned n) {
    size_t available = window_length(cursor, end);
    // Served from the window even at eof. n = 0 always returns here without a refill.
    if (n <= available) {
        cursor += n;
        return n;
    }
    if (eof) {
        return 0;
    }
    unsigned passed = 0;
    for (;;) {
        // Passes whatever the window holds, up to the bytes still wanted.
        unsigned step = static_cast<unsigned>(std::min<size_t>(window_length(cursor, end), n - passed));
        cursor += step;
        passed += step;
        if (passed == n) {
            break;
        }
        // refill either installs a window or sets eof. Setting eof closes the window, so the next
        // step is 0.
        refill();
        if (eof) {
            break;
        }
    }
    return passed;
}

void UTBufferedIStream::append_to(UTOStream& sink, unsigned n) {
    if (eof || n == 0 || sink.eof) {
        return;
    }
    const bool everything = (n == COPY_EVERYTHING);
    unsigned wanted = n;
    // With the whole-rest count, wanted stays at n, so only eof or a sink at its end stops the
    // loop.
    while (!eof && wanted != 0) {
        if (cursor == end) {
            refill();
            continue;
        }
        unsigned offered = static_cast<unsigned>(std::min<size_t>(window_length(cursor, end), wanted));
        // The cursor advances only by the count the sink took. Bytes the sink refused therefore
        // stay unread in this stream, unlike in the unbuffered copy.
        cursor += stream_write(sink, cursor, offered);
        if (sink.eof) {
            return;
        }
        if (!everything) {
            // Subtracting offered is exact here, since a sink that took fewer has already returned
            // through its eof check.
            wanted -= offered;
        }
    }
}

void UTBufferedIStream::set_eof() {
    UTIStream::set_eof();
    // Closing the window makes stream_read's fast path and the counted loops see zero bytes.
    cursor = nullptr;
    end = nullptr;
}

unsigned UTBufferedIStream::do_get(unsigned char* buf, unsigned n) {
    if (n <= window_length(cursor, end)) {
        if (n != 0) {
            std::memcpy(buf, cursor, n);
            cursor += n;
        }
        return n;
    }
    if (eof) {
        return 0;
    }
    unsigned delivered = 0;
    for (;;) {
        unsigned step = static_cast<unsigned>(std::min<size_t>(window_length(cursor, end), n - delivered));
        if (step != 0) {
            std::memcpy(buf + delivered, cursor, step);
            cursor += step;
            delivered += step;
        }
        if (delivered == n) {
            break;
        }
        refill();
        if (eof) {
            break;
        }
    }
    return delivered;
}

int UTBufferedIStream::compare(UTBufferedIStream& other) {
    for (;;) {
        // Refill only an exhausted window of a stream that has not ended. Both streams are
        // refilled before comparing.
        if (cursor == end && !eof) {
            refill();
        }
        if (other.cursor == other.end && !other.eof) {
            other.refill();
        }
        size_t common = std::min(window_length(cursor, end), window_length(other.cursor, other.end));
        if (common != 0) {
            // Both cursors advance past the common bytes even when they differ.
            int difference = std::memcmp(cursor, other.cursor, common);
            cursor += common;
            other.cursor += common;
            if (difference != 0) {
                return difference < 0 ? -1 : 1;
            }
        }
        // Once either stream has ended, the bytes left in the windows decide. For example, 0 left
        // here and 4 left there gives -4.
        if (eof || other.eof) {
            return length_difference(window_length(cursor, end), window_length(other.cursor, other.end));
        }
        // Neither stream has ended, yet no bytes could be compared, so the result is equal.
        if (common == 0) {
            return 0;
        }
    }
}

void UTBufferedOStream::set_eof() {
    UTOStream::set_eof();
    cursor = nullptr;
    end = nullptr;
}

unsigned UTBufferedOStream::do_put(const unsigned char* data, unsigned n) {
    // Taken from the window whenever it fits, which at eof is only n = 0.
    if (n <= window_length(cursor, end)) {
        if (n != 0) {
            std::memcpy(cursor, data, n);
            cursor += n;
        }
        return n;
    }
    if (eof || n == 0) {
        return 0;
    }
    unsigned taken = 0;
    for (;;) {
        unsigned step = static_cast<unsigned>(std::min<size_t>(window_length(cursor, end), n - taken));
        if (step != 0) {
            std::memcpy(cursor, data + taken, step);
            cursor += step;
            taken += step;
        }
        if (taken == n) {
            break;
        }
        // make_room passes the window on and opens room, or sets eof, which ends the loop.
        make_room();
        if (eof) {
            break;
        }
    }
    return taken;
}

// The block is the only window, so once it is consumed the stream ends.
void UTBufIStream::refill() { set_eof(); }

// The block is the only window, so once it is full further output is refused.
void UTBufOStream::make_room() { set_eof(); }
