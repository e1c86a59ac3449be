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

// Encrypts len bytes of text (NULL allowed when len is 0) into out with flags:
// bit 0 must be set; bit 1 binds the file to the host id, bit 2 to the host id
// and the effective user id, and either adds the 8-byte header. *size is out's
// capacity on entry. Returns 1 with *size the bytes written. Returns 0: with
// *size unchanged when bit 0 is clear; with *size the needed size when the
// capacity is 0 or out is NULL; with *size 0 when the capacity is too small or
// the needed size would reach 4 GiB.
unsigned encryptIniFile(const char* text, unsigned len, char* out, unsigned* size, unsigned char flags);

// Decrypts n bytes of data into out, whose capacity *size must be at least n.
// Plain data (no header, no valid envelope) gives kind 2, out and *size
// untouched. Encrypted data gives kind 1, the text and a NUL in out and the
// text's length in *size. Kind 0 (an id mismatch zero-fills the text; a
// damaged headered file, a capacity below n) returns 0; otherwise returns 1.
unsigned decryptIniFile(const char* data, unsigned n, char* out, unsigned* size, an_ini_file_encrypted_flag* kind);

// 1 when data, after a recognised header, starts like an envelope; 2 when not;
// 0 for NULL. Decrypts nothing and compares no id.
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
