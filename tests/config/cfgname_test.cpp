/*
 * Checks that make_name copies its text, that deleting a name unlinks it from its list, and that
 * deleting the list deletes the names still in it.
 */
#include <gtest/gtest.h>

#include "config/text/cfgname.h"

namespace {

TEST(CfgNameList, NamesAreOwnCopiesAndTheListDeletesThoseLeftInIt) {
    char text[] = "alpha";
    auto* list = new c_cfg_name_list;
    c_cfg_name* first = make_name(text);
    c_cfg_name* second = make_name("beta");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    text[0] = 'x';
    list->append(first);
    list->append(second);
    EXPECT_STREQ(static_cast<c_cfg_name*>(list->sentinel.next)->name, "alpha");
    EXPECT_STREQ(static_cast<c_cfg_name*>(list->sentinel.prev)->name, "beta");
    delete first;
    EXPECT_EQ(list->sentinel.next, second);
    delete list;
}

}  // namespace
