// UTLangString: message strings over two resource files of its own, each
// opened for a language with a version check.
#pragma once

#include "messages/kvresfile.h"
#include "messages/utlangstring.h"

class UTLangString : public UTLangStringBase {
public:
    UTKVResFile first_file;
    UTKVResFile second_file;

    // No files held; both embedded files closed.
    explicit UTLangString(UTLocale* locale);

    // Opens file for language's ISO code and variant and checks its version
    // without holding it. Returns LS_INIT_SUCCESS; LS_INIT_NOT_FOUND
    // (LS_INIT_VARIANT_NOT_FOUND for a non-zero variant) when it is not found
    // or not opened; LS_INIT_VERSION_MISMATCH, with the file closed, when its
    // version is from 1 to 169.
    static ls_init_return OpenAndCheck(UTResFile& file, const LanguageInfo* language, unsigned variant);

    // OpenAndCheck, then on success holds the file (unless three are held
    // already) and recomputes the converters.
    ls_init_return do_open(UTResFile& file, const LanguageInfo* language, unsigned variant);

    // Closes both embedded files and holds none.
    void Fini();

    // 1 when version is at least 1 and below 170, else 0.
    static unsigned version_mismatch(unsigned long version);
};
