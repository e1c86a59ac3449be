// Which pairs recoder blames on a missing ICU build, checked on their own.
#include "missing_icu.h"

#include <gtest/gtest.h>

#include "locale/charset_info.h"
#include "locale/utlocale_base.h"

namespace {

TEST(RecoderMissingIcu, WithoutABuildOnlyAPairOfRowsNamingIcuConvertersNeedsIt) {
    const CharsetInfo* latin1 = UTLocaleBase::GetCharsetInfoFromLabel("latin1", 0xFFFFFFFF);
    const CharsetInfo* shift_jis = UTLocaleBase::GetCharsetInfoFromLabel("Shift_JIS", 0xFFFFFFFF);
    ASSERT_NE(latin1, nullptr);
    ASSERT_NE(shift_jis, nullptr);
    // without_icu copies the Shift_JIS row. Only its icu_label is pointed at this empty label, so
    // the row stands for one that names no ICU converter and matches the original in every other
    // field.
    static const a_charset_label no_label{nullptr, 0};
    // The test works on a copy so the shared charset rows are left untouched.
    CharsetInfo without_icu = *shift_jis;
    without_icu.icu_label = &no_label;

    struct a_pair {
        const char* name;
        const CharsetInfo* source;
        const CharsetInfo* target;
        bool needs_icu;
    };
    const a_pair pairs[] = {
        {"both rows name an ICU converter", latin1, shift_jis, true},
        {"the source names none", &without_icu, latin1, false},
        {"the target names none", latin1, &without_icu, false},
    };
    for (const a_pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        // The first argument is passed as null. The table expects the missing build to be blamed
        // only when both the source and the target row name a converter.
        EXPECT_EQ(pair_needs_missing_icu(nullptr, pair.source, pair.target), pair.needs_icu);
    }
}

}  // namespace
