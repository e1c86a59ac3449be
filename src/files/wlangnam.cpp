#include "files/wlangnam.h"

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "core/checkthread.h"
#include "core/utdll.h"
#include "files/instroot.h"
#include "files/lssearch.h"
#include "files/lsuserdir.h"
#include "platform/execname.h"

namespace {

// Kinds whose search ends with the PATH walk whatever else they have.
constexpr int PATH_SEARCH_KINDS =
    LS_KIND_PROGRAM | LS_KIND_SHARED_LIBRARY | LS_KIND_JAVA | LS_KIND_RESOURCE | LS_KIND_JAVA_RUNTIME;

// The user data folder + "/" + name as a candidate (the folder is not created).
unsigned search_user_data_dir(UTCollation& collation, int kind, const char* name, char* found,
                              a_qualify_callback accept) {
    char dir[PATH_BUFFER_SIZE];
    if (!LS_GetKorvaUserAppDataPath(dir, sizeof dir, 0)) return 0;
    return LS_SearchDir(collation, kind, name, dir, found, PATH_BUFFER_SIZE, accept);
}

// The places after the installation, by kind. Returns the length left in found, or 0.
unsigned search_by_kind(UTCollation& collation, int kind, const char* name, char* found, a_qualify_callback accept) {
    if (kind == LS_KIND_INSTALLED_BINARY || kind == LS_KIND_INSTALLED_ONLY) return 0;
    if (kind == LS_KIND_SHARED_LIBRARY) {
        return LS_SearchPath(kind, name, "LD_LIBRARY_PATH", found, PATH_BUFFER_SIZE, accept);
    }
    if ((kind & PATH_SEARCH_KINDS) == 0) {
        // Only these kinds look in the working folder; the result then stays relative.
        if ((kind & LS_KIND_USER_FILE) == 0 && LS_TestCandidate(kind, name, accept)) {
            return LS_StorePath(name, found, PATH_BUFFER_SIZE);
        }
        if (unsigned length = search_user_data_dir(collation, kind, name, found, accept); length != 0) return length;
        if (kind == LS_KIND_USER_FILE) return 0;
    }
    return LS_SearchPath(kind, name, "PATH", found, PATH_BUFFER_SIZE, accept);
}

// Every place in order for a relative name. Returns the length left in found
// (PATH_BUFFER_SIZE bytes), or 0.
unsigned search_product_file(UTCollation& collation, int kind, const char* name, char* found,
                             a_qualify_callback accept) {
    char dir[PATH_BUFFER_SIZE];
    if (GetPathFromExecName(collation, dir, sizeof dir) != 0) {
        if (unsigned length = LS_SearchDir(collation, kind, name, dir, found, PATH_BUFFER_SIZE, accept)) {
            return length;
        }
    }
    char root[INSTALLATION_ROOT_SIZE];
    if (GetInstallationRoot(root) != 0) {
        if (unsigned length = LS_SearchSubDirs(collation, kind, name, root, found, PATH_BUFFER_SIZE, accept)) {
            return length;
        }
    }
    return search_by_kind(collation, kind, name, found, accept);
}

}  // namespace

unsigned LS_QualifyKorvaFile(int kind, const char* name, char* out, unsigned size, a_qualify_callback accept) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    if (name == nullptr || *name == '\0') return 0;

    if (IsAbsolutePath(name)) {
        // An absolute name is looked for nowhere else.
        return LS_TestCandidate(kind, name, accept) ? LS_StorePath(name, out, size) : 0;
    }
    CaseIgnoringOSCollation collation;
    char found[PATH_BUFFER_SIZE];
    if (search_product_file(collation, kind, name, found, accept) == 0) return 0;
    return LS_StorePath(found, out, size);
}

unsigned defaultQualifyCB(int kind, const char* path) {
    if (kind != LS_KIND_SHARED_LIBRARY) return 1;
    UTFileBitnessInfo bitness;
    bitness.getBitnessInfo(path);
    return bitness.is_process_class() ? 1 : 0;
}

a_qualify_callback GetDefaultQualifyCB() { return defaultQualifyCB; }

void* UTLoadQualifiedLibrary(const char* name) {
    char path[PATH_BUFFER_SIZE];
    if (LS_QualifyKorvaFile(LS_KIND_SHARED_LIBRARY, name, path, sizeof path, defaultQualifyCB) == 0) return nullptr;
    return UTLoadLibrary(path);
}

unsigned LS_GetExecFileName(char* out, unsigned size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = '\0';
    const char* path = getexecname();
    if (path == nullptr) return 0;
    return LS_StorePath(path, out, size);
}

unsigned LS_GetLocationSpec(char* out, unsigned size) {
    if (out != nullptr && size != 0) out[0] = '\0';
    return 0;
}

unsigned LS_GetLocationCESpec(char* out, unsigned size) {
    if (out != nullptr && size != 0) out[0] = '\0';
    return 0;
}

bool IsAbsolutePath(const char* path) { return path != nullptr && path[0] == '/'; }
