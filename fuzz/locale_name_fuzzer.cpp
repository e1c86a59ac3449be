// Locale names and the alias table, and the detection of the user's
// character set, language and collation from a locale name in the
// environment. Oracles: the alias lookup answers a name (never NULL), the
// environment copy stays within its buffer, and detection always answers.
//
// Input: a buffer-size byte, then the locale name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "locale/localias.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "locale_name";

// Only LC_ALL decides the locale name; KVCHARSET and KVLANG stay out of it.
void set_only_lc_all(const char* name) {
    for (const char* variable : {"LC_MESSAGES", "LC_CTYPE", "LANG", "KVCHARSET", "KVLANG"})
        unsetenv(variable);
    setenv("LC_ALL", name, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const unsigned buffer_size = input.byte() % 40;
    const std::string text = input.text();
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    const char* name = exact.data();

    const char* alias = get_alias(name);
    if (alias == nullptr) fuzz_fail(TARGET_NAME, "get_alias answered NULL for a name");
    if (is_locale_supported(name) > 1) fuzz_fail(TARGET_NAME, "is_locale_supported answer neither 0 nor 1");

    set_only_lc_all(name);
    GuardedBuffer buffer(buffer_size);
    const char* copied = get_unix_locale(buffer.data(), buffer_size);
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "get_unix_locale wrote past its buffer");
    if (buffer_size > 0 && copied != nullptr && std::memchr(copied, '\0', buffer_size) == nullptr) {
        fuzz_fail(TARGET_NAME, "get_unix_locale copy not terminated");
    }
    for (unsigned use_env : {0u, 1u}) {
        if (UTLocale::FindOSCharset(use_env) == nullptr || UTLocale::FindOSLanguage(use_env) == nullptr) {
            fuzz_fail(TARGET_NAME, "detection answered NULL");
        }
    }
    if (UTLocale::FindOSCollation() == nullptr) fuzz_fail(TARGET_NAME, "FindOSCollation answered NULL");
    return 0;
}
