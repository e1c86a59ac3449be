// Writes conversion-table files ("korva.cvf") for tests: a header, a label
// list, the matrix and the tables, laid out little-endian as the reader
// expects, with hooks to spoil any part of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CvfFixture {
public:
    // A file whose header is "version=2;" and whose label list is labels.
    explicit CvfFixture(std::vector<std::string> labels);

    // Replaces the header text (the file still records its true length).
    void set_header(std::string header) { header_ = std::move(header); }

    // Records the number of labels as count instead of the true number; the
    // matrix is still laid out for the true number.
    void set_label_count(uint32_t count) {
        label_count_override_ = count;
        has_label_count_override_ = true;
    }

    // Gives the pair (source index, target index) the table upper (128 bytes:
    // the target byte of each source byte 0x80 to 0xFF).
    void add_table(unsigned source, unsigned target, const std::string& upper);

    // Sets the pair's matrix entry to a raw value, whatever it held.
    void set_entry(unsigned source, unsigned target, uint32_t value);

    // Sets the recorded offset of the matrix to a raw value.
    void set_matrix_offset(uint32_t offset) {
        matrix_offset_override_ = offset;
        has_matrix_offset_override_ = true;
    }

    // The file's bytes.
    std::string bytes() const;

    // The offset of the matrix in bytes().
    uint32_t matrix_offset() const;

private:
    // One write into the matrix: a table's offset, or a raw value.
    struct MatrixWrite {
        unsigned source;
        unsigned target;
        bool is_table;
        uint32_t value;  // the table's index in tables_, or the raw value
    };

    std::string header_;
    std::vector<std::string> labels_;
    std::vector<std::string> tables_;
    std::vector<MatrixWrite> writes_;  // in order of setting; later ones win
    uint32_t label_count_override_ = 0;
    bool has_label_count_override_ = false;
    uint32_t matrix_offset_override_ = 0;
    bool has_matrix_offset_override_ = false;
};

// A 128-byte upper-half table from a list of (source byte, target byte) pairs;
// every byte not listed maps to '?'.
std::string cvf_upper_table(const std::vector<std::pair<unsigned char, unsigned char>>& pairs);
