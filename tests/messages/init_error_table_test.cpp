// The database-initialisation error table and its lookups.
#include <gtest/gtest.h>

#include <cerrno>

#include "messages/mapierr.h"

namespace {

struct RowCase {
    a_db_init_error code;
    unsigned long message_id;  // 5096 when the row has none of its own
    an_error_parm_type parm_type;
    long sqlstate_id;
};

const RowCase PINNED_ROWS[] = {
    {0, 5309, 11, 0},         {-30000, 5306, 1, 818},   {-29993, 8823, 5, 887},   {-29981, 5302, 3, 814},
    {-29980, 5303, 4, 813},   {-29971, 13972, 6, 1365}, {-29944, 25099, 8, 1365}, {-29933, 29513, 10, 68},
    {-29927, 29629, 9, 1365}, {-29925, 29686, 1, 18},   {-29967, 5096, 11, 1365}, {-29929, 5096, 10, 960},
    {-29924, 5096, 11, 1365},
};

TEST(InitErrorTable, RowsGiveTheirMessageParameterKindAndSqlstate) {
    for (const RowCase& row : PINNED_ROWS) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(DBInitErrorParmType(row.code), row.parm_type);
        EXPECT_EQ(DBInitErrorSQLSTATE(row.code), row.sqlstate_id);
        unsigned long message_id = 1;
        const bool has_message = row.message_id != 5096;
        EXPECT_EQ(MapADBInitError(row.code, message_id), has_message ? 1u : 0u);
        EXPECT_EQ(message_id, has_message ? row.message_id : 0u);
    }
}

TEST(InitErrorTable, CodeWithoutMessageOfItsOwnGivesTheSystemErrorMessage) {
    EXPECT_EQ(MapADBInitError(-29967), 5039u);
    EXPECT_EQ(MapADBInitError(-29924), 5039u);
    EXPECT_EQ(MapADBInitError(-29925), 29686u);
    EXPECT_EQ(MapADBInitError(0), 5309u);
}

TEST(InitErrorTable, CodesTheTableLacksGiveTheDefaults) {
    for (a_db_init_error code : {-29923, -30001, -30002, 1, INT32_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DBInitErrorSQLSTATE(code), 1365);
        EXPECT_EQ(DBInitErrorParmType(code), 12u);
        unsigned long message_id = 1;
        EXPECT_EQ(MapADBInitError(code, message_id), 0u);
        EXPECT_EQ(message_id, 0u);
    }
    EXPECT_EQ(MapADBInitError(-29923), 5039u);
    EXPECT_EQ(MapADBInitError(ENOENT), 5031u);
}

TEST(InitErrorTable, CodesRunFromZeroThroughTheRangeToTheEndRow) {
    a_db_init_error expected = 0;
    int rows = 0;
    for (const a_db_init_error_row* row = ErrorTable; row->code != INIT_ERROR_TABLE_END; ++row, ++rows) {
        ASSERT_EQ(row->code, expected) << "row " << rows;
        expected = expected == 0 ? -30000 : expected + 1;
    }
    EXPECT_EQ(expected, -29923);
}

}  // namespace
