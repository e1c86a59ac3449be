// The collation holder in a program that does not install ICU collations
// (this test executable, which does not even link their layer): an ICU row is
// refused even with a locale bound to a working ICU build.
#include <gtest/gtest.h>

#include "collate/utcollation.h"
#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"

namespace {

TEST(UTCollationHolderWithoutIcuLayer, RefusesAnIcuRowAndKeepsThePreviousCollation) {
    UTLocale& locale = locale_with_icu();
    ASSERT_EQ(locale.ICUIsSupported(), 1u) << "the locale must have a working ICU build";
    UTCollation collation(nullptr);
    EXPECT_EQ(collation.do_set_collation(1, &locale, UTLocale::GetCollationInfoFromLabel("UCA"), row("UTF-8"), nullptr,
                                         UTCollationTailoring(), 0),
              0u);
    EXPECT_EQ(collation.holds_icu_collation(), 0u);
    EXPECT_STREQ(collation->collation->label, "C");
    EXPECT_EQ(collation->trancmp(reinterpret_cast<const unsigned char*>("abc"),
                                 reinterpret_cast<const unsigned char*>("ABC")),
              0);
}

}  // namespace
