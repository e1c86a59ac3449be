// Writing INI sections as text.
#include "config/text/ini_write.h"

#include <cstdint>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/utmem.h"

namespace {

// Copies text (nothing when NULL) to at; returns the end of the copy.
char* put(char* at, const char* text) {
    if (text == nullptr) return at;
    const size_t length = std::strlen(text);
    std::memcpy(at, text, length);
    return at + length;
}

}  // namespace

unsigned write_ini_section(const c_cfg_section_base& section, UTString& out) {
    const long size = section.get_size_in_file();
    const uint64_t needed = uint64_t{out.length()} + static_cast<uint64_t>(size);
    if (needed >= UINT32_MAX || !out.predictive_reserve(static_cast<unsigned>(needed))) return 0;
    // The section is put together whole and appended at once: a rewrite
    // writes every section of the file, and one append per field costs more
    // than the copying.
    char local[INI_WRITE_LOCAL_SECTION_SIZE];
    char* piece =
        size <= static_cast<long>(sizeof local) ? local : static_cast<char*>(ut_alloc(static_cast<unsigned>(size)));
    if (piece == nullptr) return 0;
    char* at = piece;
    *at++ = '[';
    at = put(at, section.get_name());
    *at++ = ']';
    *at++ = '\n';
    for (const c_cfg_entry* entry = section.first_entry(); entry != nullptr; entry = section.next_entry(entry)) {
        at = put(at, entry->key);
        *at++ = '=';
        at = put(at, entry->value);
        *at++ = '\n';
    }
    *at++ = '\n';
    const unsigned length = static_cast<unsigned>(at - piece);
    const unsigned before = out.length();
    out.append(piece, length);
    if (piece != local) ut_free(piece);
    return out.length() == before + length ? 1 : 0;
}
