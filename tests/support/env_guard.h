// Saves the whole process environment and restores it when the guard ends, so a
// test may set and clear variables freely.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class EnvGuard {
public:
    EnvGuard();
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // Sets a variable (an empty value counts as set).
    void set(const std::string& name, const std::string& value);

    // Removes a variable.
    void unset(const std::string& name);

    // Removes every variable that decides the locale, the installation and the
    // file locations (LC_*, LANG, KV*, KORVA17, HOME, temp folders, search paths),
    // so a test depends only on what it sets itself.
    void clear_locale_and_locations();

private:
    std::vector<std::string> saved_;
};
