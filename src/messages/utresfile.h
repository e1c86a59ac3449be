// UTResFile: a message resource file, asked for its texts by numeric id. The
// base class finds a language's file by the product's search rules and keeps
// the file's character set and language; an implementation reads the texts.
#pragma once

#include "core/buffer_sizes.h"
#include "locale/charset_info.h"
#include "locale/language_info.h"

// Id of the file's version text (decimal digits).
inline constexpr unsigned long RESOURCE_VERSION_ID = 5000;

class UTResFile {
public:
    unsigned open_flag;            // 1 while a file is open
    const CharsetInfo* charset;    // character set of the texts; NULL when unknown or closed
    const LanguageInfo* language;  // language of the last successful Open by language

    // A closed file with no character set and no language.
    UTResFile();
    virtual ~UTResFile() = default;
    UTResFile(const UTResFile&) = delete;
    UTResFile& operator=(const UTResFile&) = delete;

    // Opens the resource file at path, closing any file held first.
    // Returns 1, or 0 (the object is then closed).
    virtual unsigned Open(const char* path) = 0;

    // Opens the file of the language with this label (label, alternate label
    // or ISO code) and variant (non-zero adds "_vx" to the name). Returns 1,
    // or 0 when no language has the label or its file is not found or not opened.
    virtual unsigned Open(const char* label, unsigned variant);

    // Finds the file of language's ISO code and variant and opens it; on
    // success records language. Returns 1, or 0 for a NULL language or when the
    // file is not found or not opened (language is then left as it was).
    virtual unsigned Open(const LanguageInfo* language, unsigned variant);

    // Releases the file; charset becomes NULL, language stays.
    virtual void Close() = 0;

    // The library handle the texts live in; NULL when they are in a file.
    virtual void* GetDLLHandle() const = 0;

    // Non-zero when the file holds UTF-16 texts (GetStringUTF16).
    virtual unsigned UTF16Supported() = 0;

    // Copies the text of id into (buffer, size), cut to size - 1 bytes and
    // NUL-terminated. Returns its length; 0 with buffer untouched when there is
    // no such text, size is 0 or the file is closed (an empty text writes "").
    virtual unsigned GetString(unsigned long id, char* buffer, unsigned size) = 0;

    // The UTF-16 text of id into (buffer, size), size in bytes. Returns its
    // length in code units, or 0.
    virtual unsigned GetStringUTF16(unsigned long id, unsigned short* buffer, unsigned size) = 0;

    // Writes the file name of code and variant into (buffer, size), cut to
    // size - 1 bytes, NUL-terminated when size is not 0. Returns 1, or 0 when
    // the name was cut.
    virtual unsigned get_resource_file_base_name(char* buffer, unsigned size, const char* code, unsigned variant) = 0;

    // The file's version: its text of id 5000 read as a decimal number; 0 when
    // the file has no such text.
    unsigned long GetVersion();

    // Looks for the file of code and variant by the search rules into
    // (path, size). Returns 1 when found, else 0 (a name or path that does not
    // fit counts as not found). Opens nothing.
    unsigned find_resource_file(char* path, unsigned size, const char* code, unsigned variant);
};
