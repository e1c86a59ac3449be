// UTKVResFile: a message resource file (".res", magic "RESO") mapped read-only,
// or read from an image the caller holds in memory. Layout, little-endian,
// offsets from the file's first byte:
//   0   "RESO"
//   4   u32 0x12345678 (byte order)
//   8   u32 0 (reserved)
//   12  u8 x 4 index widths w0..w3: id bits per level, summing to 16; the
//       levels are the widths before the first 0
//   16  u32 offset of the root table, below the file length
// A table of level i has 2^wi u32 entries indexed by the next wi bits of the
// 16-bit id from its top; 0 means absent, else the offset of the next table or,
// after the last level, of the text record: u16 length and that many bytes.
// The file is outside input: every entry and record is checked against the
// bytes actually present.
#pragma once

#include <cstdint>

#include "messages/utresfile.h"

// Length of the header.
inline constexpr unsigned RES_HEADER_SIZE = 20;

// Id of the charset record: 8 characters not examined, the label of the texts'
// character set, then ";language=" and text that is not read.
inline constexpr unsigned long RESOURCE_CHARSET_ID = 8643;

// A resource file already in memory: a view of the caller's bytes, which it
// neither copies nor owns.
struct KVResFileImage {
    const unsigned char* bytes;  // the file's first byte

    // 1 when size bytes at bytes pass the header check (at least 20 bytes,
    // magic, byte order, reserved 0, widths summing to 16, root offset below
    // size), else 0; 0 for NULL bytes.
    unsigned IsValid(unsigned size) const;
};

class UTKVResFile : public UTResFile {
public:
    int descriptor;                 // -1 when none
    const unsigned char* map_base;  // the mapped file or the caller's image; NULL when closed
    unsigned map_length;            // bytes at map_base
    unsigned level_count;           // 0 to 4
    uint8_t widths[4];              // id bits of each level
    uint8_t shifts[4];              // where each level's bits start in the id
    uint16_t masks[4];              // 2^width - 1 of each level
    const unsigned char* root;      // map_base + root offset

    // The closed state.
    UTKVResFile();

    // Closes the file.
    ~UTKVResFile() override;

    using UTResFile::Open;

    // Maps the file at path read-only and checks its header. Whatever the object
    // still holds (mapping, descriptor) is released first. Returns 1, or 0 when
    // the file cannot be opened, measured or mapped, or fails the header check
    // (the object is then closed; errno is the system's). A file that opens but
    // cannot be measured leaves its descriptor held until the next Open or Close.
    unsigned Open(const char* path) override;

    // Opens over size bytes of memory the caller owns and keeps alive while the
    // object is open; it is never unmapped or freed here. Releases what the
    // object held first. Returns 1, or 0 for a NULL image or a failed header check.
    unsigned Open(const KVResFileImage* image, unsigned size);

    // Unmaps a mapped file, closes a held descriptor and makes the object
    // closed (charset NULL); language keeps its value.
    void Close() override;

    // NULL: the texts are in a file.
    void* GetDLLHandle() const override;

    // 0: the format holds no UTF-16 texts.
    unsigned UTF16Supported() override;

    // Copies the text of id (taken modulo 65536) into (buffer, size), cut to
    // size - 1 bytes and NUL-terminated. Returns the bytes copied; 0 with the
    // buffer untouched when size is 0, the object is closed, the id has no text,
    // or a table entry or the record lies outside the file.
    unsigned GetString(unsigned long id, char* buffer, unsigned size) override;

    // The format holds no UTF-16 texts: returns 0, and stores one 0 unit when
    // size (in bytes) holds a whole unit.
    unsigned GetStringUTF16(unsigned long id, unsigned short* buffer, unsigned size) override;

    // As GetResourceFileBaseName.
    unsigned get_resource_file_base_name(char* buffer, unsigned size, const char* code, unsigned variant) override;

    // The file name of a language code and variant: "qxlg", code, "_vx" for a
    // non-zero variant, "17", a character-set suffix chosen by code and the
    // user's character set (ja: _sjis, _eucjis or _utf8; zh: _cp936, _eucgb or
    // _utf8; de, fr: _iso_1 or _utf8; other codes none), ".res". Written into
    // (buffer, size), cut to size - 1 bytes, NUL-terminated when size is not 0.
    // Returns 1, or 0 when the name was cut.
    static unsigned GetResourceFileBaseName(char* buffer, unsigned size, const char* code, unsigned variant);

    // Sets the closed state's fields without releasing anything.
    void initialize();

private:
    bool mapped_;  // map_base is a mapping this object made

    // Checks the header of the bytes at map_base, sets up the levels and reads
    // the charset record. Returns 1, or closes and returns 0.
    unsigned attach_mapped_bytes();

    // Reads the charset record into charset.
    void read_charset_record();
};
