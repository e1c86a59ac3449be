// A locale object for the tests of the converters and the ICU collation, and rows by label.
#pragma once

#include "locale/charset_info.h"

class UTLocale;

// One locale object per test process, bound to this build tree's ICU build
// (KORVA17 pointing at KORVA_BUILD_BIN while it is built; the environment is
// restored afterwards).
UTLocale& locale_with_icu();

// One locale object per test process built with no ICU build to be found.
UTLocale& locale_without_icu();

// The table's row with this label (any kind); fails the test when there is none.
const CharsetInfo* row(const char* label);
