#include "support/builtin_locale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime_locale/utlocale.h"
#include "support/build_bin.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// Builds a locale object with KORVA17 naming `installation` and nothing else
// set that decides the locale or the file locations.
std::unique_ptr<UTLocale> make_locale(const std::string& installation) {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KORVA17", installation);
    return std::make_unique<UTLocale>();
}

}  // namespace

UTLocale& locale_with_icu() {
    static const std::unique_ptr<UTLocale> locale = make_locale(build_bin_folder());
    return *locale;
}

UTLocale& locale_without_icu() {
    static const std::unique_ptr<UTLocale> locale = [] {
        TempDir empty_installation;
        return make_locale(empty_installation.path());
    }();
    return *locale;
}

const CharsetInfo* row(const char* label) {
    const CharsetInfo* found = UTLocale::GetCharsetInfoFromLabel(label, CS_LABEL_ALL_KINDS);
    EXPECT_NE(found, nullptr) << label;
    return found;
}
