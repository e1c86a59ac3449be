// Makes ICU collations available to every collation holder of the program.
// A program that wants them calls install_icu_collations() once, at the start
// of main, before any holder is asked for an ICU row; without the call the
// holders refuse ICU rows (as when the ICU build is missing) and the program
// does not need this layer at all.
#pragma once

// Installs the ICU collation's builder in the collation holder. Calling it
// again changes nothing.
void install_icu_collations();
