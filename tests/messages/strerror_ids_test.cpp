// Message ids of system error numbers.
#include <gtest/gtest.h>

#include <cerrno>

#include "messages/utlangstring.h"

namespace {

// Error number 0 also has a message of its own.
TEST(StrerrorStringId, EachNamedErrorHasItsMessage) {
    const struct {
        int error_number;
        unsigned long message_id;
    } cases[] = {
        {0, 5017},       {ENOENT, 5031},  {EIO, 5026},    {E2BIG, 5018},  {ENOEXEC, 5032}, {EBADF, 5020},
        {EAGAIN, 18086}, {ENOMEM, 5033},  {EACCES, 5019}, {EBUSY, 5021},  {EEXIST, 5024},  {EXDEV, 5038},
        {ENODEV, 5030},  {ENOTDIR, 5035}, {EISDIR, 5027}, {EINVAL, 5025}, {ENFILE, 5029},  {EMFILE, 5028},
        {ENOSPC, 5034},  {EROFS, 5037},   {EDOM, 5023},   {ERANGE, 5036}, {EDEADLK, 5022}, {ENAMETOOLONG, 18185},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTLangStringBase::GetStrerrorStringID(c.error_number), c.message_id) << c.error_number;
    }
}

TEST(StrerrorStringId, AnyOtherNumberGivesTheGeneralMessage) {
    // Error numbers left out of the table, including out-of-range positive and negative values,
    // all give 5039.
    for (int error_number : {EPERM, ESRCH, 1000, -1, -29967}) {
        EXPECT_EQ(UTLangStringBase::GetStrerrorStringID(error_number), 5039u) << error_number;
    }
}

}  // namespace
