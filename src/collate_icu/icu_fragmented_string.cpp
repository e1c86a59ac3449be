/*
 * Feeds one text of a comparison to an ICU character iterator through the callback fill, which
 * hands each request to the string's current filler. A string starts either with its text in place
 * in a buffered stream's window, served by buffered_fill, or in its own buffer after a first read,
 * served by unbuffered_fill. When ICU asks past the window, buffered_fill copies the text into the
 * buffer and switches the filler to unbuffered_fill. Compare sets up both iterators and lets the
 * collation run ICU. On a tie, binary_compare loads 1025 bytes or the whole text and reads both
 * streams on in pieces.
 */
#include "collate_icu/icu_fragmented_string.h"

#include <algorithm>
#include <cstring>

#include "collate_icu/icu_collation.h"
#include "collate_icu/stream_read_full.h"
#include "runtime_locale/uticu.h"

namespace {

// The limit that means the text runs to the end of the stream; bytes_after turns it into
// UINT64_MAX.
constexpr unsigned WHOLE_STREAM = 0xFFFFFFFFu;

// The function table the ICU build's fragmented set-up leaves at the
// iterator's first word; its third entry releases the iterator.
struct an_iterator_function_table {
    void* reach;
    void* unit_at;
    void (*release)(UCharIterator* iterator, int32_t reserved);
};

void finalise_iterator(UCharIterator& iterator) {
    if (iterator.context != nullptr) {
        static_cast<const an_iterator_function_table*>(iterator.context)->release(&iterator, 0);
    }
}

// memcmp's result has no fixed size, so it is cut to -1, 0 or 1: sign_of(-37) is 0 - 1 = -1.
int sign_of(int value) { return (value > 0) - (value < 0); }

// The largest number of bytes in one character of the collation's charset.
unsigned max_character_bytes(const ICUCollation* collation) { return collation->charset->max_bytes_per_char; }

}  // namespace

ICUFragmentedString::ICUFragmentedString(const ICUCollation* owner, UTIStream& source) : collation(owner) {
    SetUnbufferedIStream(&source);
}

ICUFragmentedString::ICUFragmentedString(const ICUCollation* owner, UTBufferedIStream& source, unsigned text_limit)
    : collation(owner) {
    set_up_buffered(source, text_limit);
}

void ICUFragmentedString::SetUnbufferedIStream(UTIStream* source) {
    if (source->buffered) {
        set_up_buffered(static_cast<UTBufferedIStream&>(*source), WHOLE_STREAM);
    } else {
        set_up_unbuffered(*source);
    }
}

void ICUFragmentedString::SetBufferedIStream(UTBufferedIStream* source, unsigned text_limit) {
    set_up_buffered(*source, text_limit);
}

void ICUFragmentedString::set_up_buffered(UTBufferedIStream& source, unsigned text_limit) {
    // cap leaves room for one more character below the 1025-byte buffer, e.g. 1021 when a
    // character can take 4 bytes.
    const unsigned cap = ICU_COLLATION_HELD_SIZE - max_character_bytes(collation);
    stream = &source;
    limit = text_limit;
    complete = 0;
    filler = &ICUFragmentedString::buffered_fill;
    const unsigned window = text_in_window(source, limit);
    text = window > 0 ? source.cursor : nullptr;
    if (window <= cap) {
        held = length = window;
        // The string is complete only when the window holds all limit bytes; a whole-stream limit
        // never matches, so such a text stays open.
        complete = held == limit ? 1u : 0u;
    } else if (max_character_bytes(collation) == 1) {
        // The window shows that the text is longer than ICU may see.
        held = ICU_COLLATION_HELD_SIZE;
        length = ICU_COLLATION_VISIBLE_SIZE;
        complete = 1;
    } else {
        // A multibyte text longer than cap stays open, so a later fill reads on and trims at a
        // character boundary.
        held = length = cap;
    }
}

void ICUFragmentedString::set_up_unbuffered(UTIStream& source) {
    stream = &source;
    limit = WHOLE_STREAM;
    filler = &ICUFragmentedString::unbuffered_fill;
    text = buffer;
    held = length = stream_read_full(source, buffer, ICU_COLLATION_FIRST_READ_SIZE);
    // stream_read_full stops short only at the end, so fewer bytes than asked means the text is
    // whole.
    complete = held < ICU_COLLATION_FIRST_READ_SIZE ? 1u : 0u;
}

const unsigned char* ICUFragmentedString::unbuffered_fill(unsigned index, unsigned* len) {
    if (!complete) {
        if (index >= held) {
            const unsigned room = ICU_COLLATION_HELD_SIZE - held;
            // Reads at least 32 bytes, or enough to reach index, but never past the buffer: with 8
            // held and index 10, 32 are read; with 1000 held, only 25 fit.
            unsigned wanted = std::min(std::max(index - held + 1, ICU_COLLATION_SMALLEST_READ_SIZE), room);
            // A read that would stop within one character of the end reads to it.
            if (held + wanted >= ICU_COLLATION_HELD_SIZE - max_character_bytes(collation)) {
                wanted = room;
            }
            wanted = std::min(wanted, limit - held);  // nothing after the text
            const unsigned got = stream_read_full(*stream, buffer + held, wanted);
            held += got;
            if (got < wanted || held == limit) {
                complete = 1;
            }
        }
        // With 1025 bytes held the text is known to be longer than ICU may see, so length becomes
        // the trimmed visible prefix and nothing more is read.
        if (held >= ICU_COLLATION_HELD_SIZE) {
            length = collation->trimmed_prefix_len(buffer, held);
            complete = 1;
        } else {
            length = held;
        }
    }
    *len = length;
    return buffer;
}

const unsigned char* ICUFragmentedString::buffered_fill(unsigned index, unsigned* len) {
    if (complete || index < length) {
        *len = length;
        return text;
    }
    // ICU wants a byte beyond the window: the text moves into the buffer.
    if (length > 0) {
        // The window's bytes are copied and the stream's cursor is moved past them, so the next
        // read continues right after them; unbuffered_fill serves this request and every later
        // one.
        std::memcpy(buffer, text, length);
    }
    held = length;
    text = buffer;
    static_cast<UTBufferedIStream*>(stream)->cursor += length;
    filler = &ICUFragmentedString::unbuffered_fill;
    return unbuffered_fill(index, len);
}

const unsigned char* ICUFragmentedString::fill(void* context, uint32_t index, uint32_t* len) {
    ICUFragmentedString& string = *static_cast<ICUFragmentedString*>(context);
    unsigned usable = 0;
    const unsigned char* start = (string.*string.filler)(index, &usable);
    *len = usable;
    return start;
}

void ICUFragmentedString::InitializeICUIterator(UCharIterator* iter) {
    // total is the count passed as the text's full size: the final length once more than 1024
    // bytes are held, else the limit capped at 1024, e.g. 50 for a 50-byte text and 1024 for a
    // whole stream.
    const unsigned total = held > ICU_COLLATION_VISIBLE_SIZE ? length : std::min(limit, ICU_COLLATION_VISIBLE_SIZE);
    UTICU& icu = *collation->icu;
    if (collation->sbcs_map != nullptr) {
        icu.uiter_setFragmentedSBCS(iter, text, length, total, fill, this, collation->sbcs_map);
    } else {
        icu.uiter_setFragmentedUTF8Simple(iter, text, length, total, fill, this);
    }
}

void ICUFragmentedString::load_for_tie_break() {
    if (!complete) {
        unsigned ignored = 0;
        (this->*filler)(ICU_COLLATION_VISIBLE_SIZE, &ignored);
    }
}

uint64_t ICUFragmentedString::bytes_after(unsigned compared) const {
    return limit == WHOLE_STREAM ? UINT64_MAX : limit - compared;
}

void ICUFragmentedString::skip_compared(unsigned compared) {
    // While the text is still in the window the stream has given up none of it; once the text is
    // in buffer, the stream already stands after the held bytes.
    if (text != buffer) {
        stream->skip(compared);
    } else if (compared > held) {
        stream->skip(compared - held);
    }
}

int ICUFragmentedString::binary_compare(ICUFragmentedString& other) {
    load_for_tie_break();
    other.load_for_tie_break();
    // After loading, a string holding at most 1024 bytes holds its whole text, so these rules
    // match the contiguous tie-break.
    if (held <= ICU_COLLATION_VISIBLE_SIZE) {
        return other.held <= ICU_COLLATION_VISIBLE_SIZE ? 0 : -1;
    }
    if (other.held <= ICU_COLLATION_VISIBLE_SIZE) {
        return 1;
    }
    const unsigned compared = std::min(held, other.held);
    const int held_order = std::memcmp(text, other.text, compared);
    if (held_order != 0) {
        return sign_of(held_order);
    }
    // Both streams are moved to just after the compared bytes, so the loop reads the rest of each
    // text.
    skip_compared(compared);
    other.skip_compared(compared);
    uint64_t left = bytes_after(compared);
    uint64_t other_left = other.bytes_after(compared);
    unsigned char mine[ICU_COLLATION_VISIBLE_SIZE];
    unsigned char theirs[ICU_COLLATION_VISIBLE_SIZE];
    for (;;) {
        const unsigned got =
            stream_read_full(*stream, mine, static_cast<unsigned>(std::min<uint64_t>(sizeof mine, left)));
        const unsigned other_got = stream_read_full(
            *other.stream, theirs, static_cast<unsigned>(std::min<uint64_t>(sizeof theirs, other_left)));
        left -= got;
        other_left -= other_got;
        const int order = std::memcmp(mine, theirs, std::min(got, other_got));
        if (order != 0) {
            return sign_of(order);
        }
        // Full reads stop short only at a text's end, so when the bytes so far are equal, the text
        // that ends first is the lesser.
        if (got != other_got) {
            return got < other_got ? -1 : 1;
        }
        if (got == 0) {
            return 0;
        }
    }
}

int ICUFragmentedString::Compare(ICUFragmentedString& other) {
    // Zero-initialised so that finalise_iterator finds no context when the set-up fills nothing.
    UCharIterator mine{};
    UCharIterator theirs{};
    InitializeICUIterator(&mine);
    other.InitializeICUIterator(&theirs);
    int result = collation->collate_iterators(&mine, &theirs);
    // ICU runs first: its fill requests may already have moved a text into buffer, and
    // binary_compare continues from there.
    if (result == 0) {
        result = binary_compare(other);
    }
    finalise_iterator(mine);
    finalise_iterator(theirs);
    return result;
}
