// Message strings: a message fetched for formatting, as narrow text or, when
// the output character set is UTF-16, as UTF-16 text read unit by unit.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/native32.h"
#include "core/utstr.h"
#include "messages/utlangstring.h"

namespace {

constexpr unsigned NUMBER_TEXT_SIZE = 12;

// A UTF-16 message is fetched with room for this many zero bytes after it,
// so that a whole 0 unit ends it even when its text has an odd length.
constexpr unsigned UTF16_TERMINATOR_ROOM = 4;

bool aligned_for_utf16(const char* buffer) { return reinterpret_cast<uintptr_t>(buffer) % alignof(char16_t) == 0; }

}  // namespace

bool UTLangStringBase::formats_utf16() const {
    const CharsetInfo* target = string_converter.get()->target;
    return target != nullptr && target->min_bytes_per_char != 1;
}

unsigned UTLangStringBase::fetch_message(unsigned long id, a_message_scratch& message) {
    if (!formats_utf16()) return fetch(id, message.text, sizeof message.text);
    const unsigned length = fetch(id, message.text, sizeof message.text - UTF16_TERMINATOR_ROOM);
    std::fill_n(message.text + length, UTF16_TERMINATOR_ROOM - 1, '\0');
    return length;
}

void UTLangStringBase::scan_message(const a_message_scratch& message, a_param_table& table) const {
    if (formats_utf16())
        FindParameterSpecifiers(reinterpret_cast<const char16_t*>(message.text), table);
    else
        FindParameterSpecifiers(message.text, table);
}

unsigned UTLangStringBase::format_message(const a_message_scratch& message, char* out, unsigned size, void* args) {
    if (!formats_utf16()) return VFormatMiscStr(out, size, message.text, args, formatter_converter(), &mutex);
    const char16_t* format = reinterpret_cast<const char16_t*>(message.text);
    if (aligned_for_utf16(out))
        return VFormatMiscStr(reinterpret_cast<char16_t*>(out), size, format, args, formatter_converter(), &mutex);
    char16_t area[MESSAGE_UTF16_AREA_UNITS];
    const unsigned room = std::min<unsigned>(size, sizeof area);
    const unsigned length = VFormatMiscStr(area, room, format, args, formatter_converter(), &mutex);
    if (room >= sizeof area[0]) std::memcpy(out, area, (length + 1) * sizeof area[0]);
    return length;
}

unsigned UTLangStringBase::write_number(int value, char* out, unsigned size) const {
    char text[NUMBER_TEXT_SIZE];
    i32toa(value, text, 10);
    if (!formats_utf16()) {
        if (size == 0) return 0;
        ut_strcpy(out, size, text);
        return static_cast<unsigned>(std::strlen(out));
    }
    const unsigned room = size / sizeof(char16_t);
    if (room == 0) return 0;
    const unsigned length = std::min<unsigned>(static_cast<unsigned>(std::strlen(text)), room - 1);
    for (unsigned i = 0; i <= length; ++i) {
        const char16_t unit = i < length ? static_cast<char16_t>(text[i]) : u'\0';
        std::memcpy(out + i * sizeof unit, &unit, sizeof unit);
    }
    return length;
}
