/*
 * Lays out a resource file from ids and texts kept in an ordered map. bytes() works in three
 * passes: it builds index tables by cutting each 16-bit id into fields of the level widths, most
 * significant first; it gives each table and then each record an offset; and it writes the header,
 * the tables with their targets turned into offsets, and the records.
 */
#include "support/res_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/endian.h"

namespace {

// Magic, byte-order word, a zero word, the four width bytes and the root table offset: five groups
// of 4 bytes.
constexpr uint32_t HEADER_SIZE = 20;
constexpr uint32_t BYTE_ORDER_WORD = 0x12345678u;
constexpr unsigned ID_BITS = 16;
// A record's length is stored in 16 bits, so longer texts cannot be written.
constexpr unsigned MAX_TEXT_LENGTH = 0xFFFF;

// One index table while the file is laid out: its entries point at another
// table (by number) or at a record (by id).
struct Table {
    std::vector<uint32_t> targets;  // 0 for none, else 1 + table number or 1 + id
};

void put_le32(std::string& out, uint32_t value) {
    unsigned char bytes[4];
    store_le32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void put_le16(std::string& out, uint16_t value) {
    unsigned char bytes[2];
    store_le16(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

[[noreturn]] void stop(const char* why) {
    std::fprintf(stderr, "ResFixture: %s\n", why);
    std::abort();
}

}  // namespace

ResFixture::ResFixture(std::array<uint8_t, 4> widths) : widths_(widths) {
    unsigned sum = 0;
    for (uint8_t width : widths_)
        sum += width;
    if (sum != ID_BITS) stop("the index widths must sum to 16");
}

void ResFixture::add(uint16_t id, std::string_view text) {
    if (text.size() > MAX_TEXT_LENGTH) stop("a text is longer than 65535 bytes");
    texts_[id] = std::string(text);
}

std::string ResFixture::bytes() const {
    std::vector<unsigned> level_widths;
    for (uint8_t width : widths_) {
        if (width == 0) break;
        level_widths.push_back(width);
    }

    // Tables: number 0 is the root. At the last level an entry names a record.
    std::vector<Table> tables;
    std::vector<unsigned> table_levels;
    auto new_table = [&](unsigned level) {
        // A table at a level of width w has 2^w entries, all 0 at first.
        tables.push_back(Table{std::vector<uint32_t>(size_t{1} << level_widths[level], 0)});
        table_levels.push_back(level);
        return static_cast<uint32_t>(tables.size() - 1);
    };
    if (!level_widths.empty()) new_table(0);
    for (const auto& [id, text] : texts_) {
        uint32_t table = 0;
        unsigned bits_left = ID_BITS;
        for (unsigned level = 0; level < level_widths.size(); ++level) {
            bits_left -= level_widths[level];
            // With widths 8 8, id 5000 (0x1388) gives index 0x13 = 19 in the root, which gets a
            // new table 1, and index 0x88 = 136 there, which stores 5001.
            unsigned index = (id >> bits_left) & ((1u << level_widths[level]) - 1);
            if (level + 1 == level_widths.size()) {
                tables[table].targets[index] = 1u + id;
            } else {
                if (tables[table].targets[index] == 0) tables[table].targets[index] = 1u + new_table(level + 1);
                table = tables[table].targets[index] - 1;
            }
        }
    }

    // Offsets: tables after the header, then the records in id order.
    std::vector<uint32_t> table_offsets;
    // Continuing the example: the root starts at 20 and holds 256 entries of 4 bytes, so table 1
    // starts at 1044 and the first record at 2068.
    uint32_t offset = HEADER_SIZE;
    for (const Table& table : tables) {
        table_offsets.push_back(offset);
        offset += static_cast<uint32_t>(4 * table.targets.size());
    }
    std::map<uint16_t, uint32_t> record_offsets;
    for (const auto& [id, text] : texts_) {
        record_offsets[id] = offset;
        offset += static_cast<uint32_t>(2 + text.size());
    }

    std::string out = "RESO";
    put_le32(out, BYTE_ORDER_WORD);
    put_le32(out, 0);
    for (uint8_t width : widths_)
        out.push_back(static_cast<char>(width));
    put_le32(out, HEADER_SIZE);
    for (size_t t = 0; t < tables.size(); ++t) {
        // The level of the table holding a target, not the target itself, decides whether it is a
        // record id or a table number.
        const bool last_level = table_levels[t] + 1 == level_widths.size();
        for (uint32_t target : tables[t].targets) {
            if (target == 0)
                put_le32(out, 0);
            else if (last_level)
                put_le32(out, record_offsets.at(static_cast<uint16_t>(target - 1)));
            else
                put_le32(out, table_offsets[target - 1]);
        }
    }
    for (const auto& [id, text] : texts_) {
        // Each record is a little-endian 16-bit length followed by the text bytes, with no
        // terminator.
        put_le16(out, static_cast<uint16_t>(text.size()));
        out += text;
    }
    return out;
}
