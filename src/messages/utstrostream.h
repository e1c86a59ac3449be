// UTStrOStream: an output stream into a caller's char buffer that keeps one
// byte for the NUL. What does not fit is dropped, and the buffer always ends
// up NUL-terminated (unless its size is 0, when nothing is written at all).
#pragma once

#include "core/utstream.h"

class UTStrOStream : public UTBufferedOStream {
public:
    char* start;  // the buffer's first byte

    // A stream over (buffer, size): the window is the first size - 1 bytes.
    // With size 0 the stream starts at its end and never writes a byte.
    UTStrOStream(char* buffer, unsigned size);

    // Writes the NUL after the text, unless the stream has ended (set_eof wrote it).
    ~UTStrOStream() override;

    // Writes the NUL at the cursor (unless the stream has ended already), then
    // ends the stream and closes the window.
    void set_eof() override;

    // The window is full: the stream ends, so do_put keeps what fitted and
    // drops the rest.
    void make_room() override;
};
