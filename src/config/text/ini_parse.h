// The INI text parse: cuts a file's text into lines, classifies each one as a
// comment, a section header, an entry or anything else, and reports headers and
// entries to a sink. This is the only loop over INI text: a file's buffer,
// a memory block and a stream all reach it through the functions below.
//
// Lines end at CR or LF; a run of line ends of any mix ends one line, so empty
// lines vanish, and a last line without a line end is kept. A NUL byte inside a
// line ends its content. A line whose first byte is the comment character
// ('\0': none) is ignored; entries before the first header are ignored.
#pragma once

#include <cstddef>

class UTIStream;

// Receives what the parse finds, in text order. A callback that returns false
// stops the parse, which then fails.
class c_cfg_text_sink {
public:
    virtual ~c_cfg_text_sink() = default;

    // A header line: a new section named name (possibly "") starts.
    virtual bool section_start(const char* name) = 0;

    // An entry line of the current section: its trimmed key (never empty) and value.
    virtual bool entry(const char* key, const char* value) = 0;

    // The text ended; called once, only when every line was passed on.
    virtual bool text_end() = 0;
};

// Parses the length bytes at text in place (NUL bytes are written into them);
// text must have room for one more byte, which is set to NUL. Returns 1 when
// the whole text was passed to sink; 0 with errno EOVERFLOW, before anything
// is read, when length is 4 GiB or more; 0 when a callback stopped the parse.
unsigned parse_ini_text(char* text, size_t length, char comment_char, c_cfg_text_sink& sink);

// Reads input to its end and parses what it delivered as parse_ini_text does.
// Returns 0 with errno EOVERFLOW when the text does not fit in a block of
// under 4 GiB with its NUL, ENOMEM when it cannot be held, and 0 when a
// callback stopped the parse; else 1.
unsigned parse_ini_stream(UTIStream& input, char comment_char, c_cfg_text_sink& sink);

// Parses a copy of the length bytes at block (left untouched) as
// parse_ini_text does. Returns 0 with errno EOVERFLOW, before anything is
// read, when the copy and its NUL would not fit in a block of under 4 GiB
// (length 4 GiB - 1 or more), ENOMEM when the copy cannot be allocated, and 0
// when a callback stopped the parse; else 1.
unsigned parse_ini_block(const void* block, size_t length, char comment_char, c_cfg_text_sink& sink);
