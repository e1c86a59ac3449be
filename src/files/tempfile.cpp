// The temp directory and fresh temp file names.
#include "files/tempfile.h"

#include <cerrno>
#include <cstring>

#include "core/cryptorand.h"
#include "core/utenv.h"
#include "core/utstr.h"
#include "core/uuid2str.h"
#include "files/fileutil.h"

namespace {

// The temp variables in order of precedence.
constexpr const char* TEMP_VARIABLES[] = {"KVTMP", "TMP", "TMPDIR", "TEMP"};

constexpr char DEFAULT_TEMP_DIR[] = "/tmp";

// A temp file name ends in 32 hex digits made from 16 random bytes.
constexpr unsigned RANDOM_NAME_BYTES = 16;
constexpr unsigned RANDOM_NAME_DIGITS = 2 * RANDOM_NAME_BYTES;

// Names tried before giving up; 32 random digits all but never collide, so
// running out means the existence check answers yes to everything.
constexpr unsigned TEMP_NAME_ATTEMPTS = 64;

enum class a_temp_dir_source { UNSET, EMPTY, VALUE, TOO_LONG };

// Reads the first temp variable that is set into value (TEMP_ENV_VALUE_SIZE
// bytes) and tells what it held.
a_temp_dir_source read_temp_variable(char* value) {
    for (const char* name : TEMP_VARIABLES) {
        const char* text = ut_getenv2(name);
        if (text == nullptr) {
            continue;
        }
        if (std::strlen(text) >= TEMP_ENV_VALUE_SIZE) {
            return a_temp_dir_source::TOO_LONG;
        }
        ut_getenv(name, value, TEMP_ENV_VALUE_SIZE);
        return value[0] == '\0' ? a_temp_dir_source::EMPTY : a_temp_dir_source::VALUE;
    }
    return a_temp_dir_source::UNSET;
}

// Copies directory into (out, size). Returns its length, or 0 with out "" and
// errno ENAMETOOLONG when it does not fit. size is not 0.
unsigned store_directory(char* out, unsigned size, const char* directory) {
    if (ut_strcpy(out, size, directory) == 0) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return static_cast<unsigned>(std::strlen(out));
}

unsigned get_temp_dir(char* out, unsigned size, bool use_default) {
    if (size == 0) {
        return 0;
    }
    char value[TEMP_ENV_VALUE_SIZE];
    switch (read_temp_variable(value)) {
        case a_temp_dir_source::VALUE:
            return store_directory(out, size, value);
        case a_temp_dir_source::TOO_LONG:
            out[0] = '\0';
            errno = ENAMETOOLONG;
            return 0;
        case a_temp_dir_source::UNSET:
        case a_temp_dir_source::EMPTY:
            break;
    }
    if (!use_default) {
        out[0] = '\0';
        return 0;
    }
    return store_directory(out, size, DEFAULT_TEMP_DIR);
}

// Appends text to the text of length length in (out, size). Returns the new
// length, or 0 with out "" and errno ENAMETOOLONG when it does not fit.
unsigned append_whole(char* out, unsigned size, unsigned length, const char* text) {
    size_t added = std::strlen(text);
    if (length + added >= size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return AddCharsToBuffer(out, size, length, text);
}

// Writes random digits at out + length until out names no readable file.
// Returns 0, or the failure's errno: EIO when the random source delivered
// fewer bytes than asked, EEXIST when every name tried exists. The stream is
// gone before the caller sets errno, so its closing cannot overwrite it.
int write_absent_name(char* out, unsigned length) {
    CryptoRandIStream random;
    for (unsigned attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        unsigned char bytes[RANDOM_NAME_BYTES];
        if (random.do_get(bytes, RANDOM_NAME_BYTES) != RANDOM_NAME_BYTES) {
            return EIO;
        }
        UUIDToStringCompact(bytes, out + length);
        if (FileExists(out) == 0) {
            return 0;
        }
    }
    return EEXIST;
}

}  // namespace

unsigned UTGetTempDirOrDefault(char* out, unsigned size) { return get_temp_dir(out, size, true); }

unsigned UTGetTempDir(char* out, unsigned size) { return get_temp_dir(out, size, false); }

void GetTempFilename(char* out, unsigned size, const char* prefix) {
    if (size == 0) {
        return;
    }
    unsigned length = UTGetTempDirOrDefault(out, size);
    if (length == 0) {
        return;
    }
    if (out[length - 1] != '/') {
        length = append_whole(out, size, length, "/");
    }
    if (length != 0 && prefix != nullptr && prefix[0] != '\0') {
        length = append_whole(out, size, length, prefix);
    }
    if (length == 0) {
        return;
    }
    if (length + RANDOM_NAME_DIGITS >= size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return;
    }
    int failure = write_absent_name(out, length);
    if (failure != 0) {
        out[0] = '\0';
        errno = failure;
    }
}
