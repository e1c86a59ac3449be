// The records message strings report errors through: an error record to be
// turned into a message, and the result of opening a language's resource file.
#pragma once

#include <cstdint>

// An error to report: a system error number (kind 0) or a database
// initialisation error code (kind 1).
struct UTErrorCode {
    uint32_t kind;
    int value;
};

inline constexpr uint32_t ERROR_KIND_SYSTEM = 0;
inline constexpr uint32_t ERROR_KIND_DB_INIT = 1;

// The result of opening a resource file, and the index of its built-in text.
enum ls_init_return : int {
    LS_INIT_LOAD_FAILED = 0,
    LS_INIT_VERSION_MISMATCH = 1,
    LS_INIT_SUCCESS = 2,
    LS_INIT_NOT_FOUND = 3,
    LS_INIT_SQLLOCALE_FAILED = 4,
    LS_INIT_VARIANT_NOT_FOUND = 5,
    LS_INIT_VARIANT_LOAD_FAILED = 6,
};

// Number of ls_init_return values, and so of built-in texts per language.
inline constexpr unsigned LS_INIT_RETURN_COUNT = 7;
