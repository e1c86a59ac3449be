// Message strings over their own two resource files.
#include "messages/utlangstring_files.h"

namespace {

// Files older than this version do not fit this library; 0 means no version text.
constexpr unsigned long FIRST_FITTING_VERSION = 170;

}  // namespace

UTLangString::UTLangString(UTLocale* locale) : UTLangStringBase(locale) {}

unsigned UTLangString::version_mismatch(unsigned long version) {
    // Version 0 (no version text) counts as fitting: 0 gives 0, 169 gives 1, 170 gives 0.
    return version >= 1 && version < FIRST_FITTING_VERSION ? 1 : 0;
}

ls_init_return UTLangString::OpenAndCheck(UTResFile& file, const LanguageInfo* language, unsigned variant) {
    const char* label = language != nullptr ? language->iso_code : nullptr;
    if (!file.Open(label, variant)) return variant != 0 ? LS_INIT_VARIANT_NOT_FOUND : LS_INIT_NOT_FOUND;
    if (version_mismatch(file.GetVersion())) {
        file.Close();
        return LS_INIT_VERSION_MISMATCH;
    }
    return LS_INIT_SUCCESS;
}

ls_init_return UTLangString::do_open(UTResFile& file, const LanguageInfo* language, unsigned variant) {
    const ls_init_return result = OpenAndCheck(file, language, variant);
    if (result != LS_INIT_SUCCESS) return result;
    // A file refused because three are held stays open but unheld, and the call still answers
    // success; reset recomputes the converters either way.
    if (!AppendResFile(&file)) reset();
    return LS_INIT_SUCCESS;
}

void UTLangString::Fini() {
    first_file.Close();
    second_file.Close();
    // Holding none makes reset clear the strings character set and the language; the pointers left
    // in files are not cleared.
    file_count = 0;
    reset();
}
