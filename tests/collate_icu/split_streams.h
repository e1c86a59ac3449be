// Streams that deliver a text in pieces cut at given points, unbuffered (one
// piece per read at most) or buffered (one piece per window), so that a test
// can cut a text anywhere.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/utstream.h"

// The piece sizes of a text cut at the given offsets (sorted, within the text).
inline std::vector<size_t> pieces_between(std::vector<size_t> cuts, size_t text_size) {
    std::sort(cuts.begin(), cuts.end());
    std::vector<size_t> pieces;
    size_t previous = 0;
    for (size_t cut : cuts) {
        pieces.push_back(cut - previous);
        previous = cut;
    }
    pieces.push_back(text_size - previous);
    return pieces;
}

class PiecesIStream : public UTIStream {
public:
    PiecesIStream(std::string text, const std::vector<size_t>& cuts)
        : text_(std::move(text)), pieces_(pieces_between(cuts, text_.size())) {}

    unsigned do_get(unsigned char* buf, unsigned n) override {
        while (next_piece_ < pieces_.size() && left_in_piece() == 0) {
            piece_start_ += pieces_[next_piece_++];
        }
        const size_t count = std::min<size_t>(n, left_in_piece());
        std::copy_n(text_.data() + position_, count, buf);
        position_ += count;
        return static_cast<unsigned>(count);
    }

private:
    size_t left_in_piece() const {
        return next_piece_ < pieces_.size() ? piece_start_ + pieces_[next_piece_] - position_ : 0;
    }

    std::string text_;
    std::vector<size_t> pieces_;
    size_t next_piece_ = 0;
    size_t piece_start_ = 0;
    size_t position_ = 0;
};

class PiecesBufferedIStream : public UTBufferedIStream {
public:
    PiecesBufferedIStream(std::string text, const std::vector<size_t>& cuts)
        : text_(std::move(text)), pieces_(pieces_between(cuts, text_.size())) {
        refill();
    }

    void refill() override {
        // Empty pieces give empty windows without ending the stream, as a refill may.
        if (next_piece_ == pieces_.size()) {
            set_eof();
            return;
        }
        cursor = reinterpret_cast<const unsigned char*>(text_.data()) + offset_;
        offset_ += pieces_[next_piece_++];
        end = reinterpret_cast<const unsigned char*>(text_.data()) + offset_;
    }

private:
    std::string text_;
    std::vector<size_t> pieces_;
    size_t next_piece_ = 0;
    size_t offset_ = 0;
};
