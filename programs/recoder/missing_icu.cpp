#include "missing_icu.h"

#include <cstring>
#include <string>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/escaped_text.h"
#include "core/utdll.h"
#include "core/utenv.h"
#include "files/instroot.h"
#include "files/lssearch.h"
#include "locale/charset_info.h"
#include "runtime_locale/uticu.h"

namespace {

// Writes a list of places as " in 'a', 'b' or along X", each place's
// separator chosen by its position among all `total` places.
class PlaceList {
public:
    PlaceList(std::FILE* stream, unsigned total) : stream_(stream), total_(total) {}

    // The folder root, or root + "/" + below without below's final '/'.
    void folder(const char* root, const char* below = nullptr) {
        const char* before = separator();
        std::string folder = root;
        if (below != nullptr) {
            const size_t length = std::strlen(below);
            folder += '/';
            folder.append(below, length > 0 && below[length - 1] == '/' ? length - 1 : length);
        }
        std::fprintf(stream_, "%s%s'%s'", before, written_ == 1 ? "in " : "", escaped_text(folder.c_str()).c_str());
    }

    // A place told in words ("along LD_LIBRARY_PATH").
    void words(const char* text) { std::fprintf(stream_, "%s%s", separator(), text); }

private:
    const char* separator() {
        ++written_;
        return written_ == 1 ? " " : written_ == total_ ? " or " : ", ";
    }

    std::FILE* stream_;
    unsigned total_;
    unsigned written_ = 0;
};

// True when LD_LIBRARY_PATH is set and not empty, so the search walked it.
bool library_path_is_set() {
    char first[2];
    const char* value = ut_getenv("LD_LIBRARY_PATH", first, sizeof first);
    return value != nullptr && value[0] != '\0';
}

// Writes " in '<folder>', ... or along LD_LIBRARY_PATH": the places the
// shared-library search tried, in its order.
void print_searched_places(std::FILE* stream) {
    CaseIgnoringOSCollation collation;
    char program_folder[PATH_BUFFER_SIZE];
    const unsigned program_length = GetPathFromExecName(collation, program_folder, sizeof program_folder);
    if (program_length > 1) program_folder[program_length - 1] = '\0';
    char root[INSTALLATION_ROOT_SIZE];
    const bool has_root = GetInstallationRoot(root) != 0;
    const bool along_library_path = library_path_is_set();

    unsigned total = (program_length != 0 ? 1 : 0) + (along_library_path ? 1 : 0);
    if (has_root) {
        ++total;
        for (const a_search_location* row = search_locations; row->subdirectory != nullptr; ++row) {
            if ((row->kinds & LS_KIND_SHARED_LIBRARY) != 0) ++total;
        }
    }
    PlaceList places(stream, total);
    if (program_length != 0) places.folder(program_folder);
    if (has_root) {
        places.folder(root);
        for (const a_search_location* row = search_locations; row->subdirectory != nullptr; ++row) {
            if ((row->kinds & LS_KIND_SHARED_LIBRARY) != 0) places.folder(root, row->subdirectory);
        }
    }
    if (along_library_path) places.words("along LD_LIBRARY_PATH");
}

}  // namespace

bool pair_needs_missing_icu(const UTICU* icu, const CharsetInfo* source, const CharsetInfo* target) {
    const bool loaded = icu != nullptr && icu->library != nullptr;
    return !loaded && source->icu_label->label != nullptr && target->icu_label->label != nullptr;
}

void report_missing_icu(std::FILE* stream, const char* source_label, const char* target_label) {
    const char* name = UTICU::library_name();
    std::fprintf(stream, "Conversion from '%s' to '%s' needs the ICU library '%s', ",
                 escaped_text(source_label).c_str(), escaped_text(target_label).c_str(), name);
    char found[PATH_BUFFER_SIZE];
    char reason[PATH_BUFFER_SIZE] = "";
    if (LS_QualifyKorvaFile(LS_KIND_SHARED_LIBRARY, name, found, sizeof found, defaultQualifyCB) != 0) {
        // The search accepted this file and the binding's load of it failed.
        UTGetLoadError(reason, sizeof reason);
    } else if (LS_QualifyKorvaFile(LS_KIND_SHARED_LIBRARY, name, found, sizeof found, nullptr) != 0) {
        // The search passed over this file, which is no library of this
        // process's class: the loader refuses it before running any of it,
        // and that refusal is the reason.
        void* handle = UTLoadLibrary(found);
        if (handle == nullptr) UTGetLoadError(reason, sizeof reason);
        UTUnloadLibrary(handle);
    } else {
        std::fputs("which was not found", stream);
        print_searched_places(stream);
        std::fputc('\n', stream);
        return;
    }
    if (reason[0] != '\0') {
        std::fprintf(stream, "which could not be loaded from '%s': %s\n", escaped_text(found).c_str(),
                     escaped_text(reason).c_str());
    } else {
        std::fprintf(stream, "which could not be loaded from '%s'\n", escaped_text(found).c_str());
    }
}
