/*
 * Computes CRC-32C either with the SSE4.2 crc32 instruction or with eight tables built at compile
 * time, and picks between them once, at the first crc32c call. Both inner loops work on the raw
 * register value. The public functions invert it before and after, so passing a finished CRC back
 * in continues the run.
 */
#include "platform/crc32c.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

// The reflected Castagnoli polynomial.
constexpr uint32_t POLYNOMIAL = 0x82f63b78;

// TABLES[0] is the byte-at-a-time table; TABLES[k][b] is the CRC of byte b
// followed by k zero bytes, so that 8 bytes are folded with 8 lookups.
constexpr std::array<std::array<uint32_t, 256>, 8> make_tables() {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? POLYNOMIAL : 0);
        tables[0][byte] = crc;
    }
    // Each higher table extends the previous one by a single zero byte: it shifts out 8 bits and
    // folds the dropped low byte through table 0.
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t byte = 0; byte < 256; ++byte)
            tables[k][byte] = (tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xff];
    return tables;
}
constexpr auto TABLES = make_tables();
static_assert(std::endian::native == std::endian::little, "the tables fold words in little-endian order");

uint32_t update_by_tables(uint32_t crc, const unsigned char* p, size_t count) {
    for (; count >= 8; p += 8, count -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        // The 32-bit CRC lands on the word's first four bytes. Byte 0 is then followed by seven
        // more bytes, which is why it is looked up in TABLES[7].
        word ^= crc;
        crc = TABLES[7][word & 0xff] ^ TABLES[6][(word >> 8) & 0xff] ^ TABLES[5][(word >> 16) & 0xff] ^
              TABLES[4][(word >> 24) & 0xff] ^ TABLES[3][(word >> 32) & 0xff] ^ TABLES[2][(word >> 40) & 0xff] ^
              TABLES[1][(word >> 48) & 0xff] ^ TABLES[0][word >> 56];
    }
    // The 0 to 7 leftover bytes go one at a time. For example, a count of 13 takes one word and
    // then 5 single bytes.
    for (; count > 0; ++p, --count)
        crc = (crc >> 8) ^ TABLES[0][(crc ^ *p) & 0xff];
    return crc;
}

#if defined(__x86_64__)
[[gnu::target("sse4.2")]] uint32_t update_by_instruction(uint32_t crc, const unsigned char* p, size_t count) {
    uint64_t wide = crc;
    for (; count >= 8; p += 8, count -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        // The 64-bit form returns the 32-bit CRC zero-extended, so narrowing after the loop loses
        // nothing.
        wide = _mm_crc32_u64(wide, word);
    }
    crc = static_cast<uint32_t>(wide);
    for (; count > 0; ++p, --count)
        crc = _mm_crc32_u8(crc, *p);
    return crc;
}
#endif

using an_update = uint32_t (*)(uint32_t, const unsigned char*, size_t);

an_update chosen_update() {
#if defined(__x86_64__)
    if (cpu_has_sse42()) return update_by_instruction;
#endif
    return update_by_tables;
}

}  // namespace

uint32_t crc32c(uint32_t crc, const void* bytes, size_t count) {
    // Initialised once under C++ static-local rules, so the processor is probed only on the first
    // call.
    static const an_update update = chosen_update();
    return ~update(~crc, static_cast<const unsigned char*>(bytes), count);
}

uint32_t crc32c_by_tables(uint32_t crc, const void* bytes, size_t count) {
    return ~update_by_tables(~crc, static_cast<const unsigned char*>(bytes), count);
}
