/*
 * Maps a system error number to its message id by a linear scan of a fixed table of errno values;
 * any number without a row, negative ones included, gets the shared fallback id.
 */
#include <cerrno>

#include "messages/utlangstring.h"

namespace {

struct a_strerror_id {
    int error_number;
    unsigned long message_id;
};

constexpr a_strerror_id strerror_ids[] = {
    {0, 5017},       {ENOENT, 5031},  {EIO, 5026},    {E2BIG, 5018},  {ENOEXEC, 5032}, {EBADF, 5020},
    {EAGAIN, 18086}, {ENOMEM, 5033},  {EACCES, 5019}, {EBUSY, 5021},  {EEXIST, 5024},  {EXDEV, 5038},
    {ENODEV, 5030},  {ENOTDIR, 5035}, {EISDIR, 5027}, {EINVAL, 5025}, {ENFILE, 5029},  {EMFILE, 5028},
    {ENOSPC, 5034},  {EROFS, 5037},   {EDOM, 5023},   {ERANGE, 5036}, {EDEADLK, 5022}, {ENAMETOOLONG, 18185},
};

// The message of an error number that has none of its own.
constexpr unsigned long OTHER_ERROR_MESSAGE_ID = 5039;

}  // namespace

unsigned long UTLangStringBase::GetStrerrorStringID(int error_number) {
    // The first matching row wins; for example EACCES returns 5019, while -1 matches no row and
    // returns 5039.
    for (const a_strerror_id& row : strerror_ids) {
        if (row.error_number == error_number) {
            return row.message_id;
        }
    }
    return OTHER_ERROR_MESSAGE_ID;
}
