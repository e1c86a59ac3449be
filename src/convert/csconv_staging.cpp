/*
 * Implements the staging loop shared by the converters into and out of native UTF-16, plus each
 * side's hooks. staged_convert packs the caller's cursors into one call record, and run_passes
 * first delivers pending output or a held stop code. It then repeats passes: open an input window
 * (pending bytes plus new input, or the caller's input), open an output window (a local area or
 * the caller's output), run the subclass's convert_aligned, account what was consumed and
 * produced, and let end_of_pass decide whether the call ends. pending_input, pending_output and
 * held_stop carry state between calls.
 */
#include "convert/csconv_staging.h"

#include <cstring>

namespace {

// Zero rather than a negative distance when from is at or past to, so a cursor beyond its end
// means no room or no input.
size_t bytes_between(const unsigned char* from, const unsigned char* to) {
    return from < to ? static_cast<size_t>(to - from) : 0;
}

bool is_odd(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 1) != 0; }

size_t round_down_to_even(size_t n) { return n & ~static_cast<size_t>(1); }

}  // namespace

StagedCharsetConverterBase::StagedCharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                       const CharsetInfo* source)
    : CharsetConverterBase(locale, target, source),
      pending_input_count(0),
      pending_output_count(0),
      pending_input{},
      pending_output{},
      held_stop(CONV_OK) {}

// Pending bytes and a held stop code are dropped along with what the base Reset clears, so the
// next call starts a fresh text.
void StagedCharsetConverterBase::Reset() {
    CharsetConverterBase::Reset();
    pending_input_count = 0;
    pending_output_count = 0;
    held_stop = CONV_OK;
}

unsigned StagedCharsetConverterBase::support_reporting() const { return 1; }

unsigned StagedCharsetConverterBase::is_identity() const { return 0; }

bool StagedCharsetConverterBase::is_idle() const {
    return pending_input_count == 0 && pending_output_count == 0 && held_stop == CONV_OK && !converter_holds_output();
}

bool StagedCharsetConverterBase::converter_holds_output() const { return false; }

// Delivers min(pending, room) bytes and slides the undelivered tail to the front, so the next
// delivery starts at pending_output[0]; with no room or nothing pending nothing changes.
void StagedCharsetConverterBase::deliver_pending_output(unsigned char** o, const unsigned char* out_end) {
    size_t room = bytes_between(*o, out_end);
    size_t count = pending_output_count < room ? pending_output_count : room;
    if (count == 0) {
        return;
    }
    std::memcpy(*o, pending_output, count);
    *o += count;
    pending_output_count -= static_cast<uint32_t>(count);
    std::memmove(pending_output, pending_output + count, pending_output_count);
}

// count runs over the window, whose first pending_input_count bytes are the pending ones. Example:
// 3 pending and count 5 drop all three and advance *i by 2; count 2 keeps the last pending byte,
// moved to the front, and leaves *i where it was.
void StagedCharsetConverterBase::account_input(const unsigned char** i, size_t count) {
    if (count >= pending_input_count) {
        *i += count - pending_input_count;
        pending_input_count = 0;
        return;
    }
    pending_input_count -= static_cast<uint32_t>(count);
    std::memmove(pending_input, pending_input + count, pending_input_count);
}

ZOR_CONV_RET StagedCharsetConverterBase::staged_convert(a_staging_side side, void** out, const void* out_end,
                                                        const void** in, const void* in_end, unsigned flush) {
    a_staged_call call{side == a_staging_side::FROM_UTF16,         static_cast<unsigned char*>(*out),
                       static_cast<const unsigned char*>(out_end), static_cast<const unsigned char*>(*in),
                       static_cast<const unsigned char*>(in_end),  flush};
    ZOR_CONV_RET result = run_passes(call);
    *out = call.o;
    *in = call.i;
    return result;
}

ZOR_CONV_RET StagedCharsetConverterBase::run_passes(a_staged_call& call) {
    if (std::optional<ZOR_CONV_RET> result = deliver_what_waits(call)) {
        return *result;
    }
    unsigned char staging_input[CONVERTER_STAGING_INPUT_SIZE];
    unsigned char staging_output[CONVERTER_STAGING_OUTPUT_SIZE];
    for (;;) {
        const an_input_window input = open_input_window(call, staging_input);
        const an_output_window output = open_output_window(call, staging_output);
        unsigned char* produced_end = output.begin;
        const unsigned char* consumed_end = input.begin;
        ZOR_CONV_RET result =
            convert_aligned(&produced_end, output.begin + output.size, &consumed_end, input.offered_end, input.flush);
        size_t consumed = static_cast<size_t>(consumed_end - input.begin);
        size_t produced = static_cast<size_t>(produced_end - output.begin);

        // No progress without a stop code means a character cut by the window's end, or an empty
        // window. Without flush, or with nothing gathered, the bytes wait as pending input; with
        // flush they can never complete, so they are replaced and counted consumed.
        if (consumed == 0 && produced == 0 && result <= CONV_BUFFER_OVERRUN) {
            if (!input.flush || input.begin == input.end) {
                return keep_unconsumed_input(call);
            }
            if (!replace_cut_character(input, output, &consumed, &produced)) {
                return CONV_TRUNCATED_CHAR;
            }
            result = CONV_OK;
        }
        // Every pass starts with no pending output: pending output is only made once the caller's
        // output is full, and end_of_pass then always returns, so account_output may overwrite the
        // count.
        account_input(&call.i, consumed);
        account_output(call, output, produced);
        if (std::optional<ZOR_CONV_RET> end = end_of_pass(call, input, result)) {
            return *end;
        }
    }
}

std::optional<ZOR_CONV_RET> StagedCharsetConverterBase::deliver_what_waits(a_staged_call& call) {
    deliver_pending_output(&call.o, call.o_end);
    // A stop code held by an earlier call is returned only once the output before it is fully
    // delivered, and cleared so it is reported once.
    if (held_stop != CONV_OK) {
        if (pending_output_count > 0) {
            return CONV_BUFFER_OVERRUN;
        }
        ZOR_CONV_RET stop = held_stop;
        held_stop = CONV_OK;
        return stop;
    }
    // With no new input a pass is still needed when flushing, so pending input is completed or
    // replaced, or when the subclass holds output; a full output ends the call instead.
    if (call.i >= call.i_end) {
        if ((!call.flush && !converter_holds_output()) || call.o >= call.o_end) {
            return end_result(call);
        }
    } else if (call.o >= call.o_end) {
        return CONV_BUFFER_OVERRUN;
    }
    return std::nullopt;
}

StagedCharsetConverterBase::an_input_window StagedCharsetConverterBase::open_input_window(
    const a_staged_call& call, unsigned char* staging_input) const {
    size_t new_input = bytes_between(call.i, call.i_end);
    an_input_window window{call.i, call.i + new_input, nullptr, call.flush};
    // Staging is used when bytes are pending, so a cut character is read whole, or when UTF-16
    // input sits at an odd address; taken is capped by the area's free space and by the new input.
    if (pending_input_count > 0 || (call.from_utf16 && is_odd(call.i))) {
        size_t taken = CONVERTER_STAGING_INPUT_SIZE - pending_input_count;
        if (taken > new_input) {
            taken = new_input;
        }
        std::memcpy(staging_input, pending_input, pending_input_count);
        if (taken > 0) {
            std::memcpy(staging_input + pending_input_count, call.i, taken);
        }
        window.begin = staging_input;
        window.end = staging_input + pending_input_count + taken;
        // The window's end is not the input's end here, so a character cut there must wait for the
        // next pass rather than be replaced as truncated.
        if (taken < new_input) {
            window.flush = 0;
        }
    }
    // A lone last byte of UTF-16 input waits for its partner.
    size_t gathered = static_cast<size_t>(window.end - window.begin);
    // Example: 7 gathered UTF-16 bytes offer 6; the seventh stays inside end, so a flush that
    // replaces the window consumes it too.
    window.offered_end = window.begin + (call.from_utf16 ? round_down_to_even(gathered) : gathered);
    return window;
}

StagedCharsetConverterBase::an_output_window StagedCharsetConverterBase::open_output_window(
    const a_staged_call& call, unsigned char* staging_output) {
    size_t room = bytes_between(call.o, call.o_end);
    // UTF-16 output gets an even-length window: 9 bytes of room give a to-UTF-16 converter 8.
    an_output_window window{call.o, call.from_utf16 ? room : round_down_to_even(room), room, false};
    if (room < STAGED_MIN_DIRECT_OUTPUT || (!call.from_utf16 && is_odd(call.o))) {
        window.begin = staging_output;
        // Room plus what pending_output holds, so anything produced past the caller's room fits
        // the pending area; capped by the local area and kept even for UTF-16 output.
        window.size = room + CONVERTER_PENDING_SIZE;
        if (window.size > CONVERTER_STAGING_OUTPUT_SIZE) {
            window.size = CONVERTER_STAGING_OUTPUT_SIZE;
        }
        if (!call.from_utf16) {
            window.size = round_down_to_even(window.size);
        }
        window.local = true;
    }
    return window;
}

bool StagedCharsetConverterBase::replace_cut_character(const an_input_window& input, const an_output_window& output,
                                                       size_t* consumed, size_t* produced) {
    status |= CONV_FLAG_TRUNCATED;
    if (options & CONV_FLAG_TRUNCATED) {
        return false;
    }
    *produced = write_cut_replacement(output.begin);
    *consumed = static_cast<size_t>(input.end - input.begin);
    return true;
}

void StagedCharsetConverterBase::account_output(a_staged_call& call, const an_output_window& output, size_t produced) {
    if (!output.local) {
        call.o += produced;
        return;
    }
    // Up to room bytes of the local area go to the caller; the rest becomes pending output,
    // delivered first by the next call.
    size_t delivered = produced < output.room ? produced : output.room;
    std::memcpy(call.o, output.begin, delivered);
    call.o += delivered;
    pending_output_count = static_cast<uint32_t>(produced - delivered);
    std::memcpy(pending_output, output.begin + delivered, pending_output_count);
}

std::optional<ZOR_CONV_RET> StagedCharsetConverterBase::end_of_pass(a_staged_call& call, const an_input_window& input,
                                                                    ZOR_CONV_RET result) {
    // A stop code ends the call with what was consumed and produced so far,
    // once all that was produced has been delivered.
    if (result > CONV_BUFFER_OVERRUN) {
        // Stop codes rank above CONV_BUFFER_OVERRUN. With output still pending the stop is held
        // and CONV_BUFFER_OVERRUN asks for another call, which returns it once that output is
        // delivered.
        if (pending_output_count > 0) {
            held_stop = result;
            return CONV_BUFFER_OVERRUN;
        }
        return result;
    }
    bool all_input_taken = call.i >= call.i_end && pending_input_count == 0;
    // A flushed window covering all remaining input ends the call; CONV_BUFFER_OVERRUN from the
    // subclass passes through so the caller calls again.
    if (input.flush && all_input_taken) {
        // The flushed converter's own answer says whether it has more to deliver.
        return result == CONV_OK ? end_result(call) : result;
    }
    if (result == CONV_BUFFER_OVERRUN && call.o >= call.o_end) {
        return CONV_BUFFER_OVERRUN;
    }
    if (call.i >= call.i_end) {
        // Flushing with room left: another pass lets the subclass finish or the base replace what
        // is still pending.
        if (call.flush && call.o < call.o_end) {
            return std::nullopt;
        }
        return end_result(call);
    }
    if (call.o >= call.o_end) {
        return CONV_BUFFER_OVERRUN;
    }
    return std::nullopt;
}

ZOR_CONV_RET StagedCharsetConverterBase::keep_unconsumed_input(a_staged_call& call) {
    if (call.i >= call.i_end) {
        return end_result(call);
    }
    // Appends as much of the rest as the pending area can take. Example: 1 byte pending and 2 left
    // are all kept when the area holds at least 3, giving CONV_OK.
    size_t kept = CONVERTER_PENDING_SIZE - pending_input_count;
    if (kept > static_cast<size_t>(call.i_end - call.i)) {
        kept = static_cast<size_t>(call.i_end - call.i);
    }
    std::memcpy(pending_input + pending_input_count, call.i, kept);
    pending_input_count += static_cast<uint32_t>(kept);
    call.i += kept;
    // More than a character can span: the converter refuses this input.
    // Report it rather than claim the input was consumed.
    return call.i < call.i_end ? CONV_FATAL : CONV_OK;
}

ZOR_CONV_RET StagedCharsetConverterBase::end_result(const a_staged_call& call) const {
    // Held means anything owed to a later call; only a full output turns it into
    // CONV_BUFFER_OVERRUN, so pending input with room left waits for the next piece under CONV_OK.
    bool held = pending_input_count > 0 || pending_output_count > 0 || converter_holds_output();
    return (call.o >= call.o_end && held) ? CONV_BUFFER_OVERRUN : CONV_OK;
}

ToUTF16CharsetConverterBase::ToUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : StagedCharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET ToUTF16CharsetConverterBase::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                          const void** in, const void* in_end, unsigned flush) {
    return staged_convert(a_staging_side::TO_UTF16, out, out_end, in, in_end, flush);
}

ZOR_CONV_RET ToUTF16CharsetConverterBase::convert_aligned(unsigned char** out, const unsigned char* out_end,
                                                          const unsigned char** in, const unsigned char* in_end,
                                                          unsigned flush) {
    return to_utf16_aligned(out, out_end, in, in_end, flush);
}

unsigned ToUTF16CharsetConverterBase::write_cut_replacement(unsigned char* out) const {
    // memcpy stores the unit without assuming out is aligned for uint16_t.
    const uint16_t replacement = 0xFFFD;
    std::memcpy(out, &replacement, sizeof replacement);
    return sizeof replacement;
}

FromUTF16CharsetConverterBase::FromUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                             const CharsetInfo* source)
    : StagedCharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET FromUTF16CharsetConverterBase::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                            const void** in, const void* in_end, unsigned flush) {
    return staged_convert(a_staging_side::FROM_UTF16, out, out_end, in, in_end, flush);
}

ZOR_CONV_RET FromUTF16CharsetConverterBase::convert_aligned(unsigned char** out, const unsigned char* out_end,
                                                            const unsigned char** in, const unsigned char* in_end,
                                                            unsigned flush) {
    return from_utf16_aligned(out, out_end, in, in_end, flush);
}

unsigned FromUTF16CharsetConverterBase::write_cut_replacement(unsigned char* out) const {
    // Without a target row nothing is written and the cut character is dropped; the length is
    // capped by the substitution array's size.
    if (target == nullptr) {
        return 0;
    }
    unsigned length = target->substitution_length;
    if (length > sizeof target->substitution) {
        length = sizeof target->substitution;
    }
    std::memcpy(out, target->substitution, length);
    return length;
}
