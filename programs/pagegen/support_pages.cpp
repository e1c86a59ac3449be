#include "support_pages.h"

#include <initializer_list>

#include "core/buffer_sizes.h"
#include "core/posixio.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "install_paths.h"
#include "page_template.h"

namespace {

// The update-check pages pagegen knows, in the order it regenerates them.
const char* const PAGE_NAMES[] = {"updchk.html", "upkv32.html", "upkv64.html", "upkvdoc.html", "upgx32.html", nullptr};

const char GENERIC_PAGE[] = "updchk.html";

// Mode changes (the umask plays no part): an existing page is opened up to
// its owner before it is rewritten; a generic page is open to everyone once
// written. Folders are created open to everyone, less the umask.
constexpr mode_t EXISTING_PAGE_MODE = 0600;
constexpr mode_t GENERIC_PAGE_MODE = 0777;
constexpr mode_t SUPPORT_FOLDER_MODE = 0777;

using PagePath = char[PATH_BUFFER_SIZE];

// path = kvroot + "support", then "/" and each further part. The root was
// checked to leave room for the longest page path, so nothing is cut.
void support_path(PagePath& path, const char* language = nullptr, const char* page = nullptr) {
    ut_strcpy(path, sizeof path, kvroot);
    ut_strcat(path, sizeof path, "support");
    for (const char* part : {language, page}) {
        if (part == nullptr) continue;
        ut_strcat(path, sizeof path, "/");
        ut_strcat(path, sizeof path, part);
    }
}

void regenerate_if_present(const PagePath& path, c_cfg_inifile& ini, langcode lang) {
    if (!FileExists(path)) return;
    _posix_chmod(path, EXISTING_PAGE_MODE);
    genHTML(path, &ini, lang);
}

void make_folder_if_missing(const PagePath& path) {
    if (!FileExists(path)) _posix_mkdir(path, SUPPORT_FOLDER_MODE);
}

}  // namespace

void regenerate_support_pages(c_cfg_inifile& ini) {
    PagePath path;
    for (const char* const* page = PAGE_NAMES; *page != nullptr; ++page) {
        support_path(path, nullptr, *page);
        regenerate_if_present(path, ini, LANG_EN);
    }
    for (unsigned lang = 0; LANGUAGE_CODES[lang] != nullptr; ++lang) {
        for (const char* const* page = PAGE_NAMES; *page != nullptr; ++page) {
            support_path(path, LANGUAGE_CODES[lang], *page);
            regenerate_if_present(path, ini, static_cast<langcode>(lang));
        }
    }
    for (unsigned lang = 0; LANGUAGE_CODES[lang] != nullptr; ++lang) {
        support_path(path);
        make_folder_if_missing(path);
        support_path(path, LANGUAGE_CODES[lang]);
        make_folder_if_missing(path);
        support_path(path, LANGUAGE_CODES[lang], GENERIC_PAGE);
        genHTML(path, &ini, static_cast<langcode>(lang));
        _posix_chmod(path, GENERIC_PAGE_MODE);
    }
}
