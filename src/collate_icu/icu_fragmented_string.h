// ICUFragmentedString: one text of a comparison, read from a stream and
// handed to an ICU character iterator piece by piece. Text already in a
// buffered stream's window is handed over in place; only when ICU or the
// tie-break needs bytes the window did not give does the text move into the
// string's own buffer, which holds the 1024 bytes ICU may see and one more
// that shows whether the text is longer. Lives on the stack for one comparison.
#pragma once

#include <cstdint>

#include "core/buffer_sizes.h"
#include "core/utstream.h"
#include "runtime_locale/uticu_types.h"

class ICUCollation;

class ICUFragmentedString {
public:
    // Serves a request for the byte at index: returns the start of the text
    // held so far and stores its usable length through len.
    using a_filler = const unsigned char* (ICUFragmentedString::*)(unsigned index, unsigned* len);

    const unsigned char* text;  // the text held so far: in the stream's window or in buffer; NULL when none
    const ICUCollation* collation;
    unsigned length;    // bytes offered to ICU
    unsigned held;      // bytes held from the start of the text, at most 1025
    unsigned limit;     // the text's length from the caller; 0xFFFFFFFF: to the end of the stream
    unsigned complete;  // 1 when nothing more will be read and length is final
    a_filler filler;    // buffered_fill while the text is in place, then unbuffered_fill
    UTIStream* stream;  // the source (a UTBufferedIStream while the text is in place)
    unsigned char buffer[ICU_COLLATION_HELD_SIZE];

    // The text is the rest of the stream: read in place when the stream is
    // buffered, else through buffer (the first 8 bytes are read at once).
    ICUFragmentedString(const ICUCollation* collation, UTIStream& stream);

    // The text is the next limit bytes of a buffered stream (fewer when the
    // stream ends first); no byte after them is read.
    ICUFragmentedString(const ICUCollation* collation, UTBufferedIStream& stream, unsigned limit);

    ICUFragmentedString(const ICUFragmentedString&) = delete;
    ICUFragmentedString& operator=(const ICUFragmentedString&) = delete;

    // Set the string up afresh on another stream, as the matching constructor
    // does, keeping its collation.
    void SetUnbufferedIStream(UTIStream* stream);
    void SetBufferedIStream(UTBufferedIStream* stream, unsigned limit);

    // The two fillers. unbuffered_fill reads from the stream into buffer in
    // pieces of at least 32 bytes until index is held or the text ends;
    // buffered_fill answers from the window and, for a byte beyond it, first
    // moves the text into buffer.
    const unsigned char* unbuffered_fill(unsigned index, unsigned* len);
    const unsigned char* buffered_fill(unsigned index, unsigned* len);

    // The callback handed to the ICU build; context is the string, whose
    // current filler serves the request.
    static const unsigned char* fill(void* context, uint32_t index, uint32_t* len);

    // Sets iter up over the string through the collation's binding (single-
    // byte or UTF-8 by the collation's map).
    void InitializeICUIterator(UCharIterator* iter);

    // The length-and-bytes rule for two strings ICU found equal; reads on past
    // the held bytes, in pieces of 1024, when both texts are longer. -1, 0 or 1.
    int binary_compare(ICUFragmentedString& other);

    // The whole comparison: ICU on the visible bytes, then the length-and-bytes
    // rule. An ICU failure raises the assertion "strcollIter failed".
    int Compare(ICUFragmentedString& other);

private:
    void set_up_buffered(UTBufferedIStream& source, unsigned text_limit);
    void set_up_unbuffered(UTIStream& source);

    // Calls the filler for index 1024 unless the string is complete, so that it
    // holds 1025 bytes or its whole text.
    void load_for_tie_break();

    // Moves the stream past the compared bytes it has not yet given up.
    void skip_compared(unsigned compared);

    // The bytes of the text after its first `compared` (UINT64_MAX for a text
    // that runs to the end of the stream).
    uint64_t bytes_after(unsigned compared) const;
};
