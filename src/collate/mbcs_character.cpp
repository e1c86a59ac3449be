// an_mbcs_character: reading one character from a stream, sized by a
// collation's class table, and its case mapping.
#include <algorithm>
#include <cstring>

#include "collate/utcollation.h"
#include "core/utstream.h"

namespace {

// The most bytes one character may hold.
constexpr unsigned MBCS_CHARACTER_SIZE = 4;

// Room for the mapped form of one character.
constexpr unsigned MAPPED_CHARACTER_SIZE = 8;

// What the stream reader records when a collation sized the character.
constexpr uint8_t READER_SIZED_BY_COLLATION = 3;

using a_character_mapping = unsigned (UTCollationImplementationBase::*)(unsigned char*, unsigned, const unsigned char*,
                                                                        unsigned) const;

// Maps the character through the collation's per-character case mapper into an 8-byte scratch
// buffer, then keeps one character of the result. Its length is the least of the mapped lead's
// character_length, 4 and the bytes written. A mapping that writes nothing leaves ch with length
// 0; without a collation ch is unchanged.
void map_character(an_mbcs_character& ch, a_character_mapping mapping) {
    if (ch.collation == nullptr) {
        return;
    }
    const UTCollationImplementationBase& collation = ch.collation->implementation();
    unsigned char mapped[MAPPED_CHARACTER_SIZE] = {};
    // No more than 4 source bytes are passed, whatever length holds.
    const unsigned source_length = std::min<unsigned>(ch.length, MBCS_CHARACTER_SIZE);
    const unsigned written = (collation.*mapping)(mapped, sizeof mapped, ch.bytes, source_length);
    unsigned length = 0;
    if (written > 0) {
        length = std::min({collation.character_length(mapped[0]), MBCS_CHARACTER_SIZE, written});
    }
    // Clearing first leaves every byte after the new length zero.
    std::memset(ch.bytes, 0, sizeof ch.bytes);
    std::memcpy(ch.bytes, mapped, length);
    ch.length = static_cast<uint8_t>(length);
    // The reader fields are reset because the bytes no longer come from a read.
    ch.reader_state = 0;
    ch.reader_trail_bytes = 0;
}

}  // namespace

void an_mbcs_character::tolower() { map_character(*this, &UTCollationImplementationBase::char_tolower); }

void an_mbcs_character::toupper() { map_character(*this, &UTCollationImplementationBase::char_toupper); }

// Reads one character: the lead, then the trail bytes the collation's character_length announces,
// one at a time. Without a collation the character is just the lead.
void UTIStream::do_get_mbcs(an_mbcs_character& ch) {
    std::memset(ch.bytes, 0, sizeof ch.bytes);
    ch.length = 0;
    ch.reader_state = 0;
    ch.reader_trail_bytes = 0;
    unsigned char lead;
    // At stream end ch stays cleared with length 0.
    if (stream_read(*this, &lead, 1) != 1) {
        return;
    }
    ch.bytes[0] = lead;
    ch.length = 1;
    if (ch.collation == nullptr) {
        return;
    }
    const unsigned trail_bytes = ch.collation->implementation().character_length(lead) - 1;
    ch.reader_state = READER_SIZED_BY_COLLATION;
    // The announced count is recorded before the trail bytes are read, so it can exceed length - 1
    // if the stream ends early. For example, a lead announcing two trail bytes with one left gives
    // length 2 and reader_trail_bytes 2.
    ch.reader_trail_bytes = static_cast<uint8_t>(trail_bytes);
    for (unsigned i = 0; i < trail_bytes; ++i) {
        unsigned char trail;
        if (stream_read(*this, &trail, 1) != 1) {
            return;
        }
        ch.bytes[ch.length++] = trail;
    }
}
