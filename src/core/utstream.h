// Byte streams: the input and output bases, the buffered bases that expose a
// window of bytes, streams over a caller's memory block and streams that buffer
// another stream. No stream throws or prints: a stream reports that it can
// deliver or take nothing more by setting its eof flag.
//
// The window contract of the buffered streams:
// - A reader consumes [cursor, end); when it needs more it calls refill(),
//   which installs a new non-empty window or calls set_eof(). Callers loop
//   (copy, refill, check eof), so a refill that leaves the window empty
//   without setting eof is simply called again.
// - A writer fills [cursor, end); when the window is full it calls make_room(),
//   which passes the window's bytes on and installs a window with room, or
//   calls set_eof() when no more output can be taken.
// - set_eof() closes the window (cursor = end = NULL), so every fast path then
//   takes or delivers nothing.
// - A user may read or write the window directly, advancing cursor itself and
//   never passing end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class UTOStream;
class UTSeekableStream;
struct an_mbcs_character;
class UTSuspendable;

// Input stream base. eof only ever goes from 0 to 1; buffered is 1 exactly for
// the streams derived from UTBufferedIStream, whose window may then be read.
class UTIStream {
public:
    uint32_t eof;
    uint32_t buffered;

    UTIStream() : eof(0), buffered(0) {}
    virtual ~UTIStream() = default;
    UTIStream(const UTIStream&) = delete;
    UTIStream& operator=(const UTIStream&) = delete;

    // Reads and discards up to n bytes, in pieces of at most 4096. Returns the
    // count consumed: 0 when the stream is at its end or n is 0; less than n
    // when a read delivered nothing or the stream reached its end.
    virtual unsigned skip(unsigned n);

    // Copies up to n bytes (0xFFFFFFFF: the whole rest, however long) to sink in
    // pieces of at most 4096 bytes. A read that delivers nothing ends this
    // stream. Stops when this stream or sink reaches its end; bytes read but
    // not taken by a sink at its end are dropped.
    virtual void append_to(UTOStream& sink, unsigned n);

    // Copies the whole rest of this stream to sink, straight into the sink's
    // window when it has one. A read that delivers nothing ends this stream.
    // Stops when either stream reaches its end.
    virtual void safe_append_to(UTOStream& sink);

    // Ends the stream: nothing more is delivered.
    virtual void set_eof();

    // No stream of this family is seekable: returns NULL.
    virtual UTSeekableStream* get_seekable();

    // The stream's suspendable part; NULL for every stream of this family.
    virtual UTSuspendable* get_suspendable();

    // Reads up to n bytes into buf. Returns the count delivered; 0 once the
    // stream is at its end.
    virtual unsigned do_get(unsigned char* buf, unsigned n) = 0;

    // Compares the rest of this stream with the rest of other, consuming both up
    // to the point that decides. Returns a negative number, 0 or a positive
    // number; a stream that ends first compares lower.
    int compare(UTIStream& other);

    // Reads one character into ch (collate/utcollation.h): its lead byte, then
    // as many trail bytes as the class table of ch.collation announces (none
    // when that is NULL), fewer when the stream ends. At the end of the stream
    // the record is cleared (length 0, bytes and reader fields 0). Defined with
    // the collations, whose class table it reads.
    void do_get_mbcs(an_mbcs_character& ch);

protected:
    explicit UTIStream(uint32_t buffered_flag) : eof(0), buffered(buffered_flag) {}
};

// Output stream base, with the same eof and buffered flags as UTIStream.
class UTOStream {
public:
    uint32_t eof;
    uint32_t buffered;

    UTOStream() : eof(0), buffered(0) {}
    virtual ~UTOStream() = default;
    UTOStream(const UTOStream&) = delete;
    UTOStream& operator=(const UTOStream&) = delete;

    // Ends the stream: nothing more is taken.
    virtual void set_eof();

    // The stream's suspendable part; NULL for every stream of this family.
    virtual UTSuspendable* get_suspendable();

    // Writes up to n bytes from data. Returns the count taken; 0 once the
    // stream is at its end.
    virtual unsigned do_put(const unsigned char* data, unsigned n) = 0;

    // Write the decimal text of the value (no terminator) and return the
    // stream. A stream at its end takes nothing.
    UTOStream& operator<<(short value);
    UTOStream& operator<<(unsigned short value);
    UTOStream& operator<<(int value);
    UTOStream& operator<<(unsigned int value);
    UTOStream& operator<<(long value);
    UTOStream& operator<<(unsigned long value);
    UTOStream& operator<<(long long value);
    UTOStream& operator<<(unsigned long long value);

    // Writes the value as gfmt shows it in 39 characters (0.5 is ".5"); an
    // infinity or NaN writes nothing. Returns the stream.
    UTOStream& operator<<(double value);

protected:
    explicit UTOStream(uint32_t buffered_flag) : eof(0), buffered(buffered_flag) {}
};

// Input stream whose bytes are read from the window [cursor, end).
class UTBufferedIStream : public UTIStream {
public:
    const unsigned char* cursor;
    const unsigned char* end;

    explicit UTBufferedIStream(const unsigned char* window_start = nullptr, const unsigned char* window_end = nullptr)
        : UTIStream(1), cursor(window_start), end(window_end) {}

    // Passes over up to n bytes of the window, refilling it as needed. Returns
    // the count passed: less than n only when the stream reached its end.
    unsigned skip(unsigned n) override;

    // As UTIStream::append_to, offering the sink the window's bytes directly.
    void append_to(UTOStream& sink, unsigned n) override;

    // Ends the stream and closes the window.
    void set_eof() override;

    // Copies up to n bytes into buf from the window, refilling it as needed.
    // Returns n when the window holds them (even at eof), else the count
    // delivered before the stream reached its end.
    unsigned do_get(unsigned char* buf, unsigned n) override;

    // Installs the next non-empty window, or calls set_eof() when there is none.
    virtual void refill() = 0;

    using UTIStream::compare;

    // Compares the rests of two buffered streams window by window, consuming
    // both. Returns -1 or 1 at the first differing byte; when one stream ends
    // first, the difference of the bytes left in the two windows (negative
    // when this stream ended first); 0 when both end together.
    int compare(UTBufferedIStream& other);
};

// Output stream whose bytes are written into the window [cursor, end).
class UTBufferedOStream : public UTOStream {
public:
    unsigned char* cursor;
    unsigned char* end;

    explicit UTBufferedOStream(unsigned char* window_start = nullptr, unsigned char* window_end = nullptr)
        : UTOStream(1), cursor(window_start), end(window_end) {}

    // Ends the stream and closes the window.
    void set_eof() override;

    // Copies n bytes from data into the window, making room as needed. Returns
    // n when they fit, else the count taken before the stream reached its end
    // (0 when it was at its end already or n is 0).
    unsigned do_put(const unsigned char* data, unsigned n) override;

    // Passes the window's bytes on and installs a window with room, or calls
    // set_eof() when no more output can be taken.
    virtual void make_room() = 0;
};

// Input stream over a caller's memory block (not copied, not owned).
class UTBufIStream : public UTBufferedIStream {
public:
    UTBufIStream(const void* block, unsigned length)
        : UTBufferedIStream(static_cast<const unsigned char*>(block),
                            static_cast<const unsigned char*>(block) + length) {}

    // The block is exhausted: ends the stream.
    void refill() override;
};

// Output stream into a caller's memory block (not owned). start keeps the
// block's first byte, so cursor - start is the count written while the stream
// is open.
class UTBufOStream : public UTBufferedOStream {
public:
    unsigned char* start;

    UTBufOStream(void* block, unsigned size)
        : UTBufferedOStream(static_cast<unsigned char*>(block), static_cast<unsigned char*>(block) + size),
          start(static_cast<unsigned char*>(block)) {}

    // The block is full: ends the stream.
    void make_room() override;
};

// Buffers another input stream through the caller's storage (neither owned).
// Starts with an empty window, so the first read refills it.
class UTIStreamBuffer : public UTBufferedIStream {
public:
    UTIStream* source;
    unsigned char* buffer;
    uint32_t size;

    UTIStreamBuffer(UTIStream& source_stream, unsigned char* storage, unsigned storage_size)
        : UTBufferedIStream(storage, storage), source(&source_stream), buffer(storage), size(storage_size) {}

    // Reads up to size bytes of the source into the buffer and makes them the
    // window; ends this stream when the source delivers nothing.
    void refill() override;
};

// Buffers another output stream through the caller's storage (neither owned).
// The window always starts at buffer: [buffer, cursor) is pending. It starts
// as the whole buffer, so a writer may fill it directly at once.
class UTOStreamBuffer : public UTBufferedOStream {
public:
    UTOStream* sink;
    unsigned char* buffer;
    uint32_t size;

    UTOStreamBuffer(UTOStream& sink_stream, unsigned char* storage, unsigned storage_size)
        : UTBufferedOStream(storage, storage + storage_size), sink(&sink_stream), buffer(storage), size(storage_size) {}

    // Writes the pending bytes to the sink.
    ~UTOStreamBuffer() override;

    // Writes the pending bytes to the sink, then closes the window.
    void set_eof() override;

    // Writes the pending bytes to the sink (what the sink does not take is
    // dropped; its eof flag and error record tell) and opens the whole buffer
    // as the window again. Does nothing once this stream is at its end; a
    // buffer of size 0 ends the stream, since it can never make room.
    void make_room() override;

private:
    void write_pending();
};

// Reads up to n bytes of s into buf: straight from the window when it holds
// them, else through the stream's read. Returns the count delivered.
inline unsigned stream_read(UTIStream& s, unsigned char* buf, unsigned n) {
    if (s.buffered) {
        UTBufferedIStream& b = static_cast<UTBufferedIStream&>(s);
        if (n != 0 && n <= static_cast<size_t>(b.end - b.cursor)) {
            std::memcpy(buf, b.cursor, n);
            b.cursor += n;
            return n;
        }
        return b.UTBufferedIStream::do_get(buf, n);
    }
    return s.do_get(buf, n);
}

// Writes n bytes of data to s: straight into the window when it has room,
// else through the stream's write. Returns the count taken.
inline unsigned stream_write(UTOStream& s, const unsigned char* data, unsigned n) {
    if (s.buffered) {
        UTBufferedOStream& b = static_cast<UTBufferedOStream&>(s);
        if (n != 0 && n <= static_cast<size_t>(b.end - b.cursor)) {
            std::memcpy(b.cursor, data, n);
            b.cursor += n;
            return n;
        }
        return b.UTBufferedOStream::do_put(data, n);
    }
    return s.do_put(data, n);
}
