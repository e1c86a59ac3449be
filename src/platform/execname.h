// The path of the running executable, as the system gives it (possibly relative).
#pragma once

// Returns the running program's path: the name it was executed under
// (AT_EXECFN), else the target of /proc/self/exe. NULL when neither is known.
// A path set with set_execname_for_testing takes precedence.
const char* getexecname();

// Makes getexecname answer `path` (NULL restores the system's answer). Tests use
// it to place the "running program" inside a fixture tree.
void set_execname_for_testing(const char* path);
