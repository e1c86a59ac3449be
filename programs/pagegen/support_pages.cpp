#include "support_pages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>

#include "core/buffer_sizes.h"
#include "core/posix/open_regular.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "failure_report.h"
#include "file_modes.h"
#include "install_paths.h"
#include "link_rule_walk.h"
#include "page_template.h"
#include "stray_page_files.h"

namespace {

// The update-check pages pagegen knows, in the order it regenerates them.
const char* const PAGE_NAMES[] = {"updchk.html", "upkv32.html", "upkv64.html", "upkvdoc.html", "upgx32.html", nullptr};

const char GENERIC_PAGE[] = "updchk.html";
const char SUPPORT_FOLDER[] = "support";

using PagePath = char[PATH_BUFFER_SIZE];

// path = kvroot + "support", then "/" and each further part. The root was
// checked to leave room for the longest page path, so nothing is cut.
void support_path(PagePath& path, const char* language = nullptr, const char* page = nullptr) {
    ut_strcpy(path, sizeof path, kvroot);
    ut_strcat(path, sizeof path, SUPPORT_FOLDER);
    for (const char* part : {language, page}) {
        if (part == nullptr) continue;
        ut_strcat(path, sizeof path, "/");
        ut_strcat(path, sizeof path, part);
    }
}

// A folder below the root, open while the object lives (fd -1 when it is not).
class OpenFolder {
public:
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { reset(-1); }

    // Takes fd over, closing the folder held before.
    void reset(int fd) {
        if (fd_ != -1) _posix_close(fd_);
        fd_ = fd;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Writes the page name in the open folder folder_fd (its full name path) and
// reports it when it cannot be written (something other than a regular file
// at its name is left as it is). Returns true when written.
bool write_page(int folder_fd, const char* name, const PagePath& path, c_cfg_inifile& ini, langcode lang, mode_t mode) {
    int result = genHTML_in(folder_fd, name, path, &ini, lang, mode);
    if (result == 0) return true;
    int error = errno;
    if (result == -1) {
        report_system_failure("write", path, error);
        return false;
    }
    error = installed_ini_error(error);
    const char* ini_name = ini.full_filename() != nullptr ? ini.full_filename() : "";
    std::string reason = std::string(result == -2 ? "cannot open '" : "cannot list the sections of '") + ini_name +
                         "': " + failure_reason(error);
    report_failure("write", path, reason.c_str(), error);
    return false;
}

// Opens the folder below the root named by path (relative to the root),
// making it when missing. Returns true with the folder held in folder; false
// once reported.
bool open_or_make_folder(OpenFolder& folder, const char* relative, const PagePath& path) {
    folder.reset(open_below(root_descriptor, relative, WalkEnd::FOLDER, true, CREATED_FOLDER_MODE));
    if (folder.fd() != -1) return true;
    int error = errno;
    report_system_failure("create folder", path, error);
    return false;
}

// True when a page that pagegen regenerates stands at name in the open
// folder folder_fd: a regular file that can be read (opened only once
// checked, see core/posix/open_regular.h), or something else, never opened
// (a symbolic link, wherever it leads, which is not followed; the write then
// refuses it).
bool page_exists(int folder_fd, const char* name) {
    int fd = _posix_open_regular_at(folder_fd, name, O_RDONLY | O_NOFOLLOW, 0);
    if (fd == -1) return errno == ELOOP || errno == EISDIR || errno == EINVAL;
    _posix_close(fd);
    return true;
}

// What regenerating the existing pages of one folder did.
struct FolderPages {
    bool any_existed = false;     // a page was found there
    bool all_written = true;      // every page found was written
    bool generic_failed = false;  // the generic page was found and not written
};

// Regenerates in lang every page that exists in the folder of language (NULL:
// the top of "support"), with the page mode of an existing page. A folder the
// walk cannot open holds no page.
FolderPages regenerate_existing_pages(const char* language, langcode lang, c_cfg_inifile& ini) {
    FolderPages done;
    PagePath relative;
    ut_strcpy(relative, sizeof relative, SUPPORT_FOLDER);
    if (language != nullptr) {
        ut_strcat(relative, sizeof relative, "/");
        ut_strcat(relative, sizeof relative, language);
    }
    OpenFolder folder;
    folder.reset(open_below(root_descriptor, relative, WalkEnd::FOLDER));
    if (folder.fd() == -1) return done;
    PagePath path;
    for (const char* const* page = PAGE_NAMES; *page != nullptr; ++page) {
        if (!page_exists(folder.fd(), *page)) continue;
        done.any_existed = true;
        support_path(path, language, *page);
        if (write_page(folder.fd(), *page, path, ini, lang, REGENERATED_PAGE_MODE)) continue;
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

    PagePath path;
    support_path(path);
    OpenFolder support;
    if (!open_or_make_folder(support, SUPPORT_FOLDER, path)) return 0;
    if (top.any_existed && !remove_stray_page_files(support.fd(), path, PAGE_NAMES)) all_written = false;
    for (unsigned lang = 0; lang < LANGUAGE_COUNT; ++lang) {
        support_path(path, LANGUAGE_CODES[lang]);
        OpenFolder folder;
        std::string relative = std::string(SUPPORT_FOLDER) + "/" + LANGUAGE_CODES[lang];
        if (!open_or_make_folder(folder, relative.c_str(), path)) {
            all_written = false;
            continue;
        }
        // A generic page that failed above was reported once already.
        PagePath page;
        support_path(page, LANGUAGE_CODES[lang], GENERIC_PAGE);
        if (!in_language[lang].generic_failed &&
            !write_page(folder.fd(), GENERIC_PAGE, page, ini, static_cast<langcode>(lang), GENERIC_PAGE_MODE)) {
            all_written = false;
        }
        if (!remove_stray_page_files(folder.fd(), path, PAGE_NAMES)) all_written = false;
    }
    return all_written ? 1 : 0;
}
