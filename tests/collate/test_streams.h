// Streams for collation tests: an unbuffered stream that delivers its bytes a
// few at a time, and a buffered stream over it whose windows are tiny, so that
// characters and keys are cut at awkward places.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "core/utstream.h"

class TrickleIStream : public UTIStream {
public:
    TrickleIStream(std::string text, unsigned piece) : text_(std::move(text)), piece_(piece) {}

    unsigned do_get(unsigned char* buf, unsigned n) override {
        const unsigned count = std::min({n, piece_, static_cast<unsigned>(text_.size() - position_)});
        std::copy_n(text_.data() + position_, count, buf);
        position_ += count;
        return count;
    }

    // Bytes not read yet.
    unsigned left() const { return static_cast<unsigned>(text_.size() - position_); }

private:
    std::string text_;
    unsigned piece_;
    size_t position_ = 0;
};

// A buffered stream over a TrickleIStream with windows of window_size bytes.
class TinyWindowIStream {
public:
    TinyWindowIStream(const std::string& text, unsigned window_size)
        : source_(text, 64),
          storage_(window_size, '\0'),
          stream_(source_, reinterpret_cast<unsigned char*>(storage_.data()), window_size) {}

    UTIStreamBuffer& stream() { return stream_; }

private:
    TrickleIStream source_;
    std::string storage_;
    UTIStreamBuffer stream_;
};

// A memory output stream collecting what it is given into a string.
class StringOStream : public UTOStream {
public:
    unsigned do_put(const unsigned char* data, unsigned n) override {
        text.append(reinterpret_cast<const char*>(data), n);
        return n;
    }
    std::string text;
};
