// Converting streams: a CharsetConverter between a program and a byte stream.
// CSConvOStream converts what is written to it into a sink stream;
// CSConvIStream reads a source stream and hands out converted bytes. Both
// feed the converter without flushing while data flows, flush it when the
// data ends, stop at the first conversion error and remember the worst
// result met. Neither owns the converter or the other stream; the converter
// must outlive the stream. Not thread-safe.
#pragma once

#include <cstdint>

#include "convert/csconv.h"
#include "core/buffer_sizes.h"
#include "core/utstream.h"

class CharsetConverter;

class CSConvOStream : public UTOStream {
public:
    int32_t worst;      // the largest error result met (never CONV_BUFFER_OVERRUN), 0 at the start
    uint32_t consumed;  // input taken by the converter, in total
    uint32_t produced;  // converted bytes, in total
    CharsetConverter& converter;
    UTOStream& sink;
    PivotBuffer pivot;

    // Starts with no totals and an empty pivot buffer. Does not Reset the
    // converter: its owner does that when a conversion starts.
    CSConvOStream(CharsetConverter& converter, UTOStream& sink);

    // Flushes as flush(1) does and ends the stream.
    ~CSConvOStream() override;

    // Converts len bytes of data into the sink, straight into its window when
    // it has one. Returns the input bytes consumed: all of them unless a
    // conversion error (recorded in worst) or a sink that takes nothing ended
    // the stream first. Converted bytes before the stop stay written. A
    // stream at its end takes nothing: 0.
    unsigned do_put(const unsigned char* data, unsigned len) override;

    // Drives the converter with flush set until it holds nothing more,
    // writing what it delivers to the sink; a character still cut is then
    // reported as cut. With final 1 the stream then ends; it also ends when
    // the sink takes less than it was given.
    void flush(unsigned final);

    // One ContinueConvert of the converter with this stream's pivot buffer
    // from [in, in_end) into [out, out_end): stores the bytes produced and
    // consumed by this call through the two pointers, adds them to the totals
    // and returns the result. Records nothing in worst.
    ZOR_CONV_RET convert(unsigned char* out, const unsigned char* out_end, unsigned* produced_now,
                         const unsigned char* in, const unsigned char* in_end, unsigned* consumed_now, unsigned flush);

private:
    // Records an error result and ends the stream.
    void record_error(ZOR_CONV_RET result);

    // do_put into a sink that exposes its window.
    unsigned put_into_window(UTBufferedOStream& window, const unsigned char* data, unsigned len);

    // do_put into any other sink, through a local area.
    unsigned put_through_area(const unsigned char* data, unsigned len);

    // Writes n converted bytes to the sink; returns 0 when it took nothing.
    unsigned write_to_sink(const unsigned char* bytes, unsigned n);
};

class CSConvIStream : public UTIStream {
public:
    int32_t worst;      // the largest error result met (never CONV_BUFFER_OVERRUN), 0 at the start
    uint32_t consumed;  // source bytes taken by the converter, in total
    uint32_t produced;  // converted bytes, in total
    CharsetConverter& converter;
    UTIStream& source;
    PivotBuffer pivot;
    uint32_t staging_count;                              // bytes waiting in staging
    unsigned char staging[CSCONV_ISTREAM_STAGING_SIZE];  // source bytes read, not yet consumed

    // Starts with no totals, an empty pivot buffer and no staged bytes. Does
    // not Reset the converter.
    CSConvIStream(CharsetConverter& converter, UTIStream& source);

    // Delivers up to len converted bytes into buf, reading the source straight
    // from its window when it has one, else through the staging area. Once
    // the source is exhausted the converter is flushed and the stream ends; a
    // conversion error (recorded in worst) ends it too, after the bytes
    // converted before it. Returns the count delivered; 0 at the end.
    unsigned do_get(unsigned char* buf, unsigned len) override;

    // As CSConvOStream::convert.
    ZOR_CONV_RET convert(unsigned char* out, const unsigned char* out_end, unsigned* produced_now,
                         const unsigned char* in, const unsigned char* in_end, unsigned* consumed_now, unsigned flush);

private:
    // Reads more of the source into the staging area; true when it holds bytes.
    bool top_up_staging();

    // Flushes the converter into [*o, out_end); returns when it delivered
    // nothing more (ending the stream) or the output is full.
    void flush_into(unsigned char** o, unsigned char* out_end);
};
