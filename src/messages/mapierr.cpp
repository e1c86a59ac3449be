#include "messages/mapierr.h"

#include "messages/utlangstring.h"

namespace {

// The code's row, walking from the first row; NULL at the end row, so the
// end row's own code is a code the table lacks.
const a_db_init_error_row* find_row(a_db_init_error code) {
    for (const a_db_init_error_row* row = ErrorTable; row->code != INIT_ERROR_TABLE_END; ++row) {
        if (row->code == code) {
            return row;
        }
    }
    return nullptr;
}

}  // namespace

unsigned MapADBInitError(a_db_init_error code, unsigned long& message_id) {
    message_id = 0;
    const a_db_init_error_row* row = find_row(code);
    if (row == nullptr || row->message_id == INIT_ERROR_NO_MESSAGE_ID) {
        return 0;
    }
    message_id = row->message_id;
    return 1;
}

unsigned long MapADBInitError(a_db_init_error code) {
    unsigned long message_id = 0;
    if (MapADBInitError(code, message_id) != 0) {
        return message_id;
    }
    return UTLangStringBase::GetStrerrorStringID(code);
}

long DBInitErrorSQLSTATE(a_db_init_error code) {
    const a_db_init_error_row* row = find_row(code);
    return row != nullptr ? static_cast<long>(row->sqlstate_id) : INIT_ERROR_UNKNOWN_SQLSTATE_ID;
}

an_error_parm_type DBInitErrorParmType(a_db_init_error code) {
    const a_db_init_error_row* row = find_row(code);
    return row != nullptr ? row->parm_type : ERROR_PARM_TYPE_UNKNOWN;
}
