// The file name of a language's message resource file.
#include <cstring>
#include <initializer_list>

#include "messages/kvresfile.h"
#include "messages/utstrostream.h"
#include "runtime_locale/utlocale.h"

namespace {

// True when the user's character set is the row of one of labels (of kind).
bool os_charset_is(const CharsetInfo* os_charset, std::initializer_list<const char*> labels, uint32_t kind) {
    for (const char* label : labels)
        if (UTLocale::GetCharsetInfoFromLabel(label, kind) == os_charset) return true;
    return false;
}

// The character-set suffix of code's file name under the user's character set;
// "" for codes with one file only.
const char* charset_suffix(const char* code) {
    const bool japanese = std::strcmp(code, "ja") == 0;
    const bool chinese = std::strcmp(code, "zh") == 0;
    const bool latin = std::strcmp(code, "de") == 0 || std::strcmp(code, "fr") == 0;
    if (!japanese && !chinese && !latin) return "";
    const CharsetInfo* os_charset = UTLocale::FindOSCharset(1);
    if (japanese) {
        if (os_charset_is(os_charset, {"Shift-JIS", "Windows-31J"}, CS_LABEL_IANA_ALIAS)) return "_sjis";
        if (os_charset_is(os_charset, {"EUC-JP"}, CS_LABEL_IANA_ALIAS)) return "_eucjis";
        return "_utf8";
    }
    if (chinese) {
        if (os_charset_is(os_charset, {"GB18030", "GBK"}, CS_LABEL_IANA_ALIAS)) return "_cp936";
        if (os_charset_is(os_charset, {"GB2312"}, CS_LABEL_IANA_ALIAS)) return "_eucgb";
        return "_utf8";
    }
    if (os_charset_is(os_charset, {"iso_1"}, CS_LABEL_LEGACY)) return "_iso_1";
    return "_utf8";
}

void put_text(UTStrOStream& out, const char* text) {
    out.do_put(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(std::strlen(text)));
}

}  // namespace

unsigned UTKVResFile::GetResourceFileBaseName(char* buffer, unsigned size, const char* code, unsigned variant) {
    UTStrOStream out(buffer, size);
    if (code == nullptr) return 0;
    put_text(out, "qxlg");
    put_text(out, code);
    if (variant != 0) put_text(out, "_vx");
    put_text(out, "17");
    put_text(out, charset_suffix(code));
    put_text(out, ".res");
    return out.eof ? 0 : 1;
}
