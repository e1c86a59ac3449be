// Message strings: the held resource files and the converters they decide.
#include "messages/utlangstring.h"

#include "runtime_locale/utlocale.h"

namespace {

// AppendResFile refuses a file once this many are held.
constexpr int APPENDABLE_RES_FILES = 3;

}  // namespace

UTLangStringBase::UTLangStringBase(UTLocale* owner)
    : locale(owner),
      string_converter(owner, nullptr, nullptr),
      argument_converter(owner, nullptr, nullptr),
      file_count(0),
      files{},
      strings_charset(nullptr),
      output_charset(nullptr),
      argument_charset(nullptr),
      language(nullptr),
      mutex{} {}

UTLangStringBase::~UTLangStringBase() {
    argument_converter.close();
    string_converter.close();
}

unsigned UTLangStringBase::AppendResFile(UTResFile* file) {
    // Only three files are accepted here, though SetResFiles may fill all four slots; a refused
    // file leaves the held files and both converters as they were.
    if (file_count >= APPENDABLE_RES_FILES) return 0;
    files[file_count++] = file;
    reset();
    return 1;
}

void UTLangStringBase::SetResFiles(UTResFile** new_files, int count) {
    file_count = 0;
    // A NULL array or a count below 1 leaves no files held; entries past the fourth are ignored.
    for (int i = 0; new_files != nullptr && i < count && i < MAX_HELD_RES_FILES; ++i)
        files[file_count++] = new_files[i];
    reset();
}

void UTLangStringBase::reset() {
    // The argument converter depends only on the output and argument character sets, so it is set
    // first whatever the files hold.
    argument_converter.SetEncodings(output_charset, argument_charset);
    if (file_count == 0) {
        strings_charset = nullptr;
        language = nullptr;
        string_converter.SetEncodings(output_charset, nullptr);
        return;
    }
    UTResFile* first_open = nullptr;
    for (int i = 0; i < file_count && first_open == nullptr; ++i)
        if (files[i]->open_flag) first_open = files[i];
    // When no held file is open, strings_charset and language keep their earlier values and the
    // string converter is rebuilt from them.
    if (first_open == nullptr) {
        string_converter.SetEncodings(output_charset, strings_charset);
        return;
    }
    strings_charset = first_open->charset;
    language = first_open->language;
    const CharsetInfo* native_utf16 =
        locale != nullptr ? locale->utf16le_charset : UTLocale::GetCharsetInfoFromLabel("UTF-16LE", CS_LABEL_ALL_KINDS);
    // Texts are fetched as UTF-16 only when the file offers them, the output set differs from the
    // file's own and the converter accepts UTF-16LE as its source; otherwise the file's own
    // character set is the source.
    if (first_open->UTF16Supported() && output_charset != strings_charset &&
        string_converter.SetEncodings(output_charset, native_utf16)) {
        strings_charset = native_utf16;
        return;
    }
    string_converter.SetEncodings(output_charset, strings_charset);
}

unsigned UTLangStringBase::GetResourcePath(char* out, unsigned size) {
    if (size == 0) return 0;
    out[0] = '\0';
    for (int i = 0; i < file_count; ++i) {
        const UTResFile* file = files[i];
        if (!file->open_flag || file->language == nullptr || file->language->iso_code == nullptr) continue;
        if (files[i]->find_resource_file(out, size, file->language->iso_code, 0)) return 1;
    }
    out[0] = '\0';
    return 0;
}
