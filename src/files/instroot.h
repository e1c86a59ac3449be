// The product's installation root, named by the environment variable KORVA17.
#pragma once

#include "core/buffer_sizes.h"

// Writes the installation root into out (INSTALLATION_ROOT_SIZE bytes), without
// trailing '/' characters, and returns its length. An unset or empty KORVA17,
// or one made only of '/', gives "" and 0 with errno untouched; a value of
// INSTALLATION_ROOT_SIZE bytes or more gives "" and 0 with errno ENAMETOOLONG.
unsigned GetInstallationRoot(char* out);
