// Reading a stream until a count is reached: a stream may deliver fewer bytes
// than asked for and more on the next call, so a short read says nothing
// about the end of the stream. Likewise a refill may leave a window empty
// without ending the stream.
#pragma once

#include <cstddef>

#include "core/utstream.h"

// Reads up to n bytes of s into buf, reading again after each short read
// until n bytes came or a read delivered nothing (the end of the stream).
// Returns the count delivered.
unsigned stream_read_full(UTIStream& s, unsigned char* buf, unsigned n);

// The bytes in the window of s, after refilling it while it is empty and the
// stream is not at its end; 0 only at the end of the stream.
size_t filled_window(UTBufferedIStream& s);
