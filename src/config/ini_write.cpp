// Writing INI sections as text.
#include "config/ini_write.h"

#include <cstdint>

unsigned write_ini_section(const c_cfg_section_base& section, UTString& out) {
    // The sum is taken in 64 bits so it cannot wrap. Reserving before any append is what leaves
    // out unchanged when the reserve fails.
    const uint64_t needed = uint64_t{out.length()} + static_cast<uint64_t>(section.get_size_in_file());
    if (needed >= UINT32_MAX || !out.predictive_reserve(static_cast<unsigned>(needed))) return 0;
    out << '[' << section.get_name() << ']' << '\n';
    for (const c_cfg_entry* entry = section.first_entry(); entry != nullptr; entry = section.next_entry(entry)) {
        out << entry->key << '=' << entry->value << '\n';
    }
    out << '\n';
    return 1;
}
