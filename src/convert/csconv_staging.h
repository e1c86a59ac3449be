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

#include "convert/csconv.h"

// Below this much output space a staged converter writes into its local area
// (keeping what does not fit as pending output), so a character of up to four
// bytes always fits its window.
inline constexpr size_t STAGED_MIN_DIRECT_OUTPUT = 8;

// What the two bases share: the pending areas and the staging loop.
class StagedCharsetConverterBase : public CharsetConverterBase {
public:
    uint32_t pending_input_count;
    uint32_t pending_output_count;
    unsigned char pending_input[CONVERTER_PENDING_SIZE];   // bytes of a cut character
    unsigned char pending_output[CONVERTER_PENDING_SIZE];  // converted bytes not yet delivered
    // A stop code met while converted bytes before it were still pending: the
    // call that delivers the last of them returns it.
    ZOR_CONV_RET held_stop;

    // Clears the status bits, both pending areas and a held stop code.
    void Reset() override;

    // 0: the staged converters convert between different sets.
    unsigned is_identity() const override;

protected:
    // Which alignment rules a staging base follows.
    enum class a_staging_side { to_utf16, from_utf16 };

    StagedCharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

    // The staging loop of ContinueConvert for the given side; see the file comment.
    ZOR_CONV_RET staged_convert(a_staging_side side, void** out, const void* out_end,
                                const void** in, const void* in_end, unsigned flush);

private:
    // The subclass's aligned conversion for this side.
    virtual ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end,
                                         const unsigned char** in, const unsigned char* in_end,
                                         unsigned flush) = 0;

    // True when the subclass itself may still hold converted bytes that did
    // not fit its last window (ICU keeps the rest of a character its window
    // cut in its own buffer); the base then asks it for them, with or without
    // flush, before it answers CONV_OK. The built-in converters hold nothing:
    // false.
    virtual bool converter_holds_output() const;

    // Writes the replacement of a character cut while flushing at out (at
    // least 4 bytes of room) and returns its length.
    virtual unsigned write_cut_replacement(unsigned char* out) const = 0;

    // Moves as much pending output as fits to *o; the rest moves to the front.
    void deliver_pending_output(unsigned char** o, const unsigned char* out_end);

    // Drops `count` consumed bytes of a window that began with the pending
    // input: pending bytes first, then new input at *i.
    void account_input(const unsigned char** i, size_t count);
};

// Base of the converters into native UTF-16: to_utf16_aligned always writes
// at even addresses and into a window of even length.
class ToUTF16CharsetConverterBase : public StagedCharsetConverterBase {
public:
    // Staging ContinueConvert; the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end,
                                 const void** in, const void* in_end, unsigned flush) override;

    // Converts [*in, in_end) into [*out, out_end) as far as it can, advancing
    // both. Stops before a character cut by in_end (without consuming it) and
    // before one that does not fit; returns CONV_OK or a stop code.
    virtual ZOR_CONV_RET to_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                          const unsigned char** in, const unsigned char* in_end,
                                          unsigned flush) = 0;

protected:
    ToUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

private:
    ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end,
                                 const unsigned char** in, const unsigned char* in_end,
                                 unsigned flush) final;
    // U+FFFD in native byte order.
    unsigned write_cut_replacement(unsigned char* out) const final;
};

// Base of the converters out of native UTF-16: from_utf16_aligned always reads
// code units at even addresses from a window of even length.
class FromUTF16CharsetConverterBase : public StagedCharsetConverterBase {
public:
    // Staging ContinueConvert; the pivot buffer is not used.
    ZOR_CONV_RET ContinueConvert(PivotBuffer& pivot, void** out, const void* out_end,
                                 const void** in, const void* in_end, unsigned flush) override;

    // Converts [*in, in_end) into [*out, out_end) as far as it can, advancing
    // both. Stops before a character cut by in_end (without consuming it) and
    // before one that does not fit; returns CONV_OK or a stop code.
    virtual ZOR_CONV_RET from_utf16_aligned(unsigned char** out, const unsigned char* out_end,
                                            const unsigned char** in, const unsigned char* in_end,
                                            unsigned flush) = 0;

protected:
    FromUTF16CharsetConverterBase(UTLocale* locale, const CharsetInfo* target, const CharsetInfo* source);

private:
    ZOR_CONV_RET convert_aligned(unsigned char** out, const unsigned char* out_end,
                                 const unsigned char** in, const unsigned char* in_end,
                                 unsigned flush) final;
    // The target row's substitution bytes (none without a target row).
    unsigned write_cut_replacement(unsigned char* out) const final;
};
