// Case mapping of UTF-16 text streamed through read and write callbacks. The
// text is mapped a chunk at a time, each chunk cut where no case context
// (final sigma, combining marks after I or J, Greek accents) reaches across.
#include "entry_points.h"
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <cstring>

namespace {

// UTF-16 units read before a chunk is mapped.
constexpr int32_t CHUNK_UNITS = 2048;
// A unit maps to at most three (the longest full case mappings).
constexpr int32_t MAPPED_UNITS = 3 * CHUNK_UNITS;

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

constexpr UChar32 CAPITAL_SIGMA = 0x03A3;

// True when no case context crosses a cut right after c: c is neither cased
// nor case-ignorable (so final-sigma contexts stop there) and, being neither,
// has combining class 0 (so the combining-mark contexts stop there too).
bool ends_case_context(UChar32 c) {
    return !u_hasBinaryProperty(c, UCHAR_CASED) && !u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE);
}

// True when a cut between the letters before and after keeps every context of
// the root locale: neither is case-ignorable (no mark is parted from its base)
// and neither is the capital sigma (whose lower case looks both ways).
bool letters_part_safely(UChar32 before, UChar32 after) {
    return before != CAPITAL_SIGMA && after != CAPITAL_SIGMA && !u_hasBinaryProperty(before, UCHAR_CASE_IGNORABLE) &&
           !u_hasBinaryProperty(after, UCHAR_CASE_IGNORABLE);
}

// Units of text[0, length) (a whole chunk) to map now, more to follow: never a
// trailing lead surrogate, whose trail unit follows; up to and including the
// last character that ends every case context; failing one, up to the last
// place where two letters part safely; failing that (a run of thousands of
// marks or sigmas), all of them.
int32_t chunk_cut(const UChar* text, int32_t length) {
    if (U16_IS_LEAD(text[length - 1])) {
        --length;
    }
    for (int32_t position = length; position > 0;) {
        int32_t after = position;
        UChar32 c;
        U16_PREV(text, 0, position, c);
        if (ends_case_context(c)) {
            return after;
        }
    }
    int32_t position = length;
    UChar32 after;
    U16_PREV(text, 0, position, after);
    while (position > 0) {
        int32_t cut = position;
        UChar32 before;
        U16_PREV(text, 0, position, before);
        if (letters_part_safely(before, after)) {
            return cut;
        }
        after = before;
    }
    return length;
}

class CaseMappingRun {
public:
    CaseMappingRun(CaseMapper mapper, ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                   const char* locale, UErrorCode* status)
        : mapper_(mapper),
          write_(write),
          write_context_(write_context),
          read_(read),
          read_context_(read_context),
          locale_(locale),
          status_(status) {}

    // Maps the whole input; returns the bytes written.
    int32_t run() {
        bool input_ended = false;
        while (U_SUCCESS(*status_)) {
            while (!input_ended && pending_units_ < CHUNK_UNITS) {
                input_ended = !read_more();
            }
            if (input_ended && pending_units_ == 0) {
                break;
            }
            int32_t cut = input_ended ? pending_units_ : chunk_cut(pending_, pending_units_);
            map_and_write(cut);
            std::memmove(pending_, pending_ + cut, (pending_units_ - cut) * sizeof(UChar));
            pending_units_ -= cut;
        }
        if (U_SUCCESS(*status_) && has_odd_byte_) {
            // A byte without its partner cannot be mapped; it goes on as it came.
            if (write_bytes(&odd_byte_, 1)) {
                *status_ = U_TRUNCATED_CHAR_FOUND;
            }
        }
        return written_bytes_;
    }

private:
    // Appends what the reader delivers to the pending units. False when it
    // delivered nothing (the end of the text).
    bool read_more() {
        auto* room = reinterpret_cast<unsigned char*>(pending_ + pending_units_);
        uint32_t room_bytes = static_cast<uint32_t>(CHUNK_UNITS - pending_units_) * sizeof(UChar);
        uint32_t held = 0;
        if (has_odd_byte_) {
            room[held++] = odd_byte_;
        }
        uint32_t delivered = read_(room + held, room_bytes - held, read_context_);
        if (delivered == 0) {
            return false;
        }
        held += delivered < room_bytes - held ? delivered : room_bytes - held;
        pending_units_ += static_cast<int32_t>(held / sizeof(UChar));
        has_odd_byte_ = held % sizeof(UChar) != 0;
        if (has_odd_byte_) {
            odd_byte_ = room[held - 1];
        }
        return true;
    }

    void map_and_write(int32_t units) {
        int32_t length = mapper_(mapped_, MAPPED_UNITS, pending_, units, locale_, status_);
        if (U_SUCCESS(*status_)) {
            write_bytes(reinterpret_cast<const unsigned char*>(mapped_), static_cast<uint32_t>(length) * sizeof(UChar));
        }
    }

    // Hands bytes to the writer. False (status set) when it took fewer.
    bool write_bytes(const unsigned char* bytes, uint32_t count) {
        uint32_t taken = write_(bytes, count, write_context_);
        written_bytes_ += static_cast<int32_t>(taken < count ? taken : count);
        if (taken < count) {
            *status_ = U_BUFFER_OVERFLOW_ERROR;
            return false;
        }
        return true;
    }

    CaseMapper mapper_;
    ZORCaseWrite write_;
    void* write_context_;
    ZORCaseRead read_;
    void* read_context_;
    const char* locale_;
    UErrorCode* status_;
    UChar pending_[CHUNK_UNITS];
    int32_t pending_units_ = 0;
    unsigned char odd_byte_ = 0;
    bool has_odd_byte_ = false;
    UChar mapped_[MAPPED_UNITS];
    int32_t written_bytes_ = 0;
};

int32_t map_case(CaseMapper mapper, ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                 const char* locale, UErrorCode* status) {
    if (status == nullptr || U_FAILURE(*status)) {
        return 0;
    }
    if (write == nullptr || read == nullptr) {
        *status = U_ILLEGAL_ARGUMENT_ERROR;
        return 0;
    }
    CaseMappingRun run(mapper, write, write_context, read, read_context, locale, status);
    return run.run();
}

}  // namespace

int32_t ZOR_strToUpper(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, ZORStatus* status) {
    IcuStatus icu_status(status);
    return map_case(u_strToUpper, write, write_context, read, read_context, locale, icu_status.get());
}

int32_t ZOR_strToLower(ZORCaseWrite write, void* write_context, ZORCaseRead read, void* read_context,
                       const char* locale, ZORStatus* status) {
    IcuStatus icu_status(status);
    return map_case(u_strToLower, write, write_context, read, read_context, locale, icu_status.get());
}
