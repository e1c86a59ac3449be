// Splitting a path into directory, file name and extension, and joining them.
#include "files/split.h"

#include <cerrno>

#include "core/utstr.h"
#include "files/lschrfns.h"

namespace {

// Byte length of the character at p by the character table, never stepping past a NUL.
unsigned table_char_length(const char* p) {
    // The table's length for the lead byte is cut short at the first NUL it would cover, so a
    // two-byte lead byte followed by the terminator gives 1 and the caller's walk stops on the
    // NUL.
    unsigned length = LSCharFunctions.char_length(static_cast<unsigned char>(*p));
    for (unsigned i = 1; i < length; ++i) {
        if (p[i] == '\0') {
            return i;
        }
    }
    return length;
}

// Each output is optional: a NULL pointer or length slot is simply not written.
void set_piece(const char** piece, unsigned* length, const char* value, unsigned value_length) {
    if (piece) {
        *piece = value;
    }
    if (length) {
        *length = value_length;
    }
}

// Guards both a NULL buffer and a size of 0, where not even the terminator fits.
void empty_buffer(char* buffer, unsigned size) {
    if (buffer && size != 0) {
        buffer[0] = '\0';
    }
}

}  // namespace

void ut_splitpath2(const char* path, const char** drive, unsigned* drive_len, const char** dir, unsigned* dir_len,
                   const char** fname, unsigned* fname_len, const char** ext, unsigned* ext_len) {
    // All pieces start as NULL and 0, so a piece the scan does not find stays that way; drive is
    // never set after this.
    set_piece(drive, drive_len, nullptr, 0);
    set_piece(dir, dir_len, nullptr, 0);
    set_piece(fname, fname_len, nullptr, 0);
    set_piece(ext, ext_len, nullptr, 0);
    if (!path) {
        return;
    }
    const char* last_slash = nullptr;
    const char* last_dot = nullptr;
    const char* end = path;
    // One pass over whole characters, so a trail byte equal to '/' or '.' is never taken for one.
    // A '/' clears last_dot, so a dot inside a folder name is no extension: "a.b/c" gives dir
    // "a.b/", fname "c" and no ext.
    for (unsigned length; *end; end += length) {
        length = table_char_length(end);
        if (length == 1 && *end == '/') {
            last_slash = end;
            last_dot = nullptr;
        } else if (length == 1 && *end == '.') {
            last_dot = end;
        }
    }
    const char* name = last_slash ? last_slash + 1 : path;
    // "x/y.tar.gz" gives dir "x/" (2), fname "y.tar" (5) and ext ".gz" (3). For ".profile"
    // name_end equals name, so fname stays NULL and ext is ".profile".
    const char* name_end = last_dot ? last_dot : end;
    if (last_slash) {
        set_piece(dir, dir_len, path, static_cast<unsigned>(name - path));
    }
    if (name_end > name) {
        set_piece(fname, fname_len, name, static_cast<unsigned>(name_end - name));
    }
    if (last_dot) {
        set_piece(ext, ext_len, last_dot, static_cast<unsigned>(end - last_dot));
    }
}

unsigned copy_piece(char* dest, unsigned size, const char* src, unsigned n) {
    if (!src) {
        empty_buffer(dest, size);
        return 1;
    }
    char* end;
    unsigned room;
    return ut_strncpy(dest, size, src, n, &end, &room);
}

unsigned ut_splitpath(const char* path, char* drive, unsigned drive_size, char* dir, unsigned dir_size, char* fname,
                      unsigned fname_size, char* ext, unsigned ext_size) {
    const char* pieces[4];
    unsigned lengths[4];
    ut_splitpath2(path, &pieces[0], &lengths[0], &pieces[1], &lengths[1], &pieces[2], &lengths[2], &pieces[3],
                  &lengths[3]);
    char* buffers[4] = {drive, dir, fname, ext};
    unsigned sizes[4] = {drive_size, dir_size, fname_size, ext_size};
    // Buffers are filled in drive, dir, fname, ext order. The first piece that does not fit
    // empties every given buffer, including those already filled, so no partial split is left.
    for (unsigned i = 0; i < 4; ++i) {
        if (buffers[i] && !copy_piece(buffers[i], sizes[i], pieces[i], lengths[i])) {
            for (unsigned j = 0; j < 4; ++j) {
                empty_buffer(buffers[j], sizes[j]);
            }
            errno = ENAMETOOLONG;
            return 0;
        }
    }
    return 1;
}

unsigned ut_makepath(char* out, unsigned size, const char* drive, const char* dir, const char* fname, const char* ext,
                     const char* sep) {
    (void)drive;
    // end and room move forward with each ut_strcpy, so every later piece is appended after the
    // one before it.
    char* end = out;
    unsigned room = size;
    bool fits = out != nullptr && size != 0;
    if (fits) {
        out[0] = '\0';
    }
    bool custom_separator = sep != nullptr && *sep != '\0';
    if (fits && dir && *dir) {
        fits = ut_strcpy(end, room, dir, &end, &room);
        // end[-1] is dir's last byte. A separator is added only when that byte is not '/'.
        // Otherwise, with sep given, the '/' is overwritten in place, so dir "a/" with sep "\\"
        // gives "a\\".
        if (fits && end[-1] != '/') {
            const char separator[2] = {custom_separator ? *sep : '/', '\0'};
            fits = ut_strcpy(end, room, separator, &end, &room);
        } else if (fits && custom_separator) {
            end[-1] = *sep;
        }
    }
    if (fits && fname && *fname) {
        fits = ut_strcpy(end, room, fname, &end, &room);
    }
    if (fits && ext && *ext) {
        // Both "txt" and ".txt" end up as ".txt".
        if (ext[0] != '.') {
            fits = ut_strcpy(end, room, ".", &end, &room);
        }
        fits = fits && ut_strcpy(end, room, ext, &end, &room);
    }
    // The first step that fails leaves fits false, and every later step is skipped.
    if (!fits) {
        empty_buffer(out, size);
        errno = ENAMETOOLONG;
        return 0;
    }
    return 1;
}
