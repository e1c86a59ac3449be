// The facts the generated tables must keep: the values the system fixes
// (telling map values, the ISO-8859-1 case maps and space class, the order of
// 'a' and 'A') and the invariants every row's tables hold.
#pragma once

#include <string>
#include <vector>

#include "byte_tables.h"
#include "charset_rows.h"

// Checks the derived tables of every row (tables[i] belongs to rows[i]) and
// appends one message per broken fact to `faults`.
void check_tables(const std::vector<CharsetRow>& rows, const std::vector<ByteTables>& tables,
                  std::vector<std::string>& faults);
