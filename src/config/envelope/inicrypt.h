// Encrypted INI data: building and undoing the whole encrypted form (optional
// binding header, then the envelope), recognising it, and the text-block API
// that carries a string as lowercase hexadecimal text. The envelope is
// obfuscation and framing, not protection: the cipher takes no key.
#pragma once

// The kind of a block of INI data.
enum an_ini_file_encrypted_flag {
    INI_NOT_DECRYPTABLE = 0,  // an id check failed, the output is too small, or the data is damaged
    INI_ENCRYPTED = 1,        // encrypted (and decrypted where that was asked for)
    INI_PLAIN = 2,
};

// Encrypts len bytes of text (NULL when len is 0) into out, whose capacity is
// *size: flags bit 0 must be set; bit 1 binds to the host id, bit 2 to the host
// id and effective user id, each adding the 8-byte header. Returns 1 with *size
// the bytes written; else 0 with *size unchanged (bit 0 clear), the needed size
// (capacity 0 or out NULL), or 0 (capacity too small, or 4 GiB or more needed).
unsigned encryptIniFile(const char* text, unsigned len, char* out, unsigned* size, unsigned char flags);

// Decrypts n bytes of data into out, whose capacity *size must be at least n.
// Plain data: kind 2, out and *size untouched. Encrypted data: kind 1, the text
// and a NUL in out, its length in *size. Kind 0 (too small out, an id mismatch,
// which zero-fills the text, or a damaged bound file) returns 0, else 1.
unsigned decryptIniFile(const char* data, unsigned n, char* out, unsigned* size, an_ini_file_encrypted_flag* kind);

// 1 when data, after an optional header (more than 8 bytes, the signature, and
// byte 0 as a signed char below 8 with bit 1 or 2 set), starts like an
// envelope; 2 when not; 0 for NULL. Decrypts nothing and compares no id.
an_ini_file_encrypted_flag IsIniDataEncrypted(const char* data, unsigned n);

// IsIniDataEncrypted of the whole file at path; 0 when it cannot be opened or
// read whole, or is empty.
an_ini_file_encrypted_flag IsIniFileEncrypted(const char* path);

// The lowercase hexadecimal text of the encrypted text and its NUL: flags 0
// applies the legacy scramble, other flags encryptIniFile's form. A new block
// for ut_free, or NULL for a NULL text, flags with bit 0 clear (other than 0),
// or a failed allocation.
char* IniEncryptBlock(const char* text, unsigned char flags);

// The text of a block made by IniEncryptBlock, in a new block for ut_free. An
// id mismatch gives an empty text. NULL for NULL, an odd length, a damaged
// envelope, a header without bit 0 or a failed allocation.
char* IniDecryptBlock(const char* hex);
