#include "convert/csconv_staging.h"

#include <cstring>

namespace {

// A flushing converter that leaves more than this much of its window free has
// nothing more to deliver.
constexpr size_t flushed_free_space = 4;

size_t bytes_between(const unsigned char* from, const unsigned char* to) {
    return from < to ? static_cast<size_t>(to - from) : 0;
}

bool is_odd(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) & 1) != 0;
}

size_t round_down_to_even(size_t n) {
    return n & ~static_cast<size_t>(1);
}

}  // namespace

StagedCharsetConverterBase::StagedCharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                       const CharsetInfo* source)
    : CharsetConverterBase(locale, target, source), pending_input_count(0), pending_output_count(0),
      pending_input{}, pending_output{}, held_stop(CONV_OK) {}

void StagedCharsetConverterBase::Reset() {
    CharsetConverterBase::Reset();
    pending_input_count = 0;
    pending_output_count = 0;
    held_stop = CONV_OK;
}

unsigned StagedCharsetConverterBase::is_identity() const {
    return 0;
}

bool StagedCharsetConverterBase::converter_holds_output() const {
    return false;
}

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
    const bool from_utf16 = side == a_staging_side::from_utf16;
    auto* o = static_cast<unsigned char*>(*out);
    const auto* o_end = static_cast<const unsigned char*>(out_end);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* i_end = static_cast<const unsigned char*>(in_end);
    auto finish = [&](ZOR_CONV_RET result) {
        *out = o;
        *in = i;
        return result;
    };
    // At the end of a call: a full output with anything still held asks for another call.
    auto end_result = [&]() {
        bool held = pending_input_count > 0 || pending_output_count > 0 || converter_holds_output();
        return (o >= o_end && held) ? CONV_BUFFER_OVERRUN : CONV_OK;
    };

    deliver_pending_output(&o, o_end);
    if (held_stop != CONV_OK) {
        if (pending_output_count > 0) {
            return finish(CONV_BUFFER_OVERRUN);
        }
        ZOR_CONV_RET stop = held_stop;
        held_stop = CONV_OK;
        return finish(stop);
    }
    if (i >= i_end) {
        if ((!flush && !converter_holds_output()) || o >= o_end) {
            return finish(end_result());
        }
    } else if (o >= o_end) {
        return finish(CONV_BUFFER_OVERRUN);
    }

    unsigned char staging_input[CONVERTER_STAGING_INPUT_SIZE];
    unsigned char staging_output[CONVERTER_STAGING_OUTPUT_SIZE];
    for (;;) {
        // Input window: the pending bytes followed by new input in the local
        // area, or (UTF-16 input at an odd address) new input copied there;
        // else the caller's input itself.
        size_t new_input = bytes_between(i, i_end);
        const unsigned char* window = i;
        const unsigned char* window_end = i + new_input;
        unsigned pass_flush = flush;
        if (pending_input_count > 0 || (from_utf16 && is_odd(i))) {
            size_t taken = sizeof staging_input - pending_input_count;
            if (taken > new_input) {
                taken = new_input;
            }
            std::memcpy(staging_input, pending_input, pending_input_count);
            if (taken > 0) {
                std::memcpy(staging_input + pending_input_count, i, taken);
            }
            window = staging_input;
            window_end = staging_input + pending_input_count + taken;
            if (taken < new_input) {
                pass_flush = 0;
            }
        }
        // UTF-16 input is offered in whole code units: a lone last byte waits.
        const unsigned char* offered_end =
            from_utf16 ? window + round_down_to_even(static_cast<size_t>(window_end - window)) : window_end;

        // Output window: the local area when little space is left (or, for
        // UTF-16 output, at an odd address), its end leaving room for what
        // pending output can hold; else the caller's output.
        size_t room = bytes_between(o, o_end);
        bool local_output = room < STAGED_MIN_DIRECT_OUTPUT || (!from_utf16 && is_odd(o));
        unsigned char* out_window = o;
        size_t out_window_size = from_utf16 ? room : round_down_to_even(room);
        if (local_output) {
            out_window = staging_output;
            out_window_size = room + CONVERTER_PENDING_SIZE;
            if (out_window_size > sizeof staging_output) {
                out_window_size = sizeof staging_output;
            }
            if (!from_utf16) {
                out_window_size = round_down_to_even(out_window_size);
            }
        }

        unsigned char* produced_end = out_window;
        const unsigned char* consumed_end = window;
        ZOR_CONV_RET result =
            convert_aligned(&produced_end, out_window + out_window_size, &consumed_end, offered_end, pass_flush);
        size_t consumed = static_cast<size_t>(consumed_end - window);
        size_t produced = static_cast<size_t>(produced_end - out_window);

        if (consumed == 0 && produced == 0 && result <= CONV_BUFFER_OVERRUN) {
            if (!pass_flush || window == window_end) {
                break;
            }
            // A character cut by the end of the input while flushing.
            status |= CONV_FLAG_TRUNCATED;
            if (options & CONV_FLAG_TRUNCATED) {
                return finish(CONV_TRUNCATED_CHAR);
            }
            produced = write_cut_replacement(out_window);
            consumed = static_cast<size_t>(window_end - window);
            result = CONV_OK;
        }

        account_input(&i, consumed);
        if (local_output) {
            size_t delivered = produced < room ? produced : room;
            std::memcpy(o, staging_output, delivered);
            o += delivered;
            pending_output_count = static_cast<uint32_t>(produced - delivered);
            std::memcpy(pending_output, staging_output + delivered, pending_output_count);
        } else {
            o += produced;
        }

        // A stop code ends the call with what was consumed and produced so
        // far, once all that was produced has been delivered.
        if (result > CONV_BUFFER_OVERRUN) {
            if (pending_output_count > 0) {
                held_stop = result;
                return finish(CONV_BUFFER_OVERRUN);
            }
            return finish(result);
        }
        bool all_input_taken = i >= i_end && pending_input_count == 0;
        if (pass_flush && all_input_taken) {
            if (out_window_size - produced > flushed_free_space) {
                return finish(end_result());
            }
            if (result != CONV_OK) {
                return finish(result);
            }
        } else if (result == CONV_BUFFER_OVERRUN && o >= o_end) {
            return finish(CONV_BUFFER_OVERRUN);
        }

        if (i >= i_end) {
            if (flush && o < o_end) {
                continue;
            }
            return finish(end_result());
        }
        if (o >= o_end) {
            return finish(CONV_BUFFER_OVERRUN);
        }
    }

    // The converter made no progress: keep the rest of the input (a cut
    // character) pending for the next piece.
    if (i < i_end) {
        size_t kept = CONVERTER_PENDING_SIZE - pending_input_count;
        if (kept > static_cast<size_t>(i_end - i)) {
            kept = static_cast<size_t>(i_end - i);
        }
        std::memcpy(pending_input + pending_input_count, i, kept);
        pending_input_count += static_cast<uint32_t>(kept);
        i += kept;
        // More than a character can span: the converter refuses this input.
        // Report it rather than claim the input was consumed.
        if (i < i_end) {
            return finish(CONV_FATAL);
        }
        return finish(CONV_OK);
    }
    return finish(end_result());
}

ToUTF16CharsetConverterBase::ToUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                         const CharsetInfo* source)
    : StagedCharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET ToUTF16CharsetConverterBase::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                          const void** in, const void* in_end, unsigned flush) {
    return staged_convert(a_staging_side::to_utf16, out, out_end, in, in_end, flush);
}

ZOR_CONV_RET ToUTF16CharsetConverterBase::convert_aligned(unsigned char** out, const unsigned char* out_end,
                                                          const unsigned char** in, const unsigned char* in_end,
                                                          unsigned flush) {
    return to_utf16_aligned(out, out_end, in, in_end, flush);
}

unsigned ToUTF16CharsetConverterBase::write_cut_replacement(unsigned char* out) const {
    const uint16_t replacement = 0xFFFD;
    std::memcpy(out, &replacement, sizeof replacement);
    return sizeof replacement;
}

FromUTF16CharsetConverterBase::FromUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target,
                                                             const CharsetInfo* source)
    : StagedCharsetConverterBase(locale, target, source) {}

ZOR_CONV_RET FromUTF16CharsetConverterBase::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                            const void** in, const void* in_end,
                                                            unsigned flush) {
    return staged_convert(a_staging_side::from_utf16, out, out_end, in, in_end, flush);
}

ZOR_CONV_RET FromUTF16CharsetConverterBase::convert_aligned(unsigned char** out, const unsigned char* out_end,
                                                            const unsigned char** in,
                                                            const unsigned char* in_end, unsigned flush) {
    return from_utf16_aligned(out, out_end, in, in_end, flush);
}

unsigned FromUTF16CharsetConverterBase::write_cut_replacement(unsigned char* out) const {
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
