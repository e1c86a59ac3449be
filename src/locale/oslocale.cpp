// The user's character set, language and default collation, detected from the
// environment only (KVCHARSET, KVLANG and the POSIX locale name).
#include "locale/utlocale_base.h"

#include <cstring>

#include "core/buffer_sizes.h"
#include "core/stricmp.h"
#include "core/utenv.h"
#include "core/utstr.h"
#include "locale/localias.h"

namespace {

// The fallbacks when the environment names nothing the tables know.
constexpr const char* FALLBACK_CHARSET_LABEL = "ISO_8859-1:1987";
constexpr const char* FALLBACK_LANGUAGE_LABEL = "english";
constexpr const char* LAST_RESORT_COLLATION_LABEL = "1252LATIN1";

const CharsetInfo* fallback_charset() {
    return UTLocaleBase::GetCharsetInfoFromLabel(FALLBACK_CHARSET_LABEL, 0xFFFFFFFF);
}

// The canonical locale name from the environment, or NULL when no locale
// variable is set. buffer (LOCALE_ENV_VALUE_SIZE bytes) may hold the result.
const char* os_locale_name(char (&buffer)[LOCALE_ENV_VALUE_SIZE]) {
    return get_alias(get_unix_locale(buffer, sizeof buffer));
}

// The character-set row the locale name names: the text after its first '.',
// up to an '@' that starts a modifier ("de_DE.ISO-8859-15@euro" names
// ISO-8859-15); Latin-1 for a name without '.'; NULL without a locale name or
// when the tables know no such label.
const CharsetInfo* charset_of_locale_name() {
    char buffer[LOCALE_ENV_VALUE_SIZE];
    const char* name = os_locale_name(buffer);
    if (name == nullptr) return nullptr;
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return fallback_charset();
    const char* codeset = dot + 1;
    char label[LOCALE_ENV_VALUE_SIZE];
    char* end = nullptr;
    unsigned room = 0;
    const unsigned length = static_cast<unsigned>(std::strcspn(codeset, "@"));
    if (!ut_strncpy(label, sizeof label, codeset, length, &end, &room)) return nullptr;
    return UTLocaleBase::GetCharsetInfoFromLabel(label, 0xFFFFFFFF);
}

// Writes the language code of a locale name into code (3 bytes): "tw" for
// Chinese of Taiwan or Hong Kong, "zh" for any other Chinese, "en" for "C",
// else the name's first two characters.
void language_code_of_locale_name(const char* name, char (&code)[3]) {
    const char* chosen = nullptr;
    if (strnicmp(name, "zh", 2) == 0) {
        const bool long_enough = std::strlen(name) >= 5;
        const bool traditional = long_enough && (strnicmp(name + 3, "tw", 2) == 0 || strnicmp(name + 3, "hk", 2) == 0);
        chosen = traditional ? "tw" : "zh";
    } else if (stricmp(name, "C") == 0) {
        chosen = "en";
    } else {
        chosen = name;
    }
    const unsigned length = ut_strnlen(chosen, 2);
    std::memcpy(code, chosen, length);
    code[length] = '\0';
}

const LanguageInfo* language_of_locale_name() {
    char buffer[LOCALE_ENV_VALUE_SIZE];
    const char* name = os_locale_name(buffer);
    if (name == nullptr) return nullptr;
    char code[3];
    language_code_of_locale_name(name, code);
    return UTLocaleBase::GetLanguageInfoFromLabel(code);
}

// The default collation of charset for language, else its "us_english" default.
const CollationInfo* collation_for(const CharsetInfo* charset, const LanguageInfo* language) {
    const CollationInfo* collation = UTLocaleBase::GetCollationInfoFromCharsetLang(charset, language);
    return collation != nullptr ? collation : UTLocaleBase::GetCollationInfoFromCharsetLang(charset, nullptr);
}

}  // namespace

const CharsetInfo* UTLocaleBase::FindOSCharset(unsigned use_env) {
    char value[LOCALE_ENV_VALUE_SIZE];
    const CharsetInfo* charset = nullptr;
    if (use_env && ut_getenv("KVCHARSET", value, sizeof value) != nullptr) {
        charset = GetCharsetInfoFromLabel(value, 0xFFFFFFFF);
    } else {
        charset = charset_of_locale_name();
    }
    return charset != nullptr ? charset : fallback_charset();
}

const LanguageInfo* UTLocaleBase::FindOSLanguage(unsigned use_env) {
    char value[LOCALE_ENV_VALUE_SIZE];
    const LanguageInfo* language = nullptr;
    if (use_env && ut_getenv("KVLANG", value, sizeof value) != nullptr) {
        language = GetLanguageInfoFromLabel(value);
    } else {
        language = language_of_locale_name();
    }
    return language != nullptr ? language : GetLanguageInfoFromLabel(FALLBACK_LANGUAGE_LABEL);
}

const CollationInfo* UTLocaleBase::FindCollation(const CharsetInfo* charset, const LanguageInfo* language) {
    if (charset == nullptr) charset = FindOSCharset(1);
    if (language == nullptr) language = FindOSLanguage(1);
    return collation_for(charset, language);
}

const CollationInfo* UTLocaleBase::FindOSCollation() {
    const CharsetInfo* charset = FindOSCharset(1);
    const LanguageInfo* english = GetLanguageInfoFromLabel(FALLBACK_LANGUAGE_LABEL);
    const CollationInfo* collation = collation_for(charset, FindOSLanguage(1));
    if (collation == nullptr) collation = collation_for(charset, english);
    if (collation == nullptr) collation = collation_for(fallback_charset(), english);
    if (collation == nullptr) collation = GetCollationInfoFromLabel(LAST_RESORT_COLLATION_LABEL);
    return collation;
}

void UTLocaleBase::detect() {
    os_charset = FindOSCharset(1);
    os_charset_no_env = FindOSCharset(0);
    us_ascii_charset = GetCharsetInfoFromLabel("US-ASCII", 0xFFFFFFFF);
    utf16be_charset = GetCharsetInfoFromLabel("UTF-16BE", 0xFFFFFFFF);
    utf16le_charset = GetCharsetInfoFromLabel("UTF-16LE", 0xFFFFFFFF);
    utf8_charset = GetCharsetInfoFromLabel("UTF-8", 0xFFFFFFFF);
    cesu8_charset = GetCharsetInfoFromLabel("CESU-8", 0xFFFFFFFF);
    os_language = FindOSLanguage(1);
    english_language = GetLanguageInfoFromLabel("en");
}
