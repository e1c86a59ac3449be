// Locating Java classes and archives: by the product search, along CLASSPATH,
// or along a class path the caller gives. Like every locator these empty their
// output first, return the length of the path stored (0 on failure) and write
// no message; a path that does not fit is a failure (out "", ENAMETOOLONG).
#pragma once

// Finds name as a file of kind by LS_QualifyKorvaFile with defaultQualifyCB,
// else along the ':'-separated folders of CLASSPATH (empty entries passed over,
// double quotes dropped). Returns the length stored in (out, size), or 0 (also
// for a NULL or empty name).
unsigned LS_QualifyJarFile(int kind, const char* name, char* out, unsigned size);

// Finds the Java class or archive name (".class", ".cls", ".jar" or ".zip", any
// case) along class_path, entries separated by ':': an entry whose last path
// component is name is taken itself, any other entry as a folder holding name;
// what is found must exist and be no folder. An entry of 1025 bytes or more,
// or one too long to hold name, ends the walk. When the walk finds nothing,
// name itself (relative to the working folder) is tried. A NULL class_path
// hands over to LS_QualifyKorvaFile(0x4, ...). Returns the length stored in
// (out, size), or 0.
unsigned LS_QualifyFileWithClassPath(const char* name, const char* class_path, char* out, unsigned size);
