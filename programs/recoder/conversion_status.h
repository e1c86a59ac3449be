// What recoder reports for the status a conversion ended with.
#pragma once

#include <cstdint>

// The message for a conversion that stopped (statuses 2 to 6), or NULL for
// any other status, which prints nothing.
const char* conversion_status_message(int32_t status);

// The exit status a conversion's status leads to: 1 for a conversion that
// stopped (statuses 2 to 6), 0 for every other status.
int conversion_exit_status(int32_t status);
