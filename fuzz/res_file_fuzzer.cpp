// Message resource files (".res"). Two ways in:
// - written: the harness writes a file by the format (header, radix tables of
//   the chosen widths, string records) holding texts for the ids the input
//   names, and optionally a charset record. Oracles: the file opens, from
//   memory and from a path alike; every id answers exactly its text cut to
//   size - 1 bytes and NUL-terminated, the same id + 65536 too; ids that hold
//   no text answer 0 and leave the buffer as it was; size 0 answers 0; the
//   charset is the row of the record's label, NULL without a record or without
//   ";language=".
// - raw bytes: a file opens exactly when its header passes the check; a
//   lookup of any id never writes outside the caller's buffer, answers at most
//   size - 1 bytes and terminates them, and leaves the buffer untouched or ""
//   when it answers 0; the file mapped from a path answers exactly as the same
//   bytes held in memory.
//
// Input: a mode byte (bit 0: written), the buffer size, then
// - written: a widths byte, a charset byte, an id count, then for each id two
//   bytes (little-endian) and its text up to a zero byte;
// - raw: an id (two bytes, little-endian), then the file's bytes.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "locale/utlocale_base.h"
#include "messages/kvresfile.h"

namespace {

constexpr const char* TARGET_NAME = "res_file";
constexpr char UNTOUCHED_BYTE = 0x55;
constexpr unsigned BYTE_VALUES = 256;
constexpr unsigned IDS_AT_MOST = 12;
constexpr unsigned LONGEST_LOOKUP = 300;

using Bytes = std::vector<unsigned char>;

// Looks id up into a guarded buffer of size bytes and checks the answer.
std::string checked_lookup(UTKVResFile& file, unsigned long id, unsigned size, GuardedBuffer& buffer) {
    std::memset(buffer.data(), UNTOUCHED_BYTE, size);
    const unsigned length = file.GetString(id, buffer.data(), size);
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "wrote past the caller's buffer");
    if (length == 0) {
        if (size != 0 && buffer.data()[0] != UNTOUCHED_BYTE && buffer.data()[0] != '\0')
            fuzz_fail(TARGET_NAME, "answered 0 but wrote a text");
        return "<none>";
    }
    if (length > size - 1) fuzz_fail(TARGET_NAME, "answered more than size - 1 bytes");
    if (buffer.data()[length] != '\0') fuzz_fail(TARGET_NAME, "text not terminated");
    return std::string(buffer.data(), length);
}

// ---- A writer of the format. ----

// Index widths of the levels, each set summing to 16.
const unsigned char WIDTHS[][4] = {{8, 8, 0, 0}, {4, 4, 4, 4},  {16, 0, 0, 0}, {4, 12, 0, 0},
                                   {2, 6, 8, 0}, {1, 1, 1, 13}, {12, 4, 0, 0}, {5, 5, 6, 0}};
constexpr unsigned WIDTH_SETS = sizeof WIDTHS / sizeof WIDTHS[0];

// Charset record texts: 8 characters not examined, a label, ";language=" and more.
const char* const CHARSET_RECORDS[] = {"12345678UTF-8;language=en", "abcdefghcp936;language=zh",
                                       "xxxxxxxxno-such-set;language=de", "12345678UTF-8", "short"};
constexpr unsigned CHARSET_CHOICES = sizeof CHARSET_RECORDS / sizeof CHARSET_RECORDS[0] + 1;  // the last: none

void put_u32(Bytes& file, size_t at, uint32_t value) {
    for (unsigned k = 0; k < 4; ++k)
        file[at + k] = static_cast<unsigned char>(value >> (8 * k));
}

uint32_t get_u32(const Bytes& file, size_t at) {
    uint32_t value = 0;
    for (unsigned k = 4; k-- > 0;)
        value = value << 8 | file[at + k];
    return value;
}

// A table of 2^width zero entries at the end of the file; its offset.
uint32_t append_table(Bytes& file, unsigned width) {
    const uint32_t offset = static_cast<uint32_t>(file.size());
    file.resize(file.size() + (size_t{4} << width), 0);
    return offset;
}

// The file holding texts (id below 65536 to text) indexed with widths.
Bytes write_res_file(const unsigned char (&widths)[4], const std::map<unsigned, std::string>& texts) {
    Bytes file(20, 0);
    std::memcpy(file.data(), "RESO", 4);
    put_u32(file, 4, 0x12345678);
    std::memcpy(file.data() + 12, widths, 4);
    unsigned levels = 0;
    while (levels < 4 && widths[levels] != 0)
        ++levels;
    put_u32(file, 16, append_table(file, widths[0]));
    for (const auto& [id, text] : texts) {
        uint32_t table = get_u32(file, 16);
        unsigned used = 0;
        for (unsigned level = 0; level < levels; ++level) {
            used += widths[level];
            const size_t entry = table + 4 * ((id >> (16 - used)) & ((1u << widths[level]) - 1));
            if (level + 1 == levels) {
                put_u32(file, entry, static_cast<uint32_t>(file.size()));
                file.push_back(static_cast<unsigned char>(text.size() & 0xFF));
                file.push_back(static_cast<unsigned char>(text.size() >> 8));
                file.insert(file.end(), text.begin(), text.end());
            } else {
                if (get_u32(file, entry) == 0) {
                    const uint32_t next = append_table(file, widths[level + 1]);
                    put_u32(file, entry, next);
                }
                table = get_u32(file, entry);
            }
        }
    }
    return file;
}

// The file's answers against the texts it was written with.
void check_written(UTKVResFile& file, const std::map<unsigned, std::string>& texts, unsigned size,
                   GuardedBuffer& buffer, const char* how) {
    const std::string where = std::string(" (") + how + ")";
    for (const auto& [id, text] : texts) {
        for (unsigned long asked : {static_cast<unsigned long>(id), id + 65536ul}) {
            const std::string got = checked_lookup(file, asked, size, buffer);
            const size_t kept = size == 0 ? 0 : std::min<size_t>(text.size(), size - 1);
            if (kept == 0) {
                if (got != "<none>") fuzz_fail(TARGET_NAME, "an empty or cut-to-nothing text answered" + where);
                if (size != 0 && buffer.data()[0] != '\0')
                    fuzz_fail(TARGET_NAME, "a present text answering 0 did not write \"\"" + where);
            } else if (got != text.substr(0, kept)) {
                fuzz_fail(TARGET_NAME, "id " + std::to_string(asked) + " answers another text" + where);
            }
        }
        // Neighbours that hold no text answer 0 and leave the buffer alone.
        for (unsigned neighbour : {id ^ 1u, id ^ 0x100u, id ^ 0x8000u, (id + 4369u) & 0xFFFFu}) {
            if (texts.count(neighbour) != 0) continue;
            if (checked_lookup(file, neighbour, size, buffer) != "<none>" ||
                (size != 0 && buffer.data()[0] != UNTOUCHED_BYTE)) {
                fuzz_fail(TARGET_NAME, "id " + std::to_string(neighbour) + " holds no text but answered" + where);
            }
        }
    }
}

void check_charset(const UTKVResFile& file, int record, const char* how) {
    const CharsetInfo* expected = nullptr;
    if (record >= 0) {
        const std::string text = CHARSET_RECORDS[record];
        const size_t cut = text.find(";language=");
        if (cut != std::string::npos && cut >= 8)
            expected = UTLocaleBase::GetCharsetInfoFromLabel(text.substr(8, cut - 8).c_str(), ~0u);
    }
    if (file.charset != expected) fuzz_fail(TARGET_NAME, std::string("the charset is not the record's (") + how + ")");
}

void run_written(FuzzInput& input, unsigned buffer_size) {
    const unsigned char(&widths)[4] = WIDTHS[input.byte() % WIDTH_SETS];
    const unsigned charset_choice = input.byte() % CHARSET_CHOICES;
    const int record = charset_choice + 1 < CHARSET_CHOICES ? static_cast<int>(charset_choice) : -1;
    const unsigned count = input.byte() % (IDS_AT_MOST + 1);
    std::map<unsigned, std::string> texts;
    for (unsigned i = 0; i < count && !input.exhausted(); ++i) {
        unsigned id = input.byte();
        id |= static_cast<unsigned>(input.byte()) << 8;
        texts[id] = input.text();
    }
    if (record >= 0)
        texts[RESOURCE_CHARSET_ID] = CHARSET_RECORDS[record];
    else
        texts.erase(RESOURCE_CHARSET_ID);

    const Bytes bytes = write_res_file(widths, texts);
    KVResFileImage image{bytes.data()};
    UTKVResFile from_memory;
    if (!from_memory.Open(&image, static_cast<unsigned>(bytes.size())))
        fuzz_fail(TARGET_NAME, "a written file does not open from memory");
    check_charset(from_memory, record, "memory");
    UTKVResFile from_path;
    if (!from_path.Open(write_scratch_file(bytes).c_str())) fuzz_fail(TARGET_NAME, "a written file does not open");
    check_charset(from_path, record, "path");
    for (unsigned size : {buffer_size, LONGEST_LOOKUP}) {
        GuardedBuffer sized(size);
        check_written(from_memory, texts, size, sized, "memory");
        check_written(from_path, texts, size, sized, "path");
    }
}

void run_raw(FuzzInput& input, unsigned buffer_size) {
    const unsigned long chosen_id = input.byte() | (input.byte() << 8);
    const Bytes bytes = input.rest();
    const Bytes untouched = bytes;

    KVResFileImage image{bytes.data()};
    const unsigned length = static_cast<unsigned>(bytes.size());
    UTKVResFile from_memory;
    const unsigned opened = from_memory.Open(&image, length);
    if (opened != image.IsValid(length)) fuzz_fail(TARGET_NAME, "open disagrees with the header check");
    GuardedBuffer buffer(buffer_size);
    if (opened) {
        // Every id that shares its high or its low byte with the chosen one.
        for (unsigned byte = 0; byte < BYTE_VALUES; ++byte) {
            checked_lookup(from_memory, (chosen_id & 0xFF00) | byte, buffer_size, buffer);
            checked_lookup(from_memory, (byte << 8) | (chosen_id & 0xFF), buffer_size, buffer);
        }
    }
    if (bytes != untouched) fuzz_fail(TARGET_NAME, "the reader changed the file's bytes");

    UTKVResFile from_path;
    if (from_path.Open(write_scratch_file(bytes).c_str()) != opened)
        fuzz_fail(TARGET_NAME, "the mapped file opens differently from the same bytes in memory");
    if (from_path.charset != from_memory.charset) fuzz_fail(TARGET_NAME, "the charset differs between the two");
    for (unsigned long id : {chosen_id, RESOURCE_VERSION_ID, RESOURCE_CHARSET_ID}) {
        if (checked_lookup(from_path, id, buffer_size, buffer) != checked_lookup(from_memory, id, buffer_size, buffer))
            fuzz_fail(TARGET_NAME, "the mapped file answers differently from the same bytes in memory");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t mode = input.byte();
    const unsigned buffer_size = input.byte();
    if ((mode & 1) != 0)
        run_written(input, buffer_size);
    else
        run_raw(input, buffer_size);
    return 0;
}
