/*
 * Supplies shared test helpers: a collation loaded with the Shift_JIS rules, and a guard that
 * moves into a directory and moves back on destruction. The collation's constructor uses EXPECT
 * rather than ASSERT, so a missing table is reported but construction still completes; its last
 * two checks confirm that 0x95 starts a two-byte character and '/' is one byte, which the
 * trail-byte cases in the scanner and editor tests rely on.
 */
#include "path_test_fixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "locale/utcolltailoring.h"
#include "locale/utlocale_base.h"

ShiftJisCollation::ShiftJisCollation() {
    const CollationInfo* row = UTLocaleBase::GetCollationInfoFromLabel("SJIS");
    const CharsetInfo* charset = UTLocaleBase::GetCharsetInfoFromLabel("Shift_JIS", 0xFFFFFFFFu);
    EXPECT_NE(row, nullptr);
    EXPECT_NE(charset, nullptr);
    EXPECT_EQ(collation.do_set_collation(1, nullptr, row, charset, nullptr, UTCollationTailoring(), 0), 1u);
    EXPECT_EQ(collation->character_length(0x95), 2u);
    EXPECT_EQ(collation->character_length('/'), 1u);
}

namespace {

std::string working_directory() {
    char buffer[PATH_MAX];
    EXPECT_NE(getcwd(buffer, sizeof buffer), nullptr);
    return buffer;
}

}  // namespace

// saved_ is filled in the initializer list, so it holds the old directory before chdir runs;
// current_ then records the directory as getcwd reports it.
ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& dir) : saved_(working_directory()) {
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    current_ = working_directory();
}

// A failed return is reported as a test failure rather than thrown, so a destructor never aborts
// the test run.
ScopedWorkingDirectory::~ScopedWorkingDirectory() { EXPECT_EQ(chdir(saved_.c_str()), 0) << saved_; }
