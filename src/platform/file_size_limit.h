// The process's limit on the size of the files it writes (RLIMIT_FSIZE).
#pragma once

#include <cstdint>

// The soft file-size limit in bytes: no write may reach past this offset.
// INT64_MAX when there is none or it cannot be read.
int64_t process_file_size_limit();
