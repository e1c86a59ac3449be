/*
 * Sets SIGXFSZ to be ignored, with an empty mask and no flags.
 */
#include "platform/file_size_signal.h"

#include <csignal>

void ignore_file_size_signal() {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}
