// A page written beside its final name and moved over it only once whole, so
// the page at that name holds its whole old text or its whole new text at
// every moment.
#pragma once

#include <cstdio>
#include <sys/types.h>

#include "core/buffer_sizes.h"

// True when file_name is exactly a name PageFile::open gives the file beside
// page_name: "." + page_name + "." + 16 upper-case hexadecimal digits.
bool is_name_beside_page(const char* file_name, const char* page_name);

// The mode argument that keeps the permission bits of the page being
// replaced; a new page gets 0666 less the umask of the moment it is opened.
inline constexpr mode_t PAGE_MODE_KEPT = static_cast<mode_t>(-1);

class PageFile {
public:
    PageFile() = default;
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Discards a page still in progress.
    ~PageFile() { discard(); }

    // Starts the page for path: a new file in path's folder, named "." + the
    // page's name + "." + 16 random hex digits, created exclusively with mode
    // 0600, so that it is its owner's alone until commit gives it the page's
    // mode. mode is the permission bits the page gets, or PAGE_MODE_KEPT.
    // Returns the stream to write the page to; NULL with errno when a page is
    // in progress already (EBUSY), when path is empty (ENOENT), when something
    // other than a regular file stands at path (EISDIR for a folder, EINVAL
    // otherwise, a symbolic link included: it is never followed), when path
    // and the name beside it do not fit a path buffer (ENAMETOOLONG) or when
    // the file cannot be created.
    FILE* open(const char* path, mode_t mode);

    // As open, for the page name in the open folder folder_fd, which the
    // caller keeps open until the page is committed or discarded; path is the
    // page's full name, kept for messages. Nothing is looked up by path.
    FILE* open_in(int folder_fd, const char* name, const char* path, mode_t mode);

    // Finishes the page: hands the buffered bytes to the system, gives the
    // file its mode through its descriptor, syncs it, closes it, renames it
    // over the page's name in its folder and syncs the folder. Returns 1; 0 with errno of the first
    // step that failed, the file beside removed and path untouched (unless only
    // the folder's sync failed: path then holds the new page) or EBADF when no
    // page is in progress.
    unsigned commit();

    // Closes and removes the file beside, leaving path as it was; errno is
    // kept. Does nothing when no page is in progress.
    void discard();

    // The stream of the page in progress, else NULL.
    FILE* stream() const { return stream_; }

    // The final name of the page in progress ("" when none).
    const char* path() const { return path_; }

private:
    // Ends the page in progress: closes the folder when it is the object's own.
    void release_folder();

    FILE* stream_ = nullptr;
    mode_t mode_ = PAGE_MODE_KEPT;
    char path_[PATH_BUFFER_SIZE] = "";
    // The page's folder, whether the object opened it, and the names in it of
    // the page and of the file beside.
    int folder_fd_ = -1;
    bool owns_folder_ = false;
    char name_[PATH_BUFFER_SIZE] = "";
    char beside_[PATH_BUFFER_SIZE + 20] = "";
};
