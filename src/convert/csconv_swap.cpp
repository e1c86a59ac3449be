/*
 * Swaps the two bytes of every UTF-16 code unit within one ContinueConvert, keeping two kinds of
 * state between calls: one held input byte, the first byte of a unit cut by the input's end, and
 * pending output, bytes that missed the caller's output. Each call delivers pending output first
 * and converts new input only once none is left.
 */
#include "convert/csconv_swap.h"

#include <cstring>

UTF16SwapEndianCharsetConverter::UTF16SwapEndianCharsetConverter(UTLocale* locale, const CharsetInfo* target,
                                                                 const CharsetInfo* source)
    : CharsetConverterBase(locale, target, source),
      byte_held(0),
      held_byte(0),
      pending_output_count(0),
      pending_output{} {
    // Only a row converted into itself is valid.
    valid = (target != nullptr && target == source) ? 1 : 0;
}

// held_byte need not be cleared: it is read only while byte_held is set.
void UTF16SwapEndianCharsetConverter::Reset() {
    CharsetConverterBase::Reset();
    byte_held = 0;
    pending_output_count = 0;
}

ZOR_CONV_RET UTF16SwapEndianCharsetConverter::ContinueConvert(PivotBuffer&, void** out, const void* out_end,
                                                              const void** in, const void* in_end, unsigned flush) {
    auto* o = static_cast<unsigned char*>(*out);
    const auto* i = static_cast<const unsigned char*>(*in);
    const auto* o_end = static_cast<const unsigned char*>(out_end);
    const auto* i_end = static_cast<const unsigned char*>(in_end);
    auto room = [&]() { return o < o_end ? static_cast<size_t>(o_end - o) : 0; };
    auto available = [&]() { return i < i_end ? static_cast<size_t>(i_end - i) : 0; };
    // Writes bytes at o as far as they fit; the rest becomes pending output.
    auto put = [&](const unsigned char* bytes, size_t count) {
        size_t direct = count < room() ? count : room();
        std::memcpy(o, bytes, direct);
        o += direct;
        std::memcpy(pending_output + pending_output_count, bytes + direct, count - direct);
        pending_output_count += static_cast<uint32_t>(count - direct);
    };
    auto finish = [&](ZOR_CONV_RET result) {
        *out = o;
        *in = i;
        return result;
    };

    size_t delivered = pending_output_count < room() ? pending_output_count : room();
    std::memcpy(o, pending_output, delivered);
    o += delivered;
    pending_output_count -= static_cast<uint32_t>(delivered);
    std::memmove(pending_output, pending_output + delivered, pending_output_count);
    // Nothing new is converted while output is still pending, which keeps the bytes in order.
    if (pending_output_count > 0) {
        return finish(CONV_BUFFER_OVERRUN);
    }

    // A byte held from the previous call is the first byte of the next unit.
    if (byte_held && available() > 0 && room() > 0) {
        // The held byte came first, so it goes second: held 0x12 then input 0x34 give 0x34, 0x12.
        const unsigned char swapped[2] = {*i, held_byte};
        ++i;
        byte_held = 0;
        put(swapped, sizeof swapped);
    }
    if (!byte_held && pending_output_count == 0) {
        // Whole units bounded by both input and room; a single byte of room left is handled below.
        size_t units = available() / 2 < room() / 2 ? available() / 2 : room() / 2;
        for (size_t k = 0; k < units; ++k) {
            o[2 * k] = i[2 * k + 1];
            o[2 * k + 1] = i[2 * k];
        }
        o += 2 * units;
        i += 2 * units;
        // One byte of space left for a whole unit: its second byte waits.
        if (available() >= 2 && room() == 1) {
            const unsigned char swapped[2] = {i[1], i[0]};
            i += 2;
            put(swapped, sizeof swapped);
        }
        // An odd last input byte is consumed and held even when no room is left.
        if (available() == 1) {
            held_byte = *i++;
            byte_held = 1;
        }
    }

    // Only a held byte with no input or pending output left counts as truncated; with pending
    // output the check waits for the call that delivers it.
    if (flush && byte_held && available() == 0 && pending_output_count == 0) {
        status |= CONV_FLAG_TRUNCATED;
        if (options & CONV_FLAG_TRUNCATED) {
            return finish(CONV_TRUNCATED_CHAR);
        }
        byte_held = 0;
        if (target != nullptr) {
            size_t length = target->substitution_length;
            put(target->substitution, length < sizeof target->substitution ? length : sizeof target->substitution);
        }
    }
    // A held byte without flush is a cut code unit waiting for the next piece.
    bool work_left = available() > 0 || pending_output_count > 0 || (flush && byte_held);
    return finish(work_left ? CONV_BUFFER_OVERRUN : CONV_OK);
}

unsigned UTF16SwapEndianCharsetConverter::support_reporting() const { return 0; }
