// The input and output stream bases: the copy, skip and compare operations
// every stream inherits, and numbers written as text.
#include "core/utstream.h"

#include <algorithm>

#include "core/buffer_sizes.h"
#include "core/gfmt.h"
#include "core/native32.h"
#include "core/native64.h"

namespace {

// append_to's count that means "the whole rest of the stream".
constexpr unsigned COPY_EVERYTHING = 0xFFFFFFFFu;

// Width in which a double is written.
constexpr int DOUBLE_TEXT_WIDTH = 39;

// Room for the decimal text of any 64-bit integer with its sign and NUL.
constexpr unsigned INTEGER_TEXT_SIZE = 21;

// Writes strlen(text) bytes, so text must be NUL-terminated. The count the stream takes is
// ignored, so a stream at its end drops the text silently.
UTOStream& write_text(UTOStream& out, const char* text) {
    stream_write(out, reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(std::strlen(text)));
    return out;
}

}  // namespace

unsigned UTIStream::skip(unsigned n) {
    if (eof || n == 0) {
        return 0;
    }
    // Stack scratch space. Each read asks for at most STREAM_COPY_PIECE_SIZE bytes, so a large n
    // is consumed over several rounds.
    unsigned char discard[STREAM_COPY_PIECE_SIZE];
    unsigned consumed = 0;
    while (consumed < n) {
        unsigned got = stream_read(*this, discard, std::min(n - consumed, STREAM_COPY_PIECE_SIZE));
        consumed += got;
        // A read of zero stops the loop, so a stream that delivers nothing without setting eof
        // cannot spin forever. Unlike append_to, this does not end the stream.
        if (got == 0 || eof) {
            break;
        }
    }
    return consumed;
}

void UTIStream::append_to(UTOStream& sink, unsigned n) {
    if (eof || n == 0 || sink.eof) {
        return;
    }
    // With the whole-rest count, remaining never shrinks. The loop then ends only through an empty
    // read or either stream's eof. min(remaining, piece) is simply the piece size.
    const bool everything = (n == COPY_EVERYTHING);
    unsigned char piece[STREAM_COPY_PIECE_SIZE];
    unsigned remaining = n;
    for (;;) {
        unsigned got = stream_read(*this, piece, std::min(remaining, STREAM_COPY_PIECE_SIZE));
        // An empty read is taken as the end of this stream and sets its eof flag.
        if (got == 0) {
            set_eof();
            return;
        }
        // Bytes read but not taken are dropped. For example, n = 10000 with 4096-byte pieces reads
        // 4096, 4096 and then 1808.
        unsigned taken = stream_write(sink, piece, got);
        if (!everything) {
            remaining -= taken;
        }
        if (eof || remaining == 0 || sink.eof) {
            return;
        }
    }
}

void UTIStream::safe_append_to(UTOStream& sink) {
    while (!eof && !sink.eof) {
        // For a buffered sink, the bytes are read straight into its window, with no scratch copy.
        // A full window calls make_room, which either opens room or sets the sink's eof and so
        // ends the loop.
        if (sink.buffered) {
            UTBufferedOStream& window = static_cast<UTBufferedOStream&>(sink);
            if (window.cursor == window.end) {
                window.make_room();
                continue;
            }
            unsigned room = static_cast<unsigned>(window.end - window.cursor);
            unsigned got = stream_read(*this, window.cursor, room);
            if (got == 0) {
                set_eof();
                return;
            }
            // Advancing the sink's cursor is what marks the bytes as written, per the window
            // contract.
            window.cursor += got;
        } else {
            unsigned char piece[STREAM_SAFE_COPY_PIECE_SIZE];
            unsigned got = stream_read(*this, piece, STREAM_SAFE_COPY_PIECE_SIZE);
            if (got == 0) {
                set_eof();
                return;
            }
            // The count taken is ignored. Bytes the sink refuses are lost, and the loop ends only
            // when the sink's eof flag is set.
            stream_write(sink, piece, got);
        }
    }
}

void UTIStream::set_eof() { eof = 1; }

UTSeekableStream* UTIStream::get_seekable() { return nullptr; }

UTSuspendable* UTIStream::get_suspendable() { return nullptr; }

int UTIStream::compare(UTIStream& other) {
    // Two buffered streams are compared through their windows, and that path answers -1 or 1
    // rather than a byte difference.
    if (buffered && other.buffered) {
        return static_cast<UTBufferedIStream&>(*this).compare(static_cast<UTBufferedIStream&>(other));
    }
    unsigned char mine[STREAM_COMPARE_PIECE_SIZE];
    unsigned char theirs[STREAM_COMPARE_PIECE_SIZE];
    // The piece size starts small and doubles each round up to STREAM_COMPARE_PIECE_SIZE, so an
    // early difference is found after small reads.
    unsigned piece = STREAM_COMPARE_FIRST_PIECE_SIZE;
    for (;;) {
        unsigned got_mine = stream_read(*this, mine, piece);
        unsigned got_theirs = stream_read(other, theirs, piece);
        unsigned common = std::min(got_mine, got_theirs);
        if (common != 0) {
            int difference = std::memcmp(mine, theirs, common);
            if (difference != 0) {
                return difference;
            }
        }
        // The common bytes matched, but the counts differ, so the stream that delivered fewer
        // compares lower. For example, 5 against 8 gives -3.
        if (got_mine != got_theirs) {
            return static_cast<int>(got_mine) - static_cast<int>(got_theirs);
        }
        // Both streams delivered nothing after equal content, so they are equal.
        if (got_mine == 0) {
            return 0;
        }
        piece = std::min(piece * 2, STREAM_COMPARE_PIECE_SIZE);
    }
}

void UTOStream::set_eof() { eof = 1; }

UTSuspendable* UTOStream::get_suspendable() { return nullptr; }

// Widened to int so that one formatter serves both widths.
UTOStream& UTOStream::operator<<(short value) { return *this << static_cast<int>(value); }

UTOStream& UTOStream::operator<<(unsigned short value) { return *this << static_cast<unsigned int>(value); }

UTOStream& UTOStream::operator<<(int value) {
    char text[INTEGER_TEXT_SIZE];
    // Size 21 holds the longest 64-bit text, "-9223372036854775808" (20 characters), plus its NUL.
    // The digits go to the stream through the pointer that the conversion returns.
    return write_text(*this, i32toa(value, text, 10));
}

UTOStream& UTOStream::operator<<(unsigned int value) {
    char text[INTEGER_TEXT_SIZE];
    return write_text(*this, u32toa(value, text, 10));
}

// long is widened to long long, so the 64-bit formatter serves every width of long.
UTOStream& UTOStream::operator<<(long value) { return *this << static_cast<long long>(value); }

UTOStream& UTOStream::operator<<(unsigned long value) { return *this << static_cast<unsigned long long>(value); }

UTOStream& UTOStream::operator<<(long long value) {
    char text[INTEGER_TEXT_SIZE];
    return write_text(*this, i64toa(value, text, 10));
}

UTOStream& UTOStream::operator<<(unsigned long long value) {
    char text[INTEGER_TEXT_SIZE];
    return write_text(*this, u64toa(value, text, 10));
}

UTOStream& UTOStream::operator<<(double value) {
    char text[DOUBLE_TEXT_WIDTH];
    // The returned length tells how many characters to write, and only a positive length writes
    // anything.
    int length = gfmt(value, text, DOUBLE_TEXT_WIDTH);
    if (length > 0) {
        stream_write(*this, reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(length));
    }
    return *this;
}
