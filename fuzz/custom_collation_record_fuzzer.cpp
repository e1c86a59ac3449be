// The serialised custom collation record. Oracle: a stream the reader accepts
// is exactly the version and 1828 bytes, and writing the record back gives
// the same bytes (the zero fillers aside); a refused stream leaves the record
// unchanged.
//
// Input: the stream's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "collate/custom_collation_record.h"
#include "core/utstream.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "custom_collation_record";
constexpr size_t SERIALISED_SIZE = 2 + CUSTOM_COLLATION_RECORD_SIZE;
// Offsets in the serialised form (version included) of the zero fillers.
constexpr size_t FILLER_OFFSETS[] = {2 + 526, 2 + 527, 2 + 541, 2 + 542, 2 + 543};

std::vector<unsigned char> serialise(const a_custom_collation_info& record) {
    std::vector<unsigned char> bytes(SERIALISED_SIZE + 16, 0xA5);
    UTBufOStream out(bytes.data(), static_cast<unsigned>(SERIALISED_SIZE));
    if (!custom_collation_serialize(record, out)) fuzz_fail(TARGET_NAME, "writing a record failed");
    bytes.resize(SERIALISED_SIZE);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    a_custom_collation_info record;
    const std::vector<unsigned char> untouched = serialise(record);
    UTBufIStream in(data, static_cast<unsigned>(size));
    if (!custom_collation_deserialize(record, in)) {
        if (serialise(record) != untouched) fuzz_fail(TARGET_NAME, "a refused stream changed the record");
        return 0;
    }
    if (size != SERIALISED_SIZE) fuzz_fail(TARGET_NAME, "accepted a stream of the wrong length");
    std::vector<unsigned char> expected(data, data + size);
    for (size_t offset : FILLER_OFFSETS)
        expected[offset] = 0;
    if (serialise(record) != expected) fuzz_fail(TARGET_NAME, "the record does not write back as read");
    return 0;
}
