// Whether a file's bytes can be a torn form of the rewrite its journal
// records: the part of the rule of ini_journal.h (Applied) that compares
// contents.
#pragma once

#include <cstdint>

#include "config/journal/ini_journal_format.h"

// Any number of pieces being written: the rewrite this process just stopped
// itself, whose journal it undoes at once.
constexpr unsigned CFG_ANY_PIECES_BEING_WRITTEN = UINT32_MAX;

// True when the file open on file_fd, file_size bytes long, can be what the
// rewrite recorded by header (a complete journal of the KVJOURN3 layout, open
// on journal_fd) left at some moment: the bytes before the offset unchanged,
// a length the rewrite passes through (the old one, the new one, or between
// them while a longer text's blocks are reserved), the old bytes from the new
// length to the old one unchanged, and every piece of the new text either
// new, or old (zeros, or missing, past the old length: not written yet),
// except at most pieces_being_written pieces that are neither. Pieces may be
// in any order: a power loss writes cached blocks back in any order. False
// with errno 0 when it cannot (also when the file is shorter than its length
// said: it changed under the read); false with errno when a read fails.
bool file_fits_journal(int file_fd, int64_t file_size, int journal_fd, const a_cfg_journal_header& header,
                       unsigned pieces_being_written);
