/*
 * Lists an open page folder and unlinks the regular files that stopped runs left beside its pages,
 * reporting each failure as it goes. remove_stray_page_files opens a second descriptor of the
 * folder for the listing and hands the stream to remove_listed_strays. That function matches each
 * name with is_stray_name, then examines the entry from folder_fd before unlinking it.
 */
#include "stray_page_files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "core/posix/posixfs.h"
#include "core/posix/posixio.h"
#include "failure_report.h"
#include "page_file.h"

namespace {

bool is_stray_name(const char* name, const char* const* page_names) {
    for (const char* const* page = page_names; *page != nullptr; ++page) {
        if (is_name_beside_page(name, *page)) return true;
    }
    return false;
}

// Removes the stray files listed in the open folder dir (its descriptor
// folder_fd). Returns false once a failure was reported.
bool remove_listed_strays(DIR* dir, int folder_fd, const char* folder, const char* const* page_names) {
    bool removed_all = true;
    for (;;) {
        dirent* entry = _posix_readdir(dir);
        if (entry == nullptr) break;
        if (!is_stray_name(entry->d_name, page_names)) continue;
        a_posix_statbuf status;
        // The entry is examined without following a link, so a symbolic link that carries a stray
        // name is skipped rather than removed.
        if (_posix_fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone already
        } else if (!S_ISREG(status.mode) || _posix_unlinkat(folder_fd, entry->d_name, 0) == 0 || errno == ENOENT) {
            continue;
        }
        report_system_failure("remove", (std::string(folder) + "/" + entry->d_name).c_str(), errno);
        removed_all = false;
    }
    if (errno == 0) return removed_all;
    report_system_failure("remove stray files from", folder, errno);
    return false;
}

}  // namespace

unsigned remove_stray_page_files(int folder_fd, const char* folder, const char* const* page_names) {
    // The listing gets a descriptor of its own, which the stream then owns.
    int listing_fd = _posix_openat(folder_fd, ".", O_RDONLY | O_DIRECTORY, 0);
    DIR* dir = listing_fd == -1 ? nullptr : _posix_fdopendir(listing_fd);
    if (dir == nullptr) {
        // errno is kept before the close, which may change it.
        int error = errno;
        // fdopendir failed, so it did not take over the descriptor, and the descriptor is closed
        // here.
        if (listing_fd != -1) _posix_close(listing_fd);
        report_system_failure("remove stray files from", folder, error);
        return 0;
    }
    bool removed_all = remove_listed_strays(dir, folder_fd, folder, page_names);
    // Closing the stream also closes listing_fd; folder_fd stays open for the caller.
    _posix_closedir(dir);
    return removed_all ? 1 : 0;
}
