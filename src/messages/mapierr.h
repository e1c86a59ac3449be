// Database-initialisation errors: each a_db_init_error code's message id in
// the resource files, the kind of parameters that message takes and the id
// of its SQLSTATE, from a constant table generated from
// src/messages/data/init_errors.tsv.
#pragma once

#include <cstdint>

// A database-initialisation error: 0, or -30000 to -29924.
using a_db_init_error = int32_t;

// The kind of parameters a message expects, 0 to 12.
using an_error_parm_type = unsigned;

// The parameter kind answered for a code the table lacks.
constexpr an_error_parm_type ERROR_PARM_TYPE_UNKNOWN = 12;

// The message id a row holds when its code has no message of its own.
constexpr uint32_t INIT_ERROR_NO_MESSAGE_ID = 5096;

// The SQLSTATE id answered for a code the table lacks.
constexpr long INIT_ERROR_UNKNOWN_SQLSTATE_ID = 1365;

// The code of the row that ends the table; it is a code the table lacks.
constexpr a_db_init_error INIT_ERROR_TABLE_END = -30001;

struct a_db_init_error_row {
    a_db_init_error code;
    uint32_t message_id;  // INIT_ERROR_NO_MESSAGE_ID: none of its own
    an_error_parm_type parm_type;
    uint32_t sqlstate_id;
};

// The table in code order, ended by a row whose code is INIT_ERROR_TABLE_END.
extern const a_db_init_error_row ErrorTable[];

// Sets message_id to 0, then, for a code whose row has a message of its own,
// to that message's id and answers 1; answers 0 for any other code.
unsigned MapADBInitError(a_db_init_error code, unsigned long& message_id);

// The message id of the code's row when it has one of its own, else
// UTLangStringBase::GetStrerrorStringID of the code (5039 for the negative
// codes).
unsigned long MapADBInitError(a_db_init_error code);

// The SQLSTATE id of the code's row; INIT_ERROR_UNKNOWN_SQLSTATE_ID for a
// code the table lacks.
long DBInitErrorSQLSTATE(a_db_init_error code);

// The parameter kind of the code's row's message; ERROR_PARM_TYPE_UNKNOWN
// for a code the table lacks.
an_error_parm_type DBInitErrorParmType(a_db_init_error code);
