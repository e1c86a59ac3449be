// Case-insensitive substring search over multibyte text.
#include "files/stristr.h"

#include "collate/utcollation.h"
#include "core/stricmp.h"

char* stristr(const char* haystack, unsigned haystack_len, const char* needle, unsigned needle_len,
              UTLocaleBase* locale) {
    if (!haystack || !needle) {
        return nullptr;
    }
    UTCollation collation(locale);
    const UTCollationImplementationBase& characters = collation.implementation();
    const auto* position = reinterpret_cast<const unsigned char*>(haystack);
    // Characters are counted as well as bytes, so the loop ends once fewer characters than the
    // needle's remain.
    unsigned needle_characters = characters.num_characters(reinterpret_cast<const unsigned char*>(needle), needle_len);
    unsigned remaining_characters = characters.num_characters(position, haystack_len);
    unsigned remaining_bytes = haystack_len;
    while (remaining_characters >= needle_characters && remaining_bytes >= needle_len) {
        // Comparisons start only at character boundaries, so a match never begins on a trail byte.
        if (strnicmp(reinterpret_cast<const char*>(position), needle, needle_len) == 0) {
            return reinterpret_cast<char*>(const_cast<unsigned char*>(position));
        }
        unsigned length = characters.character_length(*position);
        // When the current character covers all remaining bytes, no later start exists. This check
        // also keeps remaining_bytes from wrapping below zero.
        if (length >= remaining_bytes) {
            return nullptr;
        }
        position += length;
        remaining_bytes -= length;
        --remaining_characters;
    }
    return nullptr;
}
