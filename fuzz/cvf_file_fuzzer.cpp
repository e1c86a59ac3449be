// The conversion-table file korva.cvf. Oracle: reading a pair's table from
// any file bytes never leaves the file's bytes and never writes outside the
// 128-byte table, and a refused file leaves the table untouched.
//
// Input: source row, target row, then the file's bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime_locale/cvf_file.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "cvf_file";
constexpr size_t TABLE_SIZE = 128;
constexpr char UNTOUCHED_BYTE = 0x55;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const CharsetInfo* source = &UTLocale::_charset_info[input.byte() % UTLocale::num_charsets()];
    const CharsetInfo* target = &UTLocale::_charset_info[input.byte() % UTLocale::num_charsets()];
    const std::string& path = write_scratch_file(input.rest());

    GuardedBuffer table(TABLE_SIZE);
    std::memset(table.data(), UNTOUCHED_BYTE, TABLE_SIZE);
    const unsigned found =
        cvf_read_upper128(path.c_str(), target, source, reinterpret_cast<unsigned char*>(table.data()));
    if (!table.guard_intact()) fuzz_fail(TARGET_NAME, "wrote past the 128-byte table");
    if (found == 0) {
        for (size_t i = 0; i < TABLE_SIZE; ++i) {
            if (table.data()[i] != UNTOUCHED_BYTE) fuzz_fail(TARGET_NAME, "a refused file changed the table");
        }
    } else if (found != 1) {
        fuzz_fail(TARGET_NAME, "answer neither 0 nor 1");
    }
    return 0;
}
