/*
 * Converts UUIDs between 16 raw bytes, lower-case hex text (the dashed 8-4-4-4-12 form or 32 bare
 * digits) and the a_uuid record. The dashed form is driven by the TEXT_GROUPS table. Formatting
 * walks the groups, writing hex pairs with a '-' before every group but the first. Parsing checks
 * the length and dash offsets first, then converts each group and skips the dash after it.
 * Serialisation stores the integer fields little-endian, so the byte layout does not depend on the
 * host.
 */
#include "core/uuid2str.h"

#include "platform/endian.h"

#include <cstring>

#include "core/hexbin.h"

namespace {

// Digits of the UUID text forms (lower case).
const char* const hexdigits = "0123456789abcdef";

// Offsets of the '-' separators in the 36-character text form.
constexpr unsigned DASH_OFFSETS[] = {8, 13, 18, 23};

// Byte ranges of the five groups of the text form: first byte and byte count.
struct uuid_group {
    unsigned first_byte;
    unsigned byte_count;
};
// Byte counts add up to 16 and map to the digit groups: bytes 0-3 are text 0-7, bytes 4-5 are text
// 9-12 after the dash at 8, and so on, matching DASH_OFFSETS.
constexpr uuid_group TEXT_GROUPS[] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 6}};

constexpr unsigned UUID_BYTES = 16;
constexpr unsigned UUID_TEXT_LENGTH = 36;

char* write_hex_byte(char* out, unsigned char byte) {
    // Writes the high nibble first, so 0xA7 gives "a7".
    out[0] = hexdigits[byte >> 4];
    out[1] = hexdigits[byte & 0x0F];
    return out + 2;
}

}  // namespace

int UUIDToString(const unsigned char* uuid, char* out) {
    char* position = out;
    for (const uuid_group& group : TEXT_GROUPS) {
        // Only the first group starts at byte 0, so four dashes and 32 digits make the 36
        // characters.
        if (group.first_byte != 0) {
            *position++ = '-';
        }
        for (unsigned i = 0; i < group.byte_count; ++i) {
            position = write_hex_byte(position, uuid[group.first_byte + i]);
        }
    }
    *position = '\0';
    return static_cast<int>(UUID_TEXT_LENGTH);
}

int UUIDToStringCompact(const unsigned char* uuid, char* out) {
    char* position = out;
    for (unsigned i = 0; i < UUID_BYTES; ++i) {
        position = write_hex_byte(position, uuid[i]);
    }
    *position = '\0';
    return static_cast<int>(2 * UUID_BYTES);
}

unsigned StringToUUID(const char* text, unsigned char* uuid) {
    // Scanning at most 37 characters means longer text yields 37 and is rejected without reading
    // to its end.
    if (strnlen(text, UUID_TEXT_LENGTH + 1) != UUID_TEXT_LENGTH) {
        return 0;
    }
    for (unsigned offset : DASH_OFFSETS) {
        if (text[offset] != '-') {
            return 0;
        }
    }
    const char* position = text;
    for (const uuid_group& group : TEXT_GROUPS) {
        if (!hextobinary(position, uuid + group.first_byte, 2 * group.byte_count)) {
            return 0;
        }
        // Steps past the group's digits and the dash after them, so the first group moves position
        // from 0 to 9.
        position += 2 * group.byte_count + 1;
    }
    return 1;
}

unsigned long SerializeUUID(const a_uuid* uuid, unsigned char* out) {
    // The offsets 0, 4, 6, 8, 9 and 10 plus the 6 node bytes fill exactly 16 bytes.
    store_le32(out, uuid->time_low);
    store_le16(out + 4, uuid->time_mid);
    store_le16(out + 6, uuid->time_hi_and_version);
    out[8] = uuid->clock_seq_hi_and_reserved;
    out[9] = uuid->clock_seq_low;
    memcpy(out + 10, uuid->node, sizeof uuid->node);
    return UUID_BYTES;
}

void DeserializeUUID(a_uuid* uuid, const unsigned char* in) {
    uuid->time_low = load_le32(in);
    uuid->time_mid = load_le16(in + 4);
    uuid->time_hi_and_version = load_le16(in + 6);
    uuid->clock_seq_hi_and_reserved = in[8];
    uuid->clock_seq_low = in[9];
    memcpy(uuid->node, in + 10, sizeof uuid->node);
}
