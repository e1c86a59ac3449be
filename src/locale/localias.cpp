// The POSIX locale name and the locale-alias table.
#include "locale/localias.h"

#include <cstring>

#include "core/stricmp.h"
#include "core/utenv.h"
#include "locale/locale_tables.h"

namespace {

// The variables that name the locale, in the order they are consulted.
const char* const LOCALE_VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};

// "en_XX.ISO8859-1": 15 characters, "en_" at the start, the codeset from the sixth on.
constexpr unsigned SUPPORTED_LOCALE_LENGTH = 15;
constexpr unsigned SUPPORTED_CODESET_OFFSET = 5;

// The canonical name of the first entry whose alias or canonical name equals
// name under equal; NULL when none does.
template <typename Equal>
const char* find_canonical(const char* name, Equal equal) {
    for (const a_locale_alias* entry = known_locales; entry->alias != nullptr; ++entry) {
        if (equal(entry->alias, name) || equal(entry->canonical, name)) return entry->canonical;
    }
    return nullptr;
}

}  // namespace

const char* get_unix_locale(char* buffer, unsigned size) {
    for (const char* variable : LOCALE_VARIABLES) {
        if (ut_getenv(variable, buffer, size) != nullptr) return buffer;
    }
    return nullptr;
}

const char* get_alias(const char* name) {
    if (name == nullptr) return nullptr;
    const char* canonical = find_canonical(name, [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
    if (canonical == nullptr) {
        canonical = find_canonical(name, [](const char* a, const char* b) { return stricmp(a, b) == 0; });
    }
    return canonical != nullptr ? canonical : name;
}

unsigned is_locale_supported(const char* name) {
    if (name == nullptr) return 0;
    const char* canonical = get_alias(name);
    return std::strlen(canonical) == SUPPORTED_LOCALE_LENGTH && strnicmp(canonical, "en_", 3) == 0 &&
           stricmp(canonical + SUPPORTED_CODESET_OFFSET, ".ISO8859-1") == 0;
}
