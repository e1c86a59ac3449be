// Finding a file in the working directory or along a search-path variable.
// Candidates are built in a local buffer and handed out only when found, whole.
#include "files/searchenv.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/posix/posixio.h"
#include "core/posix/posixpath.h"
#include "core/utenv.h"

namespace {

constexpr unsigned MAX_RESULT_LENGTH = SEARCHENV_RESULT_SIZE - 1;

// Joins dir (dir_length bytes, '"' bytes dropped) and name with one '/' between
// them into candidate. Returns false, errno ENAMETOOLONG, when the result would
// be longer than MAX_RESULT_LENGTH; false also when dir holds nothing but quotes.
bool join_entry(char* candidate, const char* dir, size_t dir_length, const char* name) {
    size_t length = 0;
    for (size_t i = 0; i < dir_length; ++i) {
        if (dir[i] == '"') {
            continue;
        }
        if (length == MAX_RESULT_LENGTH) {
            errno = ENAMETOOLONG;
            return false;
        }
        candidate[length++] = dir[i];
    }
    if (length == 0) {
        return false;
    }
    bool needs_slash = candidate[length - 1] != '/';
    size_t name_length = strlen(name);
    if (length + (needs_slash ? 1 : 0) + name_length > MAX_RESULT_LENGTH) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (needs_slash) {
        candidate[length++] = '/';
    }
    memcpy(candidate + length, name, name_length + 1);
    return true;
}

// The absolute form of a name that exists relative to the working directory.
bool join_working_directory(char* candidate, const char* name) {
    if (name[0] == '.' || name[0] == '/') {
        if (strlen(name) > MAX_RESULT_LENGTH) {
            errno = ENAMETOOLONG;
            return false;
        }
        strcpy(candidate, name);
        return true;
    }
    char directory[SEARCHENV_RESULT_SIZE];
    if (!_posix_getcwd(directory, sizeof directory)) {
        if (errno == ERANGE) {
            errno = ENAMETOOLONG;
        }
        return false;
    }
    return join_entry(candidate, directory, strlen(directory), name);
}

// Tries every non-empty ':'-separated entry of search_path in turn.
bool search_entries(char* candidate, const char* search_path, const char* name) {
    for (const char* entry = search_path; *entry;) {
        const char* entry_end = strchrnul(entry, ':');
        if (entry_end > entry && join_entry(candidate, entry, static_cast<size_t>(entry_end - entry), name) &&
            _posix_access(candidate, F_OK) == 0) {
            return true;
        }
        entry = *entry_end ? entry_end + 1 : entry_end;
    }
    return false;
}

}  // namespace

void _searchenv(const char* name, const char* env_var, char* out) {
    if (!out) {
        errno = EINVAL;
        return;
    }
    out[0] = '\0';
    if (!name || !*name) {
        errno = EINVAL;
        return;
    }
    int caller_errno = errno;
    char candidate[SEARCHENV_RESULT_SIZE];
    bool found;
    if (_posix_access(name, F_OK) == 0) {
        found = join_working_directory(candidate, name);
    } else {
        const char* search_path = env_var ? ut_getenv2(env_var) : nullptr;
        found = search_path && search_entries(candidate, search_path, name);
    }
    if (found) {
        strcpy(out, candidate);
        errno = caller_errno;
    }
}
