/*
 * Builds the attribute value as four header bytes starting with 2, then each entry as eight
 * little-endian bytes: tag, permissions at bit 16, id at bit 32.
 */
#include "support/acl_attribute.h"

#include <cstdint>

std::string acl_attribute(const std::vector<a_posix_acl_entry>& entries) {
    std::string value{'\x02', '\0', '\0', '\0'};
    for (const a_posix_acl_entry& entry : entries) {
        const uint64_t packed = entry.tag | uint64_t{entry.permissions} << 16 | uint64_t{entry.id} << 32;
        for (int byte = 0; byte < 8; ++byte)
            value += static_cast<char>(packed >> (8 * byte) & 0xff);
    }
    return value;
}
