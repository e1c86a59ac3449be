// The staging bases of the converters into and out of native UTF-16. They
// implement ContinueConvert once for all their subclasses, which only convert
// between two windows they may read and write freely:
// - a character cut by the end of an input piece is kept as pending input and
//   put in front of the next piece;
// - converted bytes that do not fit the caller's output are kept as pending
//   output and delivered first by the next call;
// - UTF-16 code units are always read or written at even addresses: a window
//   that does not allow it goes through a local staging area;
// - a character still cut when flushing sets CONV_FLAG_TRUNCATED and is
//   replaced (U+FFFD into UTF-16, the target row's substitution bytes out of
//   it), or stops the call with CONV_TRUNCATED_CHAR under that option;
// Conversion never allocates: staging uses fixed local areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/csconv.h"

// Below this much output space a staged converter writes into its local area
// (keeping what does not fit as pending output), so a character of up to four
// bytes always fits its window.
inline constexpr size_t STAGED_MIN_DIRECT_OUTPUT = 8;

// What the two bases share: the pending areas and the staging loop.
class StagedCharsetConverterBase : public CharsetConverterBase {
public:
    // Clears the status bits, both pending areas and a held stop code.
    void Reset() override;

    // 1: a staged converter reports illegal and unmappable characters, and
    // the base itself a character cut when flushing.
    unsigned support_reporting() const override;

    // 0: the staged converters convert between different sets.
    unsigned is_identity() const override;

    // True when no input or output is pending, no stop code is held and the
    // subclass holds no converted bytes of its own.
    bool is_idle() const override;

protected:
    // Which alignment rules a staging base follows.
    enum class a_staging_side { TO_UTF16, FROM_UTF16 };

    StagedCharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The staging loop of ContinueConvert for the given side; see the file comment.
    ZOR_CONV_RET staged_convert(a_staging_side side, void** out, const void* out_end, const void** in,
                                const void* in_end, unsigned flush);

private:
    // The cursors and arguments of one ContinueConvert call.
    struct a_staged_call {
        bool from_utf16;
        unsigned char* o;
        const unsigned char* o_end;
        const unsigned char* i;
        const unsigned char* i_end;
        unsigned flush;
    };

    // What one pass offers the subclass to read: [begin, offered_end) of the
    // bytes [begin, end) gathered, with the flush passed on.
    struct an_input_window {
        const unsigned char* begin;
        const unsigned char* end;
        const unsigned char* offered_end;
        unsigned flush;
    };

    // Where one pass lets the subclass write: size bytes at begin, which is
    // the local area when `local`; room is the caller's space left.
    struct an_output_window {
        unsigned char* begin;
        size_t size;
        size_t room;
        bool local;
    };

    // The subclass's aligned conversion for this side.
    virtual ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                         const unsigned char* in_end, unsigned flush) = 0;

    // True when the subclass itself may still hold converted bytes that did
    // not fit its last window (ICU keeps the rest of a character its window
    // cut in its own buffer); the base then asks it for them, with or without
    // flush, before it answers CONV_OK. The built-in converters hold nothing:
    // false.
    virtual bool converter_holds_output() const;

    // Writes the replacement of a character cut while flushing at out (at
    // least 4 bytes of room) and returns its length.
    virtual unsigned write_cut_replacement(unsigned char* out) const = 0;

    // The passes of one call; staged_convert stores the cursors it leaves.
    ZOR_CONV_RET run_passes(a_staged_call& call);

    // Delivers pending output and a held stop code before anything else.
    // Returns the result when the call ends there (a stop code, no room, or
    // nothing to convert), else nothing.
    std::optional<ZOR_CONV_RET> deliver_what_waits(a_staged_call& call);

    // The pending bytes followed by as much new input as fits, in
    // staging_input, or (UTF-16 input at an odd address) new input copied
    // there; else the caller's input itself. UTF-16 input is offered in whole
    // code units.
    an_input_window open_input_window(const a_staged_call& call, unsigned char* staging_input) const;

    // The local area staging_output when little space is left (or, for UTF-16
    // output, at an odd address), its end leaving room for what pending output
    // can hold; else the caller's output.
    static an_output_window open_output_window(const a_staged_call& call, unsigned char* staging_output);

    // A character cut by the end of the input while flushing: records it, then
    // writes its replacement into the output window and counts the whole input
    // window consumed. Returns false, writing nothing, under the truncation
    // option.
    bool replace_cut_character(const an_input_window& input, const an_output_window& output, size_t* consumed,
                               size_t* produced);

    // Moves what a pass produced in a local area to the caller's output as far
    // as it fits, keeping the rest as pending output; else advances past it.
    void account_output(a_staged_call& call, const an_output_window& output, size_t produced);

    // After a pass: the result when the call ends here, or nothing to go on.
    std::optional<ZOR_CONV_RET> end_of_pass(a_staged_call& call, const an_input_window& input, ZOR_CONV_RET result);

    // The subclass made no progress: keeps the rest of the input (a cut
    // character) pending for the next piece. CONV_FATAL when more is left
    // than a character can span.
    ZOR_CONV_RET keep_unconsumed_input(a_staged_call& call);

    // At the end of a call: a full output with anything still held asks for
    // another call (CONV_BUFFER_OVERRUN), else CONV_OK.
    ZOR_CONV_RET end_result(const a_staged_call& call) const;

    // Moves as much pending output as fits to *o; the rest moves to the front.
    void deliver_pending_output(unsigned char** o, const unsigned char* out_end);

    // Drops `count` consumed bytes of a window that began with the pending
    // input: pending bytes first, then new input at *i.
    void account_input(const unsigned char** i, size_t count);

    uint32_t pending_input_count;
    uint32_t pending_output_count;
    unsigned char pending_input[CONVERTER_PENDING_SIZE];   // bytes of a cut character
    unsigned char pending_output[CONVERTER_PENDING_SIZE];  // converted bytes not yet delivered
    // A stop code met while converted bytes before it were still pending: the
    // call that delivers the last of them returns it.
    ZOR_CONV_RET held_stop;
};

// Base of the converters into native UTF-16: to_utf16_aligned always writes
// at even addresses and into a window of even length.
class ToUTF16CharsetConverterBase : public StagedCharsetConverterBase {
public:
    // Staging ContinueConvert; the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // Converts [*in, in_end) into [*out, out_end) as far as it can, advancing
    // both. Stops before a character cut by in_end (without consuming it) and
    // before one that does not fit; returns CONV_OK or a stop code.
    virtual ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                          const unsigned char* in_end, unsigned flush) = 0;

protected:
    ToUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

private:
    ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                 const unsigned char* in_end, unsigned flush) final;
    // U+FFFD in native byte order.
    unsigned write_cut_replacement(unsigned char* out) const final;
};

// Base of the converters out of native UTF-16: from_utf16_aligned always reads
// code units at even addresses from a window of even length.
class FromUTF16CharsetConverterBase : public StagedCharsetConverterBase {
public:
    // Staging ContinueConvert; the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end, const void** in,
                                 const void* in_end, unsigned flush) override;

    // Converts [*in, in_end) into [*out, out_end) as far as it can, advancing
    // both. Stops before a character cut by in_end (without consuming it) and
    // before one that does not fit; returns CONV_OK or a stop code.
    virtual ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                            const unsigned char* in_end, unsigned flush) = 0;

protected:
    FromUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

private:
    ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end, const unsigned char** in,
                                 const unsigned char* in_end, unsigned flush) final;
    // The target row's substitution bytes (none without a target row).
    unsigned write_cut_replacement(unsigned char* out) const final;
};
