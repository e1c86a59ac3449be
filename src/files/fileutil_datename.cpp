#include "files/fileutil_datename.h"

#include <cerrno>
#include <unistd.h>

#include "core/buffer_sizes.h"
#include "core/posix/posixio.h"
#include "core/time/current_time.h"
#include "core/utstr.h"
#include "files/fileutil_copy.h"
#include "files/fileutil_freename.h"
#include "files/split.h"

namespace {

// The sequence number of a day's names is a 16-bit counter.
constexpr unsigned SEQUENCE_NUMBERS_PER_DAY = 65536;

// Year - 2000 and sequence numbers may take more than two digits.
constexpr unsigned DATE_TEXT_SIZE = 32;

// What to do with a free candidate name. Returns 1 when done, 0 with errno when
// it failed; EEXIST means the name was taken meanwhile and the next one is tried.
using NameTaker = unsigned (*)(const char* path, const char* candidate);

// Finds the first free date name for path (prefix NULL for none) in (candidate,
// size) and hands it to take. Returns take's 1, or 0 with errno and candidate "".
unsigned take_date_name(const char* path, const char* ext, const char* prefix, char* candidate, unsigned size,
                        NameTaker take) {
    candidate[0] = '\0';
    char dir[PATH_BUFFER_SIZE];
    if (!ut_splitpath(path, nullptr, 0, dir, sizeof dir, nullptr, 0, nullptr, 0)) return 0;
    if (_posix_access(path, W_OK) != 0) return 0;
    datetime today;
    timetoday(&today);
    for (unsigned sequence = 0; sequence < SEQUENCE_NUMBERS_PER_DAY; ++sequence) {
        char date_text[DATE_TEXT_SIZE];
        ut_snprintf(date_text, sizeof date_text, "%02d%02d%02d%02u", today.year - 2000, today.month + 1, today.day,
                    sequence);
        char name[PATH_BUFFER_SIZE];
        const long name_length = prefix != nullptr ? ut_snprintf(name, sizeof name, "%s-%s", prefix, date_text)
                                                   : ut_snprintf(name, sizeof name, "%s", date_text);
        if (name_length < 0) {
            errno = ENAMETOOLONG;
            return 0;
        }
        if (!ut_makepath(candidate, size, nullptr, dir, name, ext, nullptr)) return 0;
        const NameState state = name_state(candidate);
        if (state == NameState::TAKEN) continue;
        if (state == NameState::FREE && take(path, candidate)) return 1;
        if (state == NameState::UNKNOWN || errno != EEXIST) {
            candidate[0] = '\0';
            return 0;
        }
    }
    candidate[0] = '\0';
    errno = EEXIST;
    return 0;
}

unsigned rename_to(const char* path, const char* candidate) { return _posix_rename(path, candidate) == 0 ? 1 : 0; }

unsigned copy_to_new_file(const char* path, const char* candidate) { return doFileCopy(path, candidate, true); }

}  // namespace

unsigned RenameFileUsingDateWithPrefix(const char* path, const char* ext, const char* prefix) {
    if (path == nullptr) {
        errno = EINVAL;
        return 0;
    }
    char candidate[PATH_BUFFER_SIZE];
    return take_date_name(path, ext, prefix, candidate, sizeof candidate, rename_to);
}

unsigned RenameFileUsingDate(const char* path, const char* ext) {
    return RenameFileUsingDateWithPrefix(path, ext, nullptr);
}

unsigned CopyFileUsingDate(const char* path, const char* ext, char* out, int out_size) {
    if (path == nullptr || out == nullptr || out_size <= 0) {
        errno = EINVAL;
        return 0;
    }
    return take_date_name(path, ext, nullptr, out, static_cast<unsigned>(out_size), copy_to_new_file);
}
