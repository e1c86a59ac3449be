// The signal a write past the file-size limit (RLIMIT_FSIZE) raises.
#pragma once

// Ignores SIGXFSZ for the rest of the process (and the programs it starts),
// so that a write past the file-size limit fails with EFBIG, which the
// caller reports like any failed write, instead of ending the process
// without a word. Setting a signal to be ignored cannot fail.
void ignore_file_size_signal();
