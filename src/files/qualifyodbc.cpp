#include "files/qualifyodbc.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include "core/buffer_sizes.h"
#include "core/utenv.h"
#include "core/utstr.h"
#include "files/fileutil.h"
#include "files/searchenv.h"
#include "files/lssearch.h"
#include "files/unixhome.h"

namespace {

enum class a_candidate_state { ABSENT, TOO_LONG, BUILT };

// The candidates in the order they are tried: a variable naming the whole path,
// or a variable naming a folder that name is joined to. The password entry's
// home directory comes last.
struct an_odbc_variable {
    const char* variable;
    bool is_folder;
};

constexpr an_odbc_variable ODBC_VARIABLES[] = {
    {"ODBCINI", false},
    {"ODBC_INI", false},
    {"ODBCHOME", true},
    {"HOME", true},
};
constexpr unsigned ODBC_CANDIDATE_COUNT = 5;

// folder + "/" + name (or the whole path when name is NULL) into (out, size).
a_candidate_state join_candidate(const char* folder, const char* name, char* out, unsigned size) {
    if (!ut_strcpy(out, size, folder)) return a_candidate_state::TOO_LONG;
    if (name != nullptr && (!ut_strcat(out, size, "/") || !ut_strcat(out, size, name))) {
        return a_candidate_state::TOO_LONG;
    }
    return a_candidate_state::BUILT;
}

// Candidate number index (0 to 4) into (out, size).
a_candidate_state odbc_candidate(unsigned index, const char* name, char* out, unsigned size) {
    if (index < std::size(ODBC_VARIABLES)) {
        const an_odbc_variable& candidate = ODBC_VARIABLES[index];
        const char* value = ut_getenv2(candidate.variable);
        if (value == nullptr) return a_candidate_state::ABSENT;
        // A value longer than a variable may be is refused, never cut.
        if (std::strlen(value) >= ODBC_ENV_VALUE_SIZE) return a_candidate_state::TOO_LONG;
        return join_candidate(value, candidate.is_folder ? name : nullptr, out, size);
    }
    char home[HOME_DIRECTORY_SIZE];
    if (!get_true_user_home_directory(home)) return a_candidate_state::ABSENT;
    return join_candidate(home, name, out, size);
}

unsigned fail_too_long(char* out) {
    out[0] = '\0';
    errno = ENAMETOOLONG;
    return 0;
}

// The last word when no candidate holds an existing file: the working folder, then PATH.
unsigned search_working_dir_and_path(const char* name, char* out, unsigned size) {
    char found[SEARCHENV_RESULT_SIZE];
    _searchenv(name, "PATH", found);
    if (found[0] == '\0') return 0;
    return LS_StorePath(found, out, size);
}

}  // namespace

unsigned LS_QualifyOdbcIniFile(const char* name, char* out, unsigned size, unsigned must_exist) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr) return 0;
    for (unsigned index = 0; index < ODBC_CANDIDATE_COUNT; ++index) {
        const a_candidate_state state = odbc_candidate(index, name, out, size);
        if (state == a_candidate_state::ABSENT) continue;
        if (!must_exist) {
            if (state == a_candidate_state::TOO_LONG) return fail_too_long(out);
            return static_cast<unsigned>(std::strlen(out));
        }
        if (state == a_candidate_state::BUILT && FileExists(out)) return static_cast<unsigned>(std::strlen(out));
    }
    out[0] = '\0';
    return must_exist ? search_working_dir_and_path(name, out, size) : 0;
}

unsigned LS_PlaceOdbcIniFile(const char* name, char* out, unsigned size) {
    return LS_QualifyOdbcIniFile(name, out, size, 0);
}
