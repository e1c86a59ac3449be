/*
 * Locates the Java program through LS_QualifyKorvaFile with defaultQualifyCB. It tries an explicit
 * name, or a Java home from JRE_Envs extended by "/bin/java", or the installed runtime, or plain
 * "java".
 */
#include "files/lsjava.h"

#include <cerrno>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/utenv.h"
#include "core/utstr.h"
#include "files/wlangnam.h"

const char* const JRE_Envs[] = {"JAVA_HOME", "JAVAHOME", nullptr};

namespace {

constexpr const char JAVA_PROGRAM_BELOW_HOME[] = "/bin/java";
constexpr const char INSTALLED_JAVA_PROGRAM[] = "jre180/bin/java";
constexpr const char JAVA_PROGRAM[] = "java";

}  // namespace

unsigned test_java_home(char* home, unsigned home_size, char* out, unsigned size) {
    if (out != nullptr && size != 0) out[0] = '\0';
    if (home == nullptr || home_size == 0 || *home == '\0') return 0;
    const unsigned home_length = ut_strnlen(home, home_size);
    // A length equal to home_size means the buffer holds no NUL, so nothing can be appended.
    if (home_length == home_size) return 0;
    if (!ut_strcat(home, home_size, JAVA_PROGRAM_BELOW_HOME)) {
        // Restores home's original end, so a failed append leaves the caller's text as it was.
        home[home_length] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return LS_QualifyKorvaFile(LS_KIND_PROGRAM, home, out, size, defaultQualifyCB);
}

unsigned LS_QualifyJavaPath(int kind, const char* name, char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name != nullptr) return LS_QualifyKorvaFile(LS_KIND_PROGRAM, name, out, size, defaultQualifyCB);
    if (kind != LS_KIND_JAVA_RUNTIME) {
        for (const char* const* variable = JRE_Envs; *variable != nullptr; ++variable) {
            const char* value = ut_getenv2(*variable);
            if (value == nullptr) continue;
            char home[PATH_BUFFER_SIZE];
            if (!ut_strcpy(home, sizeof home, value)) {
                errno = ENAMETOOLONG;
                return 0;
            }
            // Returns on the first variable that is set, whether or not the program is found; an
            // empty value fails in test_java_home instead of falling through to the installed
            // runtime.
            return test_java_home(home, sizeof home, out, size);
        }
    }
    if (unsigned length = LS_QualifyKorvaFile(LS_KIND_PROGRAM, INSTALLED_JAVA_PROGRAM, out, size, defaultQualifyCB)) {
        return length;
    }
    return LS_QualifyKorvaFile(LS_KIND_PROGRAM, JAVA_PROGRAM, out, size, defaultQualifyCB);
}
