// The built-in texts that report a failure to open the resource files
// themselves, which therefore cannot come from a resource file.
#include "core/stricmp.h"
#include "core/utstr.h"
#include "messages/kvresfile.h"
#include "messages/utlangstring.h"
#include "runtime_locale/utlocale.h"

namespace {

// The texts of one language, indexed by ls_init_return; "%1" is the file names.
using an_init_error_texts = const char* const[LS_INIT_RETURN_COUNT];

constexpr an_init_error_texts InitError_EN = {
    "An error occurred loading the language resource file (%1).",
    "Language resource file (%1) version mismatch.",
    "",
    "Cannot find the language resource file (%1).",
    "An error occurred parsing the SQLLOCALE environment variable.",
    "Cannot find the language resource file (%1).",
    "An error occurred loading the language resource file (%1).",
};

struct an_error_map_row {
    const char* code;  // two-character language code
    const an_init_error_texts* texts;
};

// The languages with built-in texts; the row with NULL texts ends the table.
constexpr an_error_map_row ErrorMapTableMap[] = {
    {"en", &InitError_EN},
    {"", nullptr},
};

constexpr unsigned LANGUAGE_CODE_LENGTH = 2;

const an_init_error_texts& texts_of(const LanguageInfo* language) {
    for (const an_error_map_row* row = ErrorMapTableMap; row->texts != nullptr; ++row)
        if (memicmp(row->code, language->iso_code, LANGUAGE_CODE_LENGTH) == 0) return *row->texts;
    return InitError_EN;
}

}  // namespace

char* UTLangStringBase::GetInitErrorStr(ls_init_return code, char* out, unsigned size, const char* language_label,
                                        unsigned variant) {
    if (code < 0 || static_cast<unsigned>(code) >= LS_INIT_RETURN_COUNT) {
        if (size >= 1) out[0] = '\0';
        return out;
    }
    const LanguageInfo* english = UTLocale::GetLanguageInfoFromZorLID(0);
    const LanguageInfo* language =
        language_label != nullptr ? UTLocale::GetLanguageInfoFromLabel(language_label) : UTLocale::FindOSLanguage(1);
    if (language == nullptr || language->iso_code == nullptr) language = english;
    const an_init_error_texts& texts = texts_of(language);

    char names[RESOURCE_BASE_NAME_SIZE];
    UTKVResFile::GetResourceFileBaseName(names, sizeof names, language->iso_code, variant);
    if (language != english) {
        char* end = names;
        unsigned room = 0;
        ut_strcat(names, sizeof names, ", ", &end, &room);
        UTKVResFile::GetResourceFileBaseName(end, room, english->iso_code, variant);
    }

    FormatMiscStr(out, size, texts[code], names);
    if (&texts != &InitError_EN) {
        char* end = out;
        unsigned room = 0;
        ut_strcat(out, size, "\n", &end, &room);
        FormatMiscStr(end, room, InitError_EN[code], names);
    }
    return out;
}
