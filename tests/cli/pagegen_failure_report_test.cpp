// pagegen's failure lines: a condition of the whole run is said once, every
// other failure each time it happens.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "failure_report.h"
#include "lock_wait.h"
#include "support/child_process.h"

namespace pagegen_failure_report_test {
namespace {

TEST(PagegenFailureReport, AConditionOfTheWholeRunIsSaidOnceAndEveryOtherFailureEachTime) {
    ChildResult result = run_in_child([] {
        for (int error : {EACCES, EROFS, EFBIG, ENOSPC, EDQUOT, EIO, LOCK_HELD_ELSEWHERE}) {
            report_system_failure("write", "a", error);
            report_system_failure("write", "b", error);
        }
        return 0;
    });
    EXPECT_EQ(result.err,
              "pagegen: cannot write 'a': Permission denied\n"
              "pagegen: cannot write 'a': Read-only file system\n"
              "pagegen: cannot write 'a': File too large\n"
              "pagegen: cannot write 'a': No space left on device\n"
              "pagegen: cannot write 'a': Disk quota exceeded\n"
              "pagegen: cannot write 'a': Input/output error\n"
              "pagegen: cannot write 'b': Input/output error\n"
              "pagegen: cannot write 'a': locked by another program\n"
              "pagegen: cannot write 'b': locked by another program\n");
}

}  // namespace
}  // namespace pagegen_failure_report_test
