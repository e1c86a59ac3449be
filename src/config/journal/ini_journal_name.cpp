// The rollback journal's place: the file's real name and the journal's name beside it.
#include "config/journal/ini_journal_name.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "config/journal/ini_journal_format.h"
#include "core/posix/posixpath.h"
#include "core/utmem.h"
#include "core/utstr.h"

namespace {

constexpr char JOURNAL_SUFFIX[] = "-journal";
// A file name too long for its journal's name keeps this much of itself.
constexpr size_t KEPT_NAME_BYTES = 200;
// The symbolic links the system follows in one path before it answers ELOOP.
constexpr int MAX_LINKS_FOLLOWED = 40;

// The resolved folder of name joined with its last part, in a new ut_alloc
// block; NULL when the folder cannot be resolved or the block allocated.
char* resolve_through_folder(const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* last = slash == nullptr ? name : slash + 1;
    char folder[PATH_MAX];
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else if (slash == name) {
        std::strcpy(folder, "/");
    } else if (static_cast<size_t>(slash - name) < sizeof folder) {
        std::memcpy(folder, name, static_cast<size_t>(slash - name));
        folder[slash - name] = '\0';
    } else {
        return nullptr;
    }
    char resolved[PATH_MAX];
    if (*last == '\0' || _posix_realpath(folder, resolved) == nullptr) return nullptr;
    const size_t folder_length = std::strlen(resolved);
    const size_t last_length = std::strlen(last);
    const bool root = folder_length == 1;
    char* joined = static_cast<char*>(ut_alloc(static_cast<unsigned>(folder_length + last_length + 2)));
    if (joined == nullptr) return nullptr;
    std::memcpy(joined, resolved, folder_length);
    size_t at = folder_length;
    if (!root) joined[at++] = '/';
    std::memcpy(joined + at, last, last_length + 1);
    return joined;
}

// When name is a symbolic link, the path it points at into (out, PATH_MAX):
// a relative target is taken from the link's folder. False when name is no
// link, or its target cannot be read or does not fit.
bool link_target(const char* name, char (&out)[PATH_MAX]) {
    char target[PATH_MAX];
    if (_posix_readlink(name, target, sizeof target) <= 0) return false;
    const char* slash = std::strrchr(name, '/');
    const size_t folder_length = target[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - name) + 1;
    const size_t target_length = std::strlen(target);
    if (folder_length + target_length >= sizeof out) return false;
    std::memcpy(out, name, folder_length);
    std::memcpy(out + folder_length, target, target_length + 1);
    return true;
}

}  // namespace

char* resolve_ini_links(const char* name) {
    char resolved[PATH_MAX];
    char followed[PATH_MAX];
    const char* current = name;
    // A link to a file not made yet leads where an open through it makes the
    // file, as many links deep as the system itself follows.
    for (int links = 0; links <= MAX_LINKS_FOLLOWED; ++links) {
        if (_posix_realpath(current, resolved) != nullptr) return ut_strdup(resolved);
        char target[PATH_MAX];
        if (!link_target(current, target)) break;
        std::memcpy(followed, target, std::strlen(target) + 1);
        current = followed;
    }
    if (char* joined = resolve_through_folder(current)) return joined;
    char* copy = ut_strdup(name);
    if (copy == nullptr) errno = ENOMEM;
    return copy;
}

char* journal_name_of(const char* file_name) {
    if (file_name == nullptr) return nullptr;
    const size_t length = std::strlen(file_name);
    const bool fits = length + sizeof JOURNAL_SUFFIX - 1 <= NAME_MAX;
    const size_t kept = fits ? length : KEPT_NAME_BYTES;
    // The kept part, '~' and 16 hex digits, the suffix and its NUL.
    const size_t size = kept + (fits ? 0 : 17) + sizeof JOURNAL_SUFFIX;
    if (size > UINT32_MAX) return nullptr;
    char* name = static_cast<char*>(ut_alloc(static_cast<unsigned>(size)));
    if (name == nullptr) return nullptr;
    std::memcpy(name, file_name, kept);
    char* end = name + kept;
    if (!fits) {
        c_cfg_journal_checksum checksum;
        checksum.add(file_name, static_cast<unsigned>(length));
        std::snprintf(end, 18, "~%016llx", static_cast<unsigned long long>(checksum.value()));
        end += 17;
    }
    std::memcpy(end, JOURNAL_SUFFIX, sizeof JOURNAL_SUFFIX);
    return name;
}
