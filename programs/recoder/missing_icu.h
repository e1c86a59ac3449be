// What recoder says when a pair needs the ICU build and none was loaded.
#pragma once

#include <cstdio>

class UTICU;
struct CharsetInfo;

// True when both rows name an ICU converter, so the pair would go through the
// ICU build, but icu (the locale's binding, may be NULL) holds no loaded build.
bool pair_needs_missing_icu(const UTICU* icu, const CharsetInfo* source, const CharsetInfo* target);

// Writes to stream, as one line, that converting from source_label to
// target_label needs the ICU build, and then either the file of that name
// that could not be loaded, with the loader's reason when it has one (the
// file the search accepted, else the first one it passed over as no library
// of this process's class, which is handed to the loader for its reason), or
// the places the search tried: the program's folder, the installation root
// (KORVA17) with its library folders, and LD_LIBRARY_PATH when it is set.
// Names and the loader's reason are shown with their control bytes escaped
// (core/escaped_text.h).
void report_missing_icu(std::FILE* stream, const char* source_label, const char* target_label);
