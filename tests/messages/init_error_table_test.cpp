// The database-initialisation error table and its lookups.
#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>

#include "messages/mapierr.h"

namespace {

// RowCase holds one expected table row: the code, the message id, the parameter kind and the
// SQLSTATE id.
struct RowCase {
    a_db_init_error code;
    unsigned long message_id;  // 5096 when the row has none of its own
    an_error_parm_type parm_type;
    long sqlstate_id;
};

// Every row of the table, in table order, written out by hand.
const RowCase ALL_ROWS[] = {
    {0, 5309, 11, 0},         {-30000, 5306, 1, 818},   {-29999, 5328, 1, 1354},  {-29998, 5312, 1, 817},
    {-29997, 5300, 1, 816},   {-29996, 5307, 1, 1365},  {-29995, 5311, 2, 1365},  {-29994, 5313, 1, 1365},
    {-29993, 8823, 5, 887},   {-29992, 8824, 5, 810},   {-29991, 5298, 2, 805},   {-29990, 5304, 2, 812},
    {-29989, 5301, 2, 815},   {-29988, 5295, 2, 806},   {-29987, 5296, 2, 809},   {-29986, 5297, 2, 807},
    {-29985, 5091, 2, 808},   {-29984, 5329, 2, 808},   {-29983, 14511, 1, 1365}, {-29982, 14512, 1, 1365},
    {-29981, 5302, 3, 814},   {-29980, 5303, 4, 813},   {-29979, 5363, 0, 1126},  {-29978, 5364, 0, 1125},
    {-29977, 7823, 0, 1365},  {-29976, 7824, 0, 1072},  {-29975, 9800, 1, 990},   {-29974, 9311, 1, 966},
    {-29973, 9312, 1, 966},   {-29972, 9313, 0, 811},   {-29971, 13972, 6, 1365}, {-29970, 14909, 0, 1365},
    {-29969, 10081, 0, 1365}, {-29968, 9333, 0, 1365},  {-29967, 5096, 11, 1365}, {-29966, 2031, 1, 1340},
    {-29965, 5096, 11, 1337}, {-29964, 5096, 11, 1365}, {-29963, 5096, 11, 1365}, {-29962, 5096, 11, 1365},
    {-29961, 2463, 0, 1360},  {-29960, 5096, 11, 1365}, {-29959, 5096, 11, 1365}, {-29958, 5096, 11, 1365},
    {-29957, 5096, 11, 1365}, {-29956, 5096, 11, 1365}, {-29955, 2638, 1, 849},   {-29954, 14938, 1, 768},
    {-29953, 15020, 1, 1365}, {-29952, 15115, 1, 756},  {-29951, 17347, 1, 942},  {-29950, 17394, 1, 710},
    {-29949, 17739, 1, 694},  {-29948, 17740, 1, 693},  {-29947, 17900, 0, 658},  {-29946, 18004, 1, 1365},
    {-29945, 18218, 1, 1365}, {-29944, 25099, 8, 1365}, {-29943, 18476, 0, 1365}, {-29942, 26745, 0, 1365},
    {-29941, 29142, 0, 1365}, {-29940, 29154, 0, 1365}, {-29939, 5096, 11, 1365}, {-29938, 29283, 2, 142},
    {-29937, 29295, 1, 138},  {-29936, 29294, 1, 139},  {-29935, 29417, 1, 106},  {-29934, 29302, 1, 130},
    {-29933, 29513, 10, 68},  {-29932, 29514, 10, 68},  {-29931, 29516, 10, 68},  {-29930, 29517, 10, 68},
    {-29929, 5096, 10, 960},  {-29928, 5096, 11, 1365}, {-29927, 29629, 9, 1365}, {-29926, 29693, 1, 16},
    {-29925, 29686, 1, 18},   {-29924, 5096, 11, 1365},
};
// 78 rows: one for 0 and 77 for -30000 through -29924. The assert catches a row added to or
// dropped from the hand-written list.
static_assert(std::size(ALL_ROWS) == 78);

TEST(InitErrorTable, RowsGiveTheirMessageParameterKindAndSqlstate) {
    for (const RowCase& row : ALL_ROWS) {
        SCOPED_TRACE(row.code);
        // SCOPED_TRACE above tags any failure with the row's code, since all 78 rows run in one
        // test.
        EXPECT_EQ(DBInitErrorParmType(row.code), row.parm_type);
        EXPECT_EQ(DBInitErrorSQLSTATE(row.code), row.sqlstate_id);
        // message_id starts at 1, not 0, so the test can see that a row without a message of its
        // own still writes 0 into it rather than leaving it alone.
        unsigned long message_id = 1;
        const bool has_message = row.message_id != 5096;
        // The two-argument form answers 1 and writes the row's id when the row has its own
        // message; otherwise it answers 0 and writes 0. Here 5096 marks the rows without a
        // message, for example -29929, whose parameter kind is still 10.
        EXPECT_EQ(MapADBInitError(row.code, message_id), has_message ? 1u : 0u);
        EXPECT_EQ(message_id, has_message ? row.message_id : 0u);
    }
}

// The one-argument form turns "no message of its own" into the system-error message 5039 (as for
// -29967 and -29924). Rows with a message give it directly: -29925 gives 29686, and 0 gives 5309.
TEST(InitErrorTable, CodeWithoutMessageOfItsOwnGivesTheSystemErrorMessage) {
    EXPECT_EQ(MapADBInitError(-29967), 5039u);
    EXPECT_EQ(MapADBInitError(-29924), 5039u);
    EXPECT_EQ(MapADBInitError(-29925), 29686u);
    EXPECT_EQ(MapADBInitError(0), 5309u);
}

// For codes with no row, the lookups give SQLSTATE 1365, parameter kind 12 and message 0. These
// include the first code past the range (-29923), codes below it, positive codes and INT32_MIN.
TEST(InitErrorTable, CodesTheTableLacksGiveTheDefaults) {
    for (a_db_init_error code : {-29923, -30001, -30002, 1, INT32_MIN}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DBInitErrorSQLSTATE(code), 1365);
        EXPECT_EQ(DBInitErrorParmType(code), 12u);
        unsigned long message_id = 1;
        EXPECT_EQ(MapADBInitError(code, message_id), 0u);
        EXPECT_EQ(message_id, 0u);
    }
    // With one argument, the missing code -29923 gives 5039, but ENOENT (a positive errno) gives
    // 5031 instead.
    EXPECT_EQ(MapADBInitError(-29923), 5039u);
    EXPECT_EQ(MapADBInitError(ENOENT), 5031u);
}

// The walk stops at INIT_ERROR_TABLE_END, so the table needs that end row. Every row before it
// must hold the next expected code; ASSERT stops at the first row out of place.
TEST(InitErrorTable, CodesRunFromZeroThroughTheRangeToTheEndRow) {
    a_db_init_error expected = 0;
    int rows = 0;
    for (const a_db_init_error_row* row = ErrorTable; row->code != INIT_ERROR_TABLE_END; ++row, ++rows) {
        ASSERT_EQ(row->code, expected) << "row " << rows;
        // After the 0 row the expected code jumps to -30000, then counts up by one. Having passed
        // -29924, expected ends at -29923.
        expected = expected == 0 ? -30000 : expected + 1;
    }
    EXPECT_EQ(expected, -29923);
}

}  // namespace
