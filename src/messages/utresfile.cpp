// The resource-file base class: opening by language, the version text and the
// search that locates a language's file.
#include "messages/utresfile.h"

#include <cstdlib>

#include "core/utenv.h"
#include "core/utstr.h"
#include "files/wlangnam.h"
#include "runtime_locale/utlocale.h"

namespace {

// The folder named by the first of QOR_RES_DIR ("/") and DIR_EXECUTABLE
// ("/res/") that is set and not empty, with its separator; false when neither is.
bool resource_folder_from_environment(const char*& folder, const char*& separator) {
    const char* value = ut_getenv2("QOR_RES_DIR");
    if (value != nullptr && *value != '\0') {
        folder = value;
        separator = "/";
        return true;
    }
    value = ut_getenv2("DIR_EXECUTABLE");
    if (value != nullptr && *value != '\0') {
        folder = value;
        separator = "/res/";
        return true;
    }
    return false;
}

}  // namespace

UTResFile::UTResFile() : open_flag(0), charset(nullptr), language(nullptr) {}

unsigned UTResFile::Open(const char* label, unsigned variant) {
    return Open(UTLocale::GetLanguageInfoFromLabel(label), variant);
}

unsigned UTResFile::Open(const LanguageInfo* new_language, unsigned variant) {
    if (new_language == nullptr) return 0;
    char path[RESOURCE_PATH_SIZE];
    if (!find_resource_file(path, sizeof path, new_language->iso_code, variant)) return 0;
    if (!Open(path)) return 0;
    language = new_language;
    return 1;
}

unsigned long UTResFile::GetVersion() {
    char text[RESOURCE_VERSION_TEXT_SIZE];
    if (GetString(RESOURCE_VERSION_ID, text, sizeof text) == 0) return 0;
    return static_cast<unsigned long>(std::atol(text));
}

unsigned UTResFile::find_resource_file(char* path, unsigned size, const char* code, unsigned variant) {
    char base_name[RESOURCE_BASE_NAME_SIZE];
    if (!get_resource_file_base_name(base_name, sizeof base_name, code, variant)) return 0;
    if (LS_QualifyKorvaFile(LS_KIND_RESOURCE, base_name, path, size, defaultQualifyCB) != 0) return 1;

    const char* folder = nullptr;
    const char* separator = nullptr;
    if (!resource_folder_from_environment(folder, separator)) return 0;
    char candidate[RESOURCE_CANDIDATE_PATH_SIZE];
    if (ut_snprintf(candidate, sizeof candidate, "%s%s%s", folder, separator, base_name) < 0) return 0;
    return LS_QualifyKorvaFile(LS_KIND_RESOURCE, candidate, path, size, defaultQualifyCB) != 0 ? 1 : 0;
}
