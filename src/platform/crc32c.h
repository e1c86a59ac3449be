// CRC-32C (the Castagnoli polynomial, as iSCSI, SCTP, ext4 and Btrfs use it)
// at memory speed: with SSE4.2's crc32 instruction where the processor has it
// (chosen once, at the first call), else eight table lookups per 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32C of the bytes that crc covers followed by (bytes, count); 0
// covers no bytes, so crc32c(0, b, n) is the CRC-32C of b, and a run taken
// piece by piece gives the same value as the whole run at once.
uint32_t crc32c(uint32_t crc, const void* bytes, size_t count);

// The same, always by the tables: the reference the instruction's form is tested against.
uint32_t crc32c_by_tables(uint32_t crc, const void* bytes, size_t count);
