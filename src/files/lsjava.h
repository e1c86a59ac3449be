// Locating the Java program: under a Java home named by JAVA_HOME or JAVAHOME,
// or the runtime kept in the installation, or "java" by the program search.
// Like every locator these empty their output first, return the length of the
// path stored (0 on failure) and write no message.
#pragma once

// The environment variables that may name a Java home, in the order they are
// consulted; a NULL entry ends the list.
extern const char* const JRE_Envs[];

// Extends home (a buffer of home_size bytes) by "/bin/java" and looks for that
// program as LS_QualifyKorvaFile(0x1, ...) does. Returns the length stored in
// (out, size); 0 when home is NULL or empty, nothing is found, or the program's
// path does not fit home_size (home unchanged, errno ENAMETOOLONG).
unsigned test_java_home(char* home, unsigned home_size, char* out, unsigned size);

// The Java program. With a name: that program by the program search (kind is
// not used). Without one and kind other than 0x80: the first of JRE_Envs that
// is set (even to "") decides alone, through test_java_home. With kind 0x80 or
// neither set: "jre180/bin/java", else "java", by the program search. Returns
// the length stored in (out, size), or 0 (errno ENAMETOOLONG for a Java home
// longer than 1024 bytes).
unsigned LS_QualifyJavaPath(int kind, const char* name, char* out, unsigned size);
