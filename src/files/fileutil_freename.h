// Whether a name is free for a new version of a file.
#pragma once

enum class NameState { FREE, TAKEN, UNKNOWN };

// Whether anything stands at path, looked at with lstat: a dangling symbolic
// link or a file the caller may not read takes its name too. FREE only when
// there is no such entry; UNKNOWN (errno set) when lstat fails otherwise.
NameState name_state(const char* path);
