/*
 * Copies every environ entry as NAME=value text on construction. The destructor clears the
 * environment and sets each saved entry back, so variables a test added vanish and changed ones
 * regain their values.
 */
#include "support/env_guard.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

const char* const LOCALE_AND_LOCATION_VARIABLES[] = {
    "LC_ALL",    "LC_MESSAGES", "LC_CTYPE",        "LANG",
    "KVCHARSET", "KVLANG",      "KORVA17",         "HOME",
    "KVTMP",     "TMP",         "TMPDIR",          "TEMP",
    "KVLOGDIR",  "KVDIAGDIR",   "QOR_RES_DIR",     "DIR_EXECUTABLE",
    "CLASSPATH", "JAVA_HOME",   "JAVAHOME",        "ODBCINI",
    "ODBC_INI",  "ODBCHOME",    "LD_LIBRARY_PATH", "VORNA_VERSION_INFO",
};

}  // namespace

EnvGuard::EnvGuard() {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        saved_.emplace_back(*entry);
}

EnvGuard::~EnvGuard() {
    // Clearing first removes variables the test added that were not in the snapshot.
    clearenv();
    for (const std::string& entry : saved_) {
        // Splits at the first '=', so values that contain '=' come back whole.
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
}

void EnvGuard::set(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void EnvGuard::unset(const std::string& name) { unsetenv(name.c_str()); }

void EnvGuard::clear_locale_and_locations() {
    for (const char* name : LOCALE_AND_LOCATION_VARIABLES)
        unsetenv(name);
}
