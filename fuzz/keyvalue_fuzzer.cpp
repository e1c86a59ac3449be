// The key=value parser and the string-parms record it fills. Oracles: the
// parse ends (no crash, no overread of the text), every stored value is a
// NUL-terminated copy, the order list names only rows of the table and ends
// with -1, and the error text stays within its buffer; the step functions
// always move the cursor forward until the text ends.
//
// Input: a flags byte, then the option text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/buffer_sizes.h"
#include "core/keyvalue.h"
#include "core/stringparms.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "keyvalue";

const char* reject_empty(char* value) { return *value == '\0' ? nullptr : value; }
const char* fixed_answer(char*) { return "fixed"; }

const char* const driver_alternates[] = {"DRV", "Provider", nullptr};

const a_key_value_map fuzz_map[] = {
    {"ServerName", "SN", nullptr, nullptr, 0},
    {"StartLine", "SL", nullptr, nullptr, 0},
    {"Driver", nullptr, driver_alternates, nullptr, 1},
    {"UserID", "UID", nullptr, reject_empty, 0},
    {"Options", "O", nullptr, fixed_answer, 1},
    {"Extra", nullptr, nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};
constexpr unsigned short MAP_ROWS = 6;

void check_whole_parse(const std::string& text, uint8_t flags) {
    a_string_parms parms{};
    // A record with fewer slots than rows makes the last rows count as unknown.
    const unsigned short slots = (flags & 0x10) != 0 ? MAP_ROWS - 2 : MAP_ROWS;
    if (InitSizedStringParms(&parms, slots) != 1) fuzz_fail(TARGET_NAME, "InitSizedStringParms failed");
    // An exact-size copy, so that reading past the NUL shows to the address sanitizer.
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    std::vector<long> order(text.size() + 2, -7);
    a_parse_ret result = ParseKeyValueString(exact.data(), &parms, fuzz_map, flags & 1, flags & 2, flags & 4,
                                             (flags & 8) != 0 ? order.data() : nullptr);
    for (unsigned short i = 0; i < slots; ++i) {
        if (parms.values[i] != nullptr) (void)std::strlen(parms.values[i]);
    }
    if (std::memchr(parms.values[slots], '\0', KEY_VALUE_ERROR_TEXT_SIZE) == nullptr) {
        fuzz_fail(TARGET_NAME, "error text not NUL-terminated within its buffer");
    }
    if (result == PARSE_OK && (flags & 8) != 0) {
        size_t i = 0;
        while (i < order.size() && order[i] != -1) {
            if (order[i] < 0 || order[i] >= slots) fuzz_fail(TARGET_NAME, "order names a row outside the record");
            ++i;
        }
        if (i == order.size()) fuzz_fail(TARGET_NAME, "order list not ended by -1");
    }
    FreeStringParms(&parms);
    if (parms.values != nullptr) fuzz_fail(TARGET_NAME, "FreeStringParms left the values");
}

void check_steps(const std::string& text, uint8_t flags) {
    std::vector<char> writable(text.begin(), text.end());
    writable.push_back('\0');
    char* cursor = writable.data();
    char* const end = writable.data() + text.size();
    char* name = nullptr;
    if (ParseKeyValueHeader(&cursor, &name) != PARSE_OK) return;
    if (cursor < writable.data() || cursor > end) fuzz_fail(TARGET_NAME, "header cursor outside the text");
    for (;;) {
        char* before = cursor;
        char* key = nullptr;
        if (ParseKeyValueNextKey(&cursor, &key) != PARSE_OK || key == nullptr) return;
        char* value = nullptr;
        if (ParseKeyValueNextValue(&cursor, &value, flags & 0x20, flags & 0x40) != PARSE_OK) return;
        if (cursor <= before || cursor > end) fuzz_fail(TARGET_NAME, "step cursor did not move forward in the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const std::string text = input.text();
    check_whole_parse(text, flags);
    check_steps(text, flags);
    return 0;
}
