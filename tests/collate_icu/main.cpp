// The ICU collation's tests run as a program that wants ICU collations: main
// installs them first, as such a program's main does.
#include <gtest/gtest.h>

#include "collate_icu/utcollation_icu.h"

int main(int argc, char** argv) {
    install_icu_collations();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
