// Message resource files (".res"). Oracle: a file opens exactly when its
// header passes the check; a lookup of any id never writes outside the
// caller's buffer, answers at most size - 1 bytes and terminates them, and
// leaves the buffer untouched or "" when it answers 0; the file mapped from a
// path answers exactly as the same bytes held in memory.
//
// Input: the buffer size, an id (two bytes, little-endian), then the file's bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "messages/kvresfile.h"

namespace {

constexpr const char* TARGET_NAME = "res_file";
constexpr char UNTOUCHED_BYTE = 0x55;
constexpr unsigned BYTE_VALUES = 256;

// Looks id up into a guarded buffer of size bytes and checks the answer.
std::string checked_lookup(UTKVResFile& file, unsigned long id, unsigned size, GuardedBuffer& buffer) {
    std::memset(buffer.data(), UNTOUCHED_BYTE, size);
    const unsigned length = file.GetString(id, buffer.data(), size);
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "wrote past the caller's buffer");
    if (length == 0) {
        if (size != 0 && buffer.data()[0] != UNTOUCHED_BYTE && buffer.data()[0] != '\0')
            fuzz_fail(TARGET_NAME, "answered 0 but wrote a text");
        return "<none>";
    }
    if (length > size - 1) fuzz_fail(TARGET_NAME, "answered more than size - 1 bytes");
    if (buffer.data()[length] != '\0') fuzz_fail(TARGET_NAME, "text not terminated");
    return std::string(buffer.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const unsigned buffer_size = input.byte();
    const unsigned long chosen_id = input.byte() | (input.byte() << 8);
    const std::vector<unsigned char> bytes = input.rest();
    const std::vector<unsigned char> untouched = bytes;

    KVResFileImage image{bytes.data()};
    const unsigned length = static_cast<unsigned>(bytes.size());
    UTKVResFile from_memory;
    const unsigned opened = from_memory.Open(&image, length);
    if (opened != image.IsValid(length)) fuzz_fail(TARGET_NAME, "open disagrees with the header check");
    GuardedBuffer buffer(buffer_size);
    if (opened) {
        // Every id that shares its high or its low byte with the chosen one.
        for (unsigned byte = 0; byte < BYTE_VALUES; ++byte) {
            checked_lookup(from_memory, (chosen_id & 0xFF00) | byte, buffer_size, buffer);
            checked_lookup(from_memory, (byte << 8) | (chosen_id & 0xFF), buffer_size, buffer);
        }
    }
    if (bytes != untouched) fuzz_fail(TARGET_NAME, "the reader changed the file's bytes");

    UTKVResFile from_path;
    if (from_path.Open(write_scratch_file(bytes).c_str()) != opened)
        fuzz_fail(TARGET_NAME, "the mapped file opens differently from the same bytes in memory");
    if (from_path.charset != from_memory.charset) fuzz_fail(TARGET_NAME, "the charset differs between the two");
    for (unsigned long id : {chosen_id, RESOURCE_VERSION_ID, RESOURCE_CHARSET_ID}) {
        if (checked_lookup(from_path, id, buffer_size, buffer) != checked_lookup(from_memory, id, buffer_size, buffer))
            fuzz_fail(TARGET_NAME, "the mapped file answers differently from the same bytes in memory");
    }
    return 0;
}
