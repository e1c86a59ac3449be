// The init-error table generator refuses data that breaks the table's invariants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// The checked-in data: this file lives in tests/messages/.
const std::filesystem::path CHECKED_IN_DATA =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "src/messages/data/init_errors.tsv";
const std::filesystem::path GENERATOR =
    CHECKED_IN_DATA.parent_path().parent_path().parent_path().parent_path() / "tools/gen_init_error_table.py";

// One change to the data: the first `from` becomes `to`.
struct a_change {
    std::string from;
    std::string to;
};

// Runs the generator on the checked-in data with every change made in turn
// (-B: no __pycache__ beside the tools in the source tree).
ChildResult generate_from_changed_data(const TempDir& dir, const std::vector<a_change>& changes) {
    std::string text = read_file(CHECKED_IN_DATA.string());
    for (const a_change& change : changes) {
        const std::size_t at = text.find(change.from);
        EXPECT_NE(at, std::string::npos) << change.from;
        if (at != std::string::npos) {
            text.replace(at, change.from.size(), change.to);
        }
    }
    const std::string data = dir.write_file("init_errors.tsv", text);
    return run_program({KORVA_PYTHON3, "-B", GENERATOR.string(), data, dir.file("out.cpp")}, {});
}

TEST(GenInitErrorTable, UnchangedDataGeneratesTheTableWithItsEndRow) {
    TempDir dir;
    const ChildResult result = generate_from_changed_data(dir, {});
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    const std::string cpp = read_file(dir.file("out.cpp"));
    EXPECT_NE(cpp.find("constinit const a_db_init_error_row ErrorTable[] = {\n    {0, 5309, 11, 0},"),
              std::string::npos);
    EXPECT_NE(cpp.find("    {-29967, 5096, 11, 1365},"), std::string::npos);
    EXPECT_NE(cpp.find("    {-29924, 5096, 11, 1365},\n    {-30001, 0, 12, 0},\n};"), std::string::npos);
}

// The generator reports every fault it finds, so one run over data broken in
// several ways names each of them: a generator run costs a noticeable part of
// a second. Faults that change the row count, or that a dropped row would
// hide, go to runs of their own.
TEST(GenInitErrorTable, BrokenDataIsRefusedWithTheFaultNamedAndNothingWritten) {
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* message;  // part of the fault the generator must report
        int run;
    } cases[] = {
        {"codes out of order", "-29999\t5328", "-29998\t5328", "code -29998, expected -29999", 0},
        {"a missing row", "-29924\t-\t11\t1365\n", "", "77 rows, expected 78", 0},
        {"an extra row", "-29924\t-\t11\t1365\n", "-29924\t-\t11\t1365\n-29923\t-\t11\t1365\n", "79 rows, expected 78",
         1},
        {"the missing-code parameter kind", "-29967\t-\t11", "-29967\t-\t12", "parameter type 12 is outside 0..11", 0},
        {"the no-message id written as a number", "-29967\t-", "-29967\t5096", "write '-' instead", 1},
        {"a message id that is no number", "-30000\t5306", "-30000\t53o6", "message id '53o6' is not a number", 0},
        {"a missing column", "-30000\t5306\t1\t818", "-30000\t5306\t1", "expected 4 tab-separated columns", 2},
    };
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        std::vector<a_change> changes;
        for (const auto& c : cases) {
            if (c.run == run) {
                changes.push_back({c.from, c.to});
            }
        }
        TempDir dir;
        const ChildResult result = generate_from_changed_data(dir, changes);
        EXPECT_TRUE(result.exited_with(1));
        for (const auto& c : cases) {
            if (c.run == run) {
                EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.cpp")));
    }
}

}  // namespace
