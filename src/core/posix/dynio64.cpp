// The dynio64 wrappers and the run-time binding of the large-file entry points.
// The binding state is written only by dynio64_init/dynio64_fini, without a
// lock: the binding must be requested before several threads use the file layer.
#include "core/posix/dynio64.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/posix/posixsyscalls.h"
#include "core/utdll.h"

// constinit gives the table its default entries before any dynamic initialization, and every load,
// lookup and unload below goes through it, so a test can swap single entries.
constinit Dynio64LoaderCalls dynio64_loader_calls = {
    .load_library = UTLoadLibrary,
    .get_proc_address = UTGetProcAddress,
    .unload_library = UTUnloadLibrary,
};

namespace {

constexpr const char* LARGE_FILE_LIBRARY = "libposix4.so";

// The handle value that asks for the objects loaded after this one.
constexpr intptr_t NEXT_LOADED_OBJECTS = -1;

// _64bitio_tested makes dynio64_init return at once until dynio64_fini clears it;
// _64bitio_supported is 1 only after all twelve names were bound, and every wrapper reads it to
// pick the entry point.
unsigned _64bitio_tested = 0;
unsigned _64bitio_supported = 0;
// Kept as a number so it is set before any constructor can ask for the binding.
intptr_t _64bitio_lib = NEXT_LOADED_OBJECTS;

// Filled by look_up; a wrapper calls a slot only while _64bitio_supported is 1, so slots left from
// a failed or undone binding are not called.
decltype(&::creat64) _64bitio_creat64 = nullptr;
decltype(&::open64) _64bitio_open64 = nullptr;
decltype(&::lockf64) _64bitio_lockf64 = nullptr;
decltype(&::lseek64) _64bitio_lseek64 = nullptr;
decltype(&::truncate64) _64bitio_truncate64 = nullptr;
decltype(&::ftruncate64) _64bitio_ftruncate64 = nullptr;
decltype(&::pread64) _64bitio_pread64 = nullptr;
decltype(&::pwrite64) _64bitio_pwrite64 = nullptr;
int (*_64bitio_stat64)(const char*, struct stat64*) = nullptr;
int (*_64bitio_lstat64)(const char*, struct stat64*) = nullptr;
int (*_64bitio_fstat64)(int, struct stat64*) = nullptr;
decltype(&::fopen64) _64bitio_fopen64 = nullptr;

// While _64bitio_lib keeps the next-objects value, lookups search the objects loaded after this
// one; once dynio64_init has loaded the library, they search it instead.
void* library_handle() { return reinterpret_cast<void*>(_64bitio_lib); }

// Stores the address of name in the library into slot; NULL when it is missing.
template <typename Function>
bool look_up(const char* name, Function& slot) {
    // The slot is overwritten on every call, with NULL when the name is missing.
    slot = reinterpret_cast<Function>(dynio64_loader_calls.get_proc_address(library_handle(), name));
    return slot != nullptr;
}

// Looks up all twelve names; true only when every one was found.
bool bind_all_entry_points() {
    // &= rather than && so that every name is looked up even after a miss, and each slot is
    // rewritten by this binding.
    bool all_found = true;
    all_found &= look_up("creat64", _64bitio_creat64);
    all_found &= look_up("open64", _64bitio_open64);
    all_found &= look_up("lockf64", _64bitio_lockf64);
    all_found &= look_up("lseek64", _64bitio_lseek64);
    all_found &= look_up("truncate64", _64bitio_truncate64);
    all_found &= look_up("ftruncate64", _64bitio_ftruncate64);
    all_found &= look_up("pread64", _64bitio_pread64);
    all_found &= look_up("pwrite64", _64bitio_pwrite64);
    all_found &= look_up("stat64", _64bitio_stat64);
    all_found &= look_up("lstat64", _64bitio_lstat64);
    all_found &= look_up("fstat64", _64bitio_fstat64);
    all_found &= look_up("fopen64", _64bitio_fopen64);
    return all_found;
}

// Runs a stat-family call into a private record, retried while interrupted,
// and copies the record into *st on success.
template <typename SystemRecord, typename StatCall>
int status_into(a_posix_statbuf* st, StatCall stat_call) {
    // The record has the system's own layout; *st is written only after the call succeeded.
    SystemRecord record;
    if (retry_interrupted([&] { return stat_call(&record); }) == -1) {
        return -1;
    }
    fill_posix_statbuf(record, st);
    return 0;
}

}  // namespace

// Each wrapper checks _64bitio_supported on every call, so the choice follows the latest
// dynio64_init or dynio64_fini; the plain calls go through the posix_syscalls seam.
int dynio64_open(const char* path, int flags, int mode) {
    if (_64bitio_supported) {
        return _64bitio_open64(path, flags, mode);
    }
    return posix_syscalls.open(path, flags, static_cast<mode_t>(mode));
}

int dynio64_creat(const char* path, int mode) {
    if (_64bitio_supported) {
        return _64bitio_creat64(path, static_cast<mode_t>(mode));
    }
    return posix_syscalls.creat(path, static_cast<mode_t>(mode));
}

FILE* dynio64_fopen(const char* path, const char* mode) {
    if (_64bitio_supported) {
        return _64bitio_fopen64(path, mode);
    }
    return posix_syscalls.fopen(path, mode);
}

int64_t dynio64_lseek(int fd, int64_t offset, int whence) {
    if (_64bitio_supported) {
        return _64bitio_lseek64(fd, offset, whence);
    }
    return posix_syscalls.lseek(fd, offset, whence);
}

int dynio64_truncate(const char* path, int64_t length) {
    if (_64bitio_supported) {
        return _64bitio_truncate64(path, length);
    }
    return posix_syscalls.truncate(path, length);
}

int dynio64_ftruncate(int fd, int64_t length) {
    if (_64bitio_supported) {
        return _64bitio_ftruncate64(fd, length);
    }
    return posix_syscalls.ftruncate(fd, length);
}

int dynio64_lockf(int fd, int function, int64_t size) {
    if (_64bitio_supported) {
        return _64bitio_lockf64(fd, function, size);
    }
    return posix_syscalls.lockf(fd, function, size);
}

int dynio64_pread(int fd, void* buf, unsigned n, int64_t offset) {
    if (_64bitio_supported) {
        return static_cast<int>(_64bitio_pread64(fd, buf, n, offset));
    }
    return static_cast<int>(posix_syscalls.pread(fd, buf, n, offset));
}

int dynio64_pwrite(int fd, const void* buf, unsigned n, int64_t offset) {
    if (_64bitio_supported) {
        return static_cast<int>(_64bitio_pwrite64(fd, buf, n, offset));
    }
    return static_cast<int>(posix_syscalls.pwrite(fd, buf, n, offset));
}

int dynio64_stat(const char* path, a_posix_statbuf* st) {
    if (_64bitio_supported) {
        // The large-file calls fill struct stat64, the plain ones struct stat; status_into
        // converts either into a_posix_statbuf.
        return status_into<struct stat64>(st, [&](struct stat64* record) { return _64bitio_stat64(path, record); });
    }
    return status_into<struct stat>(st, [&](struct stat* record) { return posix_syscalls.stat(path, record); });
}

int dynio64_lstat(const char* path, a_posix_statbuf* st) {
    if (_64bitio_supported) {
        return status_into<struct stat64>(st, [&](struct stat64* record) { return _64bitio_lstat64(path, record); });
    }
    return status_into<struct stat>(st, [&](struct stat* record) { return posix_syscalls.lstat(path, record); });
}

int dynio64_fstat(int fd, a_posix_statbuf* st) {
    if (_64bitio_supported) {
        return status_into<struct stat64>(st, [&](struct stat64* record) { return _64bitio_fstat64(fd, record); });
    }
    return status_into<struct stat>(st, [&](struct stat* record) { return posix_syscalls.fstat(fd, record); });
}

void dynio64_init() {
    // Once an attempt was made, successful or not, later calls return here until dynio64_fini.
    if (_64bitio_tested) {
        return;
    }
    // open64 is tried first among the objects loaded after this one; only when it is missing there
    // is the library loaded, and its handle stored so every later lookup searches it.
    bool found_open64 = look_up("open64", _64bitio_open64);
    if (!found_open64) {
        void* library = dynio64_loader_calls.load_library(LARGE_FILE_LIBRARY);
        _64bitio_lib = reinterpret_cast<intptr_t>(library);
        found_open64 = library != nullptr && look_up("open64", _64bitio_open64);
    }
    // open64 is looked up once more inside bind_all_entry_points; the binding counts only when all
    // twelve names resolve through the same handle.
    if (found_open64 && bind_all_entry_points()) {
        _64bitio_supported = 1;
        _64bitio_tested = 1;
        return;
    }
    // When binding failed, a handle other than the next-objects value is given back to the loader
    // and the next-objects value restored, so the wrappers keep the plain calls.
    if (_64bitio_lib != NEXT_LOADED_OBJECTS) {
        dynio64_loader_calls.unload_library(library_handle());
        _64bitio_lib = NEXT_LOADED_OBJECTS;
    }
    // Marked as tried even on failure, so the library is not searched for again on each call.
    _64bitio_tested = 1;
}

void dynio64_fini() {
    // Clearing both flags sends every wrapper back to the plain calls and lets the next
    // dynio64_init bind again.
    _64bitio_tested = 0;
    _64bitio_supported = 0;
    if (_64bitio_lib != NEXT_LOADED_OBJECTS) {
        dynio64_loader_calls.unload_library(library_handle());
        _64bitio_lib = NEXT_LOADED_OBJECTS;
    }
}

// Calling dynio64_init first makes the answer reflect an attempted binding, not merely the startup
// value 0.
unsigned dynio64_64bit_io_available() {
    dynio64_init();
    return _64bitio_supported;
}

void _posix_io_init() { dynio64_init(); }

void _posix_io_fini() { dynio64_fini(); }

unsigned _posix_64bit_io_available() { return dynio64_64bit_io_available(); }
