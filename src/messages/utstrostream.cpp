// The truncating string stream.
#include "messages/utstrostream.h"

namespace {

unsigned char* window_start(char* buffer, unsigned size) {
    return size == 0 ? nullptr : reinterpret_cast<unsigned char*>(buffer);
}

unsigned char* window_end(char* buffer, unsigned size) {
    // The last byte is kept back for the NUL: size 1 gives a window whose start equals its end, so
    // only the terminator fits.
    return size == 0 ? nullptr : reinterpret_cast<unsigned char*>(buffer) + size - 1;
}

}  // namespace

UTStrOStream::UTStrOStream(char* buffer, unsigned size)
    : UTBufferedOStream(window_start(buffer, size), window_end(buffer, size)), start(buffer) {
    // Calls the base set_eof directly: with size 0 there is no byte for the NUL, and this class's
    // set_eof would write one at the cursor.
    if (size == 0) UTBufferedOStream::set_eof();
}

UTStrOStream::~UTStrOStream() {
    if (!eof) *cursor = 0;
}

void UTStrOStream::set_eof() {
    if (!eof) *cursor = 0;
    UTBufferedOStream::set_eof();
}

void UTStrOStream::make_room() { set_eof(); }
