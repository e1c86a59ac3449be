#include "utf8_converters.h"

#include "convert/csconv_utf8.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16() {
    return std::make_unique<UTF8ToUTF16CharsetConverter>(&locale_without_icu(), row("UTF-16LE"), row("UTF-8"));
}

std::unique_ptr<CharsetConverterBase> make_utf16_to_utf8() {
    return std::make_unique<UTF16ToUTF8CharsetConverter>(&locale_without_icu(), row("UTF-8"), row("UTF-16LE"));
}
