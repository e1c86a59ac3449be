#include "messages/lshelpfile.h"

#include <cstring>

#include "core/buffer_sizes.h"
#include "files/wlangnam.h"
#include "locale/language_info.h"
#include "locale/utlocale_base.h"
#include "messages/utlangstring.h"

namespace {

// The formatter takes string parameters 1 to 9 from an array; only the first
// has a value, the others place "???" instead of reading past the arguments.
constexpr unsigned MESSAGE_PARAMETER_COUNT = 9;

// One byte more than a path may take, so that a name cut by the formatter shows.
constexpr unsigned HELP_NAME_SIZE = PATH_BUFFER_SIZE + 1;

// Formats pattern with language_code as parameter 1 into name (HELP_NAME_SIZE
// bytes), twice when the first result still holds "%1". Returns 1, or 0 when the
// name does not fit PATH_BUFFER_SIZE.
unsigned format_help_name(const char* pattern, const char* language_code, char* name) {
    const char* parameters[MESSAGE_PARAMETER_COUNT] = {language_code};
    unsigned length = UTLangStringBase::ArrayFormatMiscStr(name, HELP_NAME_SIZE, pattern, parameters, nullptr, nullptr);
    if (length < PATH_BUFFER_SIZE && std::strstr(name, "%1") != nullptr) {
        char once_formatted[HELP_NAME_SIZE];
        std::memcpy(once_formatted, name, length + 1);
        length =
            UTLangStringBase::ArrayFormatMiscStr(name, HELP_NAME_SIZE, once_formatted, parameters, nullptr, nullptr);
    }
    return length < PATH_BUFFER_SIZE ? 1 : 0;
}

}  // namespace

unsigned LS_FindHelpFile(const char** patterns, char* out, unsigned size) {
    const bool has_output = out != nullptr && size != 0;
    if (has_output) out[0] = '\0';
    if (patterns == nullptr || !has_output) return 0;
    const char* language_code = LanguageInfo::safe_label(UTLocaleBase::FindOSLanguage(1), LANGUAGE_LABEL_ISO);
    for (const char** pattern = patterns; *pattern != nullptr; ++pattern) {
        char name[HELP_NAME_SIZE];
        if (!format_help_name(*pattern, language_code, name) || name[0] == '\0') continue;
        if (unsigned length = LS_QualifyKorvaFile(LS_KIND_INI, name, out, size, defaultQualifyCB)) return length;
    }
    out[0] = '\0';
    return 0;
}
