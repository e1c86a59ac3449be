/*
 * Drives a CharsetConverter from both sides: CSConvOStream pushes written bytes through it into a
 * sink, and CSConvIStream pulls source bytes through it into the caller's buffer. Every converter
 * call goes through convert_and_count, which measures the bytes moved by pointer difference and
 * adds them to the stream's totals. When the other stream is buffered, each side converts straight
 * into or out of its window; otherwise it uses a local area or the staging buffer. Data calls pass
 * flush 0, and flushing calls pass flush 1 with an empty input. The first error result is kept in
 * worst and ends the stream.
 */
#include "convert/csconvstream.h"

#include <algorithm>
#include <cstring>

#include "convert/csconv_holder.h"

namespace {

// The empty input of a flushing call.
const unsigned char NO_INPUT[1] = {0};

// CONV_BUFFER_OVERRUN only means the output filled, so it lets a loop go on just as CONV_OK does;
// every other result is treated as an error.
bool is_error(ZOR_CONV_RET result) { return result != CONV_OK && result != CONV_BUFFER_OVERRUN; }

// The counts one converter call moved, and its result.
struct a_step {
    ZOR_CONV_RET result;
    // Together with consumed, this tells the loops whether a call made any progress at all.
    unsigned produced;
    unsigned consumed;
};

// A stream's running totals of converted and consumed bytes.
struct a_totals {
    // These point at the stream's own fields, so one helper can add to the totals of either
    // stream.
    uint32_t* produced;
    uint32_t* consumed;
};

// One ContinueConvert of the converter with the stream's pivot buffer from
// [in, in_end) into [out, out_end): stores the bytes this call produced and
// consumed through the two pointers, adds them to the totals and returns the
// result.
ZOR_CONV_RET convert_and_count(CharsetConverter& converter, PivotBuffer& pivot, a_totals totals, unsigned char* out,
                               const unsigned char* out_end, unsigned* produced_now, const unsigned char* in,
                               const unsigned char* in_end, unsigned* consumed_now, unsigned flush) {
    // ContinueConvert advances void pointers, so copies are passed; out and in stay at the start,
    // and the distances the copies moved are the counts.
    void* o = out;
    const void* i = in;
    ZOR_CONV_RET result = converter.get()->ContinueConvert(pivot, &o, out_end, &i, in_end, flush);
    *produced_now = static_cast<unsigned>(static_cast<unsigned char*>(o) - out);
    *consumed_now = static_cast<unsigned>(static_cast<const unsigned char*>(i) - in);
    *totals.produced += *produced_now;
    *totals.consumed += *consumed_now;
    return result;
}

}  // namespace

// ---- Output stream --------------------------------------------------------

CSConvOStream::CSConvOStream(CharsetConverter& held_converter, UTOStream& sink_stream)
    : UTOStream(0), worst(0), consumed(0), produced(0), converter(held_converter), sink(sink_stream) {}

// A stream already ended by an error or a refusing sink is not flushed again.
CSConvOStream::~CSConvOStream() {
    if (!eof) {
        flush(1);
    }
    set_eof();
}

ZOR_CONV_RET CSConvOStream::convert(unsigned char* out, const unsigned char* out_end, unsigned* produced_now,
                                    const unsigned char* in, const unsigned char* in_end, unsigned* consumed_now,
                                    unsigned flush_flag) {
    return convert_and_count(converter, pivot, {&produced, &consumed}, out, out_end, produced_now, in, in_end,
                             consumed_now, flush_flag);
}

// Keeps the numerically largest result, so a later smaller one never hides an earlier one. Ending
// the stream makes later puts and flushes do nothing.
void CSConvOStream::record_error(ZOR_CONV_RET result) {
    worst = std::max(worst, static_cast<int32_t>(result));
    set_eof();
}

unsigned CSConvOStream::write_to_sink(const unsigned char* bytes, unsigned n) { return stream_write(sink, bytes, n); }

unsigned CSConvOStream::do_put(const unsigned char* data, unsigned len) {
    if (len == 0 || eof) {
        return 0;
    }
    // A buffered sink lets the converter write straight into its free window; any other sink gets
    // the bytes through a stack area.
    if (sink.buffered) {
        return put_into_window(static_cast<UTBufferedOStream&>(sink), data, len);
    }
    return put_through_area(data, len);
}

unsigned CSConvOStream::put_into_window(UTBufferedOStream& window, const unsigned char* data, unsigned len) {
    const unsigned char* in = data;
    const unsigned char* in_end = data + len;
    for (;;) {
        // A full window is handed back to the sink for room; if it is still full, nothing more can
        // be written and the stream ends.
        if (window.cursor == window.end) {
            window.make_room();
            if (window.cursor == window.end) {
                set_eof();
                return static_cast<unsigned>(in - data);
            }
        }
        a_step step;
        step.result = convert(window.cursor, window.end, &step.produced, in, in_end, &step.consumed, 0);
        // The converter wrote into [cursor, end), so moving the cursor hands those bytes to the
        // sink.
        window.cursor += step.produced;
        in += step.consumed;
        if (is_error(step.result)) {
            record_error(step.result);
            return static_cast<unsigned>(in - data);
        }
        // Stops when all input is taken, or when the converter returns CONV_OK yet produces
        // nothing; the count returned may then be below len.
        if (in == in_end || (step.result == CONV_OK && step.produced == 0)) {
            return static_cast<unsigned>(in - data);
        }
        if (step.produced == 0 && step.consumed == 0 && window.cursor != window.end) {
            // A converter that neither takes nor gives with room offered would
            // never finish: a failure, not a finished write.
            record_error(CONV_FATAL);
            return static_cast<unsigned>(in - data);
        }
    }
}

unsigned CSConvOStream::put_through_area(const unsigned char* data, unsigned len) {
    const unsigned char* in = data;
    const unsigned char* in_end = data + len;
    unsigned char area[CSCONV_OSTREAM_AREA_SIZE];
    for (;;) {
        a_step step;
        // The area is empty at each call because every batch is written out before the next one,
        // so one area serves every pass.
        step.result = convert(area, area + sizeof area, &step.produced, in, in_end, &step.consumed, 0);
        in += step.consumed;
        // Bytes produced before an error are still written first. If the sink takes fewer, the
        // stream ends, and the count returned still includes this pass's input.
        if (step.produced > 0 && write_to_sink(area, step.produced) < step.produced) {
            set_eof();
            return static_cast<unsigned>(in - data);
        }
        if (is_error(step.result)) {
            record_error(step.result);
            return static_cast<unsigned>(in - data);
        }
        if (in == in_end || (step.result == CONV_OK && step.produced == 0)) {
            return static_cast<unsigned>(in - data);
        }
        // No room check is needed here as in the window path, because the whole area is offered on
        // every call.
        if (step.produced == 0 && step.consumed == 0) {
            record_error(CONV_FATAL);
            return static_cast<unsigned>(in - data);
        }
    }
}

void CSConvOStream::flush(unsigned final) {
    if (eof) {
        return;
    }
    // With final 0 and a buffered sink, the flush goes into the window, and every exit from that
    // loop returns. With final 1 or an unbuffered sink, it goes through the area.
    if (sink.buffered && final == 0) {
        UTBufferedOStream& window = static_cast<UTBufferedOStream&>(sink);
        for (;;) {
            if (window.cursor == window.end) {
                window.make_room();
                if (window.cursor == window.end) {
                    set_eof();
                    return;
                }
            }
            a_step step;
            // NO_INPUT is a valid but empty range, so a call with flush 1 only drains what the
            // converter still holds.
            step.result = convert(window.cursor, window.end, &step.produced, NO_INPUT, NO_INPUT, &step.consumed, 1);
            window.cursor += step.produced;
            if (is_error(step.result)) {
                record_error(step.result);
                return;
            }
            // Nothing produced into a window that had room means the converter holds nothing more.
            if (step.produced == 0 && (step.result == CONV_OK || window.cursor != window.end)) {
                return;
            }
        }
    }

    unsigned char area[CSCONV_OSTREAM_AREA_SIZE];
    for (;;) {
        a_step step;
        step.result = convert(area, area + sizeof area, &step.produced, NO_INPUT, NO_INPUT, &step.consumed, 1);
        if (step.produced > 0 && write_to_sink(area, step.produced) < step.produced) {
            // What the sink refused is lost: nothing may follow it.
            set_eof();
            return;
        }
        if (is_error(step.result)) {
            record_error(step.result);
            return;
        }
        // Once a flushing call produces nothing without an error, the converter is empty.
        if (step.produced == 0) {
            break;
        }
    }
    // With final 0 the stream stays open for further puts.
    if (final) {
        set_eof();
    }
}

// ---- Input stream ---------------------------------------------------------

CSConvIStream::CSConvIStream(CharsetConverter& held_converter, UTIStream& source_stream)
    : UTIStream(0),
      worst(0),
      consumed(0),
      produced(0),
      converter(held_converter),
      source(source_stream),
      staging_count(0) {}

ZOR_CONV_RET CSConvIStream::convert(unsigned char* out, const unsigned char* out_end, unsigned* produced_now,
                                    const unsigned char* in, const unsigned char* in_end, unsigned* consumed_now,
                                    unsigned flush_flag) {
    return convert_and_count(converter, pivot, {&produced, &consumed}, out, out_end, produced_now, in, in_end,
                             consumed_now, flush_flag);
}

bool CSConvIStream::top_up_staging() {
    // Bytes kept from earlier passes stay at the front of staging and new bytes go after them. The
    // result is true whenever anything is staged, even if this read got nothing.
    if (staging_count < sizeof staging && !source.eof) {
        staging_count +=
            stream_read(source, staging + staging_count, static_cast<unsigned>(sizeof staging - staging_count));
    }
    return staging_count > 0;
}

void CSConvIStream::flush_into(unsigned char** o, unsigned char* out_end) {
    for (;;) {
        a_step step;
        step.result = convert(*o, out_end, &step.produced, NO_INPUT, NO_INPUT, &step.consumed, 1);
        *o += step.produced;
        // Here CONV_BUFFER_OVERRUN only means buf is full. The stream stays open, and the next
        // do_get, finding the source ended, flushes again.
        if (step.result != CONV_BUFFER_OVERRUN) {
            worst = std::max(worst, static_cast<int32_t>(step.result));
        }
        // A flushing call that yields nothing leaves the converter empty, so the stream ends here.
        if (step.produced == 0) {
            set_eof();
            return;
        }
        if (*o == out_end) {
            return;
        }
    }
}

// Converts with flush 0 until buf is full, the input runs dry, or a result other than CONV_OK
// comes back. It flushes only once the source has ended and buf still has room.
unsigned CSConvIStream::do_get(unsigned char* buf, unsigned len) {
    if (eof) {
        return 0;
    }
    // A get of 0 bytes still ends a stream whose worst was set by an earlier flush.
    if (len == 0) {
        if (worst != 0) {
            set_eof();
        }
        return 0;
    }
    unsigned char* o = buf;
    unsigned char* out_end = buf + len;
    auto count = [&] { return static_cast<unsigned>(o - buf); };
    // A full buffer is returned as it is; an error kept in worst by an earlier flush_into still
    // ends the stream after these bytes.
    auto full_return = [&] {
        if (worst != 0) {
            set_eof();
        }
        return count();
    };

    bool exhausted = false;
    ZOR_CONV_RET result = CONV_OK;
    if (source.buffered) {
        UTBufferedIStream& window = static_cast<UTBufferedIStream&>(source);
        for (;;) {
            if (window.cursor == window.end) {
                // An ended source is not read again; a window that is still empty means there is
                // no more input.
                if (!window.eof) {
                    window.refill();
                }
                if (window.cursor == window.end) {
                    exhausted = true;
                    break;
                }
            }
            a_step step;
            step.result = convert(o, out_end, &step.produced, window.cursor, window.end, &step.consumed, 0);
            o += step.produced;
            window.cursor += step.consumed;
            // CONV_BUFFER_OVERRUN and errors both leave the loop; CONV_OK with room left goes
            // round for more input.
            if (step.result != CONV_OK) {
                result = step.result;
                break;
            }
            if (o == out_end) {
                return full_return();
            }
        }
    } else {
        for (;;) {
            if (!top_up_staging()) {
                exhausted = true;
                break;
            }
            a_step step;
            step.result = convert(o, out_end, &step.produced, staging, staging + staging_count, &step.consumed, 0);
            o += step.produced;
            // Unconsumed bytes move to the front, so the next read appends after them. For
            // example, 7 of 10 staged bytes consumed leaves the last 3 as staging[0..2].
            staging_count -= step.consumed;
            std::memmove(staging, staging + step.consumed, staging_count);
            if (step.result != CONV_OK) {
                result = step.result;
                break;
            }
            if (o == out_end) {
                return full_return();
            }
        }
    }

    // Running out of input is not an error, and CONV_BUFFER_OVERRUN only means buf filled; any
    // other result goes into worst.
    if (!exhausted && result != CONV_BUFFER_OVERRUN) {
        worst = std::max(worst, static_cast<int32_t>(result));
    }
    if (worst != 0) {
        set_eof();
        return count();
    }
    // The flush waits until the source has ended, since an open source may still bring the rest of
    // a cut character. It also waits while buf has no room to take the output.
    if (!source.eof || o == out_end) {
        return count();
    }
    flush_into(&o, out_end);
    return count();
}
