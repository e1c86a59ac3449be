// The fixed sizes of the library's buffers, named in one place so that a
// change of size is a change of one line: the pieces it reads, writes and
// copies in, its working and scratch areas, and the text buffers whose sizes
// the product gives. Sizes are in bytes unless a name says units.
//
// Not here, since what a buffer holds fixes its size: the sizes a format lays
// down (a header, a record's fields, a signature: beside the format's code),
// the room for a number's digits or for one character, buffers sized from a
// system limit (PATH_MAX, NAME_MAX), and tables of one entry per byte value.
// Nor the buffers of src/platform/, the layer below this header.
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

// INI file layer: the pieces in which file_memcpy and file_strcpy move a
// file's bytes.
constexpr unsigned INI_MOVE_PIECE_SIZE = 1024;

// INI text: the first block the parse of a stream reads into (each further
// block doubles it), and the longest section the writer puts together on the
// stack (a longer one is put together in a block of its own).
constexpr unsigned INI_PARSE_FIRST_BLOCK_SIZE = 4096;
constexpr unsigned INI_WRITE_LOCAL_SECTION_SIZE = 1024;

// INI rewrite and its rollback journal: the window through which they read,
// compare, copy and checksum a file and its journal (a whole number of the
// journal's checksum pieces, CFG_JOURNAL_PIECE_SIZE), and the piece checksums
// a journal is written with at once.
constexpr unsigned INI_JOURNAL_IO_WINDOW_SIZE = 64 * 1024;
constexpr unsigned INI_JOURNAL_CHECKSUMS_WRITE_SIZE = 4 * 1024;

// Assertions: the whole text of a failed assertion, NUL included; a longer
// text is cut.
constexpr unsigned ASSERTION_TEXT_SIZE = 256;

// Library loading: the load report, "Loading DLL" with the path and the
// version text.
constexpr unsigned LOAD_REPORT_SIZE = 1106;

// Mount list: one line as the C library reads it; a longer line is skipped.
constexpr unsigned MOUNT_LINE_SIZE = 8192;

// POSIX I/O: an fopen mode with the close-on-exec letter added.
constexpr unsigned FOPEN_MODE_SIZE = 64;

// Message strings: a text fetched from the held files for conversion (and the
// aligned area a UTF-16 text is fetched through), a message fetched for
// formatting with variable arguments, and one fetched for the array and block
// forms.
constexpr unsigned MESSAGE_FETCH_SCRATCH_SIZE = 768;
constexpr unsigned MESSAGE_FORMAT_SCRATCH_SIZE = 512;
constexpr unsigned MESSAGE_LIST_FORMAT_SCRATCH_SIZE = 256;

// Message strings: the area, in UTF-16 units, that a UTF-16 message is
// formatted in when the caller's buffer is not aligned for them; the output is
// cut to it.
constexpr unsigned MESSAGE_UTF16_AREA_UNITS = 1024;

// Resource files: the base name the search builds, the path it builds from a
// resource folder variable, the path a language's file is found into, the
// file's version text and its character-set record.
constexpr unsigned RESOURCE_BASE_NAME_SIZE = 80;
constexpr unsigned RESOURCE_CANDIDATE_PATH_SIZE = 1024;
constexpr unsigned RESOURCE_PATH_SIZE = 1025;
constexpr unsigned RESOURCE_VERSION_TEXT_SIZE = 256;
constexpr unsigned RESOURCE_CHARSET_RECORD_SIZE = 96;
