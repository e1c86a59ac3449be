// Every fixed buffer size of the library, named in one place so that a change
// of size is a change of one line. Sizes are in bytes.
#pragma once

// Byte streams: the local buffer of skip and append_to, and so the largest
// piece that append_to hands to its sink in one write.
constexpr unsigned STREAM_COPY_PIECE_SIZE = 4096;

// Byte streams: the local buffer of safe_append_to when the sink has no window.
constexpr unsigned STREAM_SAFE_COPY_PIECE_SIZE = 1024;

// Byte streams: the unbuffered compare reads pieces that start at the first
// size and double up to the last (each stream has a local buffer of the last).
constexpr unsigned STREAM_COMPARE_FIRST_PIECE_SIZE = 16;
constexpr unsigned STREAM_COMPARE_PIECE_SIZE = 1024;

// The output stream buffer that sits between a converting stream and the
// output file, so that a file is written in large pieces.
constexpr unsigned OSTREAM_BUFFER_SIZE = 256 * 1024;

// The input stream buffer that recoder reads its input file through, so that
// a file is read, and handed to the converter, in large pieces.
constexpr unsigned ISTREAM_BUFFER_SIZE = 256 * 1024;

// Key=value parser: the error-text buffer of a_string_parms (255 bytes of the
// text a failed parse stopped at, and a NUL).
constexpr unsigned KEY_VALUE_ERROR_TEXT_SIZE = 256;

// Locale detection: the buffer each environment value (a locale name,
// KVCHARSET, KVLANG) is read into; a longer value is cut to size - 1 bytes.
constexpr unsigned LOCALE_ENV_VALUE_SIZE = 150;

// Collation specs «LABEL(options)»: the buffer for the label part.
// A label part that does not fit (more than 32 characters) is refused.
constexpr unsigned COLLATION_LABEL_SIZE = 33;

// Converters: the UTF-16 staging area a conversion passes between the two
// halves of a pivot converter.
constexpr unsigned PIVOT_BUFFER_SIZE = 1024;

// Converters into and out of UTF-16: the bytes of a character cut by the end of
// an input piece, and the converted bytes that did not fit the caller's output,
// that a converter keeps between calls.
constexpr unsigned CONVERTER_PENDING_SIZE = 16;

// Converters into and out of UTF-16: the local areas a call uses when the
// caller's input or output cannot be handed to the converter directly.
constexpr unsigned CONVERTER_STAGING_INPUT_SIZE = 512;
constexpr unsigned CONVERTER_STAGING_OUTPUT_SIZE = 1024;

// Converting streams: the local area an output stream converts into when its
// sink has no window, and the staging of source bytes an input stream reads
// when its source has none.
constexpr unsigned CSCONV_OSTREAM_AREA_SIZE = 512;
constexpr unsigned CSCONV_ISTREAM_STAGING_SIZE = 512;

// File locators: an ODBC location variable (ODBCINI, ODBC_INI, ODBCHOME, HOME)
// holds at most size - 1 (149) characters; a longer value is refused, never cut.
constexpr unsigned ODBC_ENV_VALUE_SIZE = 150;

// Installation root: the buffer GetInstallationRoot fills (1023 characters and a NUL).
constexpr unsigned INSTALLATION_ROOT_SIZE = 1024;

// Home directory: the buffer the home-directory functions fill (1024 characters
// and a NUL), and the work buffer of the password-entry lookup.
constexpr unsigned HOME_DIRECTORY_SIZE = 1025;
constexpr unsigned PASSWORD_ENTRY_BUFFER_SIZE = 1024;

// Temp directory: the buffer each temp variable's value is read into; a value
// that does not fit (150 characters or more) is refused.
constexpr unsigned TEMP_ENV_VALUE_SIZE = 150;

// Drive-type probe: the resolved path, a device name and a device-table line
// or field (1023 characters and a NUL each).
constexpr unsigned DRIVE_PROBE_TEXT_SIZE = 1024;

// Path names: the working copy of a path (1024 characters and a NUL) and the
// longest path the path functions hand back.
constexpr unsigned PATH_BUFFER_SIZE = 1025;
constexpr unsigned PATH_MAX_LENGTH = PATH_BUFFER_SIZE - 1;

// Environment-path search: the caller's result buffer (1023 characters and a NUL).
constexpr unsigned SEARCHENV_RESULT_SIZE = 1024;

// Legacy collation: the pieces its stream case mapping and older sort keys
// read, and the buffer put over an unbuffered stream to make a sort key.
constexpr unsigned COLLATION_STREAM_CHUNK_SIZE = 256;

// ICU collation: the bytes of a text that ICU sees (also the pieces in which
// longer texts are compared byte by byte), the bytes a text being compared
// holds (one more, which shows that the text is longer), the first read from
// an unbuffered stream and the smallest read after it.
constexpr unsigned ICU_COLLATION_VISIBLE_SIZE = 1024;
constexpr unsigned ICU_COLLATION_HELD_SIZE = ICU_COLLATION_VISIBLE_SIZE + 1;
constexpr unsigned ICU_COLLATION_FIRST_READ_SIZE = 8;
constexpr unsigned ICU_COLLATION_SMALLEST_READ_SIZE = 32;

// ICU collation: the sort-key bytes the order-preserving hash and the
// grouping hash ask for.
constexpr unsigned ICU_HIST_HASH_KEY_SIZE = 8;
constexpr unsigned ICU_ID_HASH_KEY_SIZE = 128;

// Conversion-table file: the buffer its located path is stored in (1023
// characters and a NUL).
constexpr unsigned CVF_PATH_SIZE = 1024;

// INI file object: the room the locators are given when an INI file's name is
// resolved (1023 characters and a NUL).
constexpr unsigned INI_LOCATED_NAME_SIZE = 1024;
// Versioned file names (path + "." + a number, or path + ".old") and the paths
// of a directory-tree walk: 1023 characters and a NUL.
constexpr unsigned VERSIONED_NAME_SIZE = 1024;
constexpr unsigned TREE_WALK_PATH_SIZE = 1024;

// The INI rollback journal copies a file's old bytes in pieces of this size.
constexpr unsigned INI_JOURNAL_PIECE_SIZE = 64 * 1024;
