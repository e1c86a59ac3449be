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

// How many of the next len bytes of s its window holds, after refilling the
// window while it is empty and the stream is not at its end (never for len
// 0): at most len, 0 only for len 0 or at the end of the stream.
unsigned text_in_window(UTBufferedIStream& s, unsigned len);
