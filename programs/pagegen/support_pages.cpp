#include "support_pages.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "core/buffer_sizes.h"
#include "core/posixio.h"
#include "core/utstr.h"
#include "failure_report.h"
#include "files/fileutil.h"
#include "install_paths.h"
#include "page_template.h"
#include "regular_file_check.h"
#include "stray_page_files.h"

namespace {

// The update-check pages pagegen knows, in the order it regenerates them.
const char* const PAGE_NAMES[] = {"updchk.html", "upkv32.html", "upkv64.html", "upkvdoc.html", "upgx32.html", nullptr};

const char GENERIC_PAGE[] = "updchk.html";

// Page modes (the umask plays no part): a regenerated page is open to its
// owner only; a generic page is open to everyone. Folders are created open to
// everyone, less the umask.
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

// Writes one page and reports it when it cannot be written (something other
// than a regular file at path is left as it is). Returns true when written.
bool write_page(const PagePath& path, c_cfg_inifile& ini, langcode lang, mode_t mode) {
    if (const char* reason = refusal_reason(path)) {
        report_failure("write", path, reason);
        return false;
    }
    int result = genHTML(path, &ini, lang, mode);
    if (result == 0) return true;
    int error = errno;
    if (result == -1) {
        report_system_failure("write", path, error);
        return false;
    }
    const char* ini_name = ini.full_filename() != nullptr ? ini.full_filename() : "";
    std::string reason = std::string(result == -2 ? "cannot open '" : "cannot list the sections of '") + ini_name +
                         "': " + std::strerror(error);
    report_failure("write", path, reason.c_str());
    return false;
}

// Creates the folder at path unless one stands there already. Returns true
// when a folder stands there; false once reported (ENOTDIR when something
// else stands there).
bool make_folder_if_missing(const PagePath& path) {
    a_posix_statbuf status;
    if (_posix_stat(path, &status) == 0) {
        if (S_ISDIR(status.mode)) return true;
        errno = ENOTDIR;
    } else if (errno == ENOENT && _posix_mkdir(path, SUPPORT_FOLDER_MODE) == 0) {
        return true;
    }
    report_system_failure("create folder", path, errno);
    return false;
}

// What regenerating the existing pages of one folder did.
struct FolderPages {
    bool any_existed = false;     // a page was found there
    bool all_written = true;      // every page found was written
    bool generic_failed = false;  // the generic page was found and not written
};

// Regenerates in lang every page that exists in the folder of language (NULL:
// the top of "support"), with the page mode of an existing page.
FolderPages regenerate_existing_pages(const char* language, langcode lang, c_cfg_inifile& ini) {
    FolderPages done;
    PagePath path;
    for (const char* const* page = PAGE_NAMES; *page != nullptr; ++page) {
        support_path(path, language, *page);
        if (!FileExists(path)) continue;
        done.any_existed = true;
        if (write_page(path, ini, lang, EXISTING_PAGE_MODE)) continue;
        done.all_written = false;
        if (std::strcmp(*page, GENERIC_PAGE) == 0) done.generic_failed = true;
    }
    return done;
}

}  // namespace

unsigned regenerate_support_pages(c_cfg_inifile& ini) {
    FolderPages top = regenerate_existing_pages(nullptr, LANG_EN, ini);
    bool all_written = top.all_written;
    FolderPages in_language[LANGUAGE_COUNT];
    for (unsigned lang = 0; lang < LANGUAGE_COUNT; ++lang) {
        in_language[lang] = regenerate_existing_pages(LANGUAGE_CODES[lang], static_cast<langcode>(lang), ini);
        if (!in_language[lang].all_written) all_written = false;
    }

    PagePath folder;
    support_path(folder);
    if (!make_folder_if_missing(folder)) return 0;
    if (top.any_existed && !remove_stray_page_files(folder, PAGE_NAMES)) all_written = false;
    for (unsigned lang = 0; lang < LANGUAGE_COUNT; ++lang) {
        support_path(folder, LANGUAGE_CODES[lang]);
        if (!make_folder_if_missing(folder)) {
            all_written = false;
            continue;
        }
        // A generic page that failed above was reported once already.
        PagePath page;
        support_path(page, LANGUAGE_CODES[lang], GENERIC_PAGE);
        if (!in_language[lang].generic_failed &&
            !write_page(page, ini, static_cast<langcode>(lang), GENERIC_PAGE_MODE)) {
            all_written = false;
        }
        if (!remove_stray_page_files(folder, PAGE_NAMES)) all_written = false;
    }
    return all_written ? 1 : 0;
}
