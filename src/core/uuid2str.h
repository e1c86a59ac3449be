// UUID records, their 16-byte serialised form and their text forms.
#pragma once

#include <cstdint>

// A UUID. Serialised as its fields in this order, integers little-endian.
struct a_uuid {
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    unsigned char clock_seq_hi_and_reserved;
    unsigned char clock_seq_low;
    unsigned char node[6];
};

// Writes the 16 bytes as lower-case hex in groups of 8-4-4-4-12 digits joined by '-', then a NUL
// (out needs 37 bytes). Returns 36.
int UUIDToString(const unsigned char* uuid, char* out);

// Writes the 16 bytes as 32 lower-case hex digits, then a NUL (out needs 33 bytes). Returns 32.
int UUIDToStringCompact(const unsigned char* uuid, char* out);

// Parses the 36-character 8-4-4-4-12 form (digits of either case) into 16 bytes.
// Returns 1, or 0 for any other length, a missing '-' or a non-digit (groups converted before
// the fault stay written).
unsigned StringToUUID(const char* text, unsigned char* uuid);

// Writes the record's 16 bytes into out, field by field, integers little-endian. Returns 16.
unsigned long SerializeUUID(const a_uuid* uuid, unsigned char* out);

// Reads a record from 16 bytes written by SerializeUUID.
void DeserializeUUID(a_uuid* uuid, const unsigned char* in);
