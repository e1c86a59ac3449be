/*
 * Assembles a conversion-table file in one pass. The layout is a u32 matrix offset, a one-byte
 * header length and the header, a u32 label count, each label with a length byte, a zeroed
 * count-by-count matrix of u32 entries, then each table padded to 128 bytes. Recorded writes are
 * then patched into the matrix in order, so later ones win.
 */
#include "support/cvf_fixture.h"

#include <utility>

namespace {

constexpr uint32_t TABLE_FLAG = 0x40000000u;
constexpr unsigned TABLE_SIZE = 128;

void put_u32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_u32_at(std::string& out, size_t offset, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out[offset++] = static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

CvfFixture::CvfFixture(std::vector<std::string> labels) : header_("version=2;"), labels_(std::move(labels)) {}

void CvfFixture::add_table(unsigned source, unsigned target, const std::string& upper) {
    tables_.push_back(upper);
    writes_.push_back({source, target, true, static_cast<uint32_t>(tables_.size() - 1)});
}

void CvfFixture::set_entry(unsigned source, unsigned target, uint32_t value) {
    writes_.push_back({source, target, false, value});
}

uint32_t CvfFixture::matrix_offset() const {
    // Offset field 4, header length 1, header, count field 4, then each label's length byte and
    // text. With header "version=2;" and labels "a" and "bc": 4 + 1 + 10 + 4 + 2 + 3 = 24.
    size_t offset = 4 + 1 + header_.size() + 4;
    for (const std::string& label : labels_)
        offset += 1 + label.size();
    return static_cast<uint32_t>(offset);
}

std::string CvfFixture::bytes() const {
    const uint32_t matrix = matrix_offset();
    const size_t count = labels_.size();
    std::string out;
    put_u32(out, has_matrix_offset_override_ ? matrix_offset_override_ : matrix);
    out.push_back(static_cast<char>(header_.size()));
    out += header_;
    put_u32(out, has_label_count_override_ ? label_count_override_ : static_cast<uint32_t>(count));
    for (const std::string& label : labels_) {
        out.push_back(static_cast<char>(label.size()));
        out += label;
    }
    out.append(count * count * 4, '\0');
    const size_t tables_start = out.size();
    for (const std::string& table : tables_) {
        std::string padded = table;
        // resize pads a short table with '?' or cuts a long one to 128 bytes.
        padded.resize(TABLE_SIZE, '?');
        out += padded;
    }
    for (const MatrixWrite& write : writes_) {
        // A table entry holds TABLE_FLAG with the table's absolute offset in the file; the first
        // table starts right after the matrix.
        const uint32_t value =
            write.is_table ? TABLE_FLAG | static_cast<uint32_t>(tables_start + write.value * TABLE_SIZE) : write.value;
        // Patches at the true matrix offset and true label count even when the recorded offset or
        // count is overridden.
        put_u32_at(out, matrix + (write.source * count + write.target) * 4, value);
    }
    return out;
}

std::string cvf_upper_table(const std::vector<std::pair<unsigned char, unsigned char>>& pairs) {
    std::string table(TABLE_SIZE, '?');
    for (const auto& [source, target] : pairs)
        table[source - 0x80] = static_cast<char>(target);
    return table;
}
