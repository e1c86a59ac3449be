// The INI text parse, its line rules and its writer. Oracles: the parse
// succeeds on any bytes without reading past them (exact-size buffers); the
// same text read from a memory block and from a stream that trickles it gives
// the same sections; every name, key and value it builds holds no line end,
// keys are non-empty and keys and values carry no outer space; the writer
// emits get_size_in_file bytes per section; and writing the sections and
// parsing the text again gives them back, less the entries whose key begins
// with the comment character (the loss the format has for parsed text).
//
// Input: the comment character (0: none), then the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/text/ini_line.h"
#include "config/text/ini_parse.h"
#include "config/text/ini_write.h"
#include "config/section_collector.h"
#include "core/utstream.h"
#include "fuzz_support.h"
#include "platform/ascii.h"

namespace {

constexpr const char* TARGET_NAME = "ini_text";

// Delivers its block a few bytes per read, so the stream input grows its buffer.
class TrickleStream : public UTIStream {
public:
    explicit TrickleStream(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    unsigned do_get(unsigned char* buf, unsigned n) override {
        const size_t count = std::min<size_t>({n, 7, bytes_.size() - offset_});
        if (count == 0) return 0;
        std::memcpy(buf, bytes_.data() + offset_, count);
        offset_ += count;
        return static_cast<unsigned>(count);
    }

private:
    const std::vector<unsigned char>& bytes_;
    size_t offset_ = 0;
};

bool has_line_end(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

bool has_outer_space(const char* text) {
    const size_t length = std::strlen(text);
    return length != 0 && (is_ascii_space(static_cast<unsigned char>(text[0])) ||
                           is_ascii_space(static_cast<unsigned char>(text[length - 1])));
}

void check_model(const SectionCollector& collector) {
    for (const auto& section : collector.sections) {
        if (section->get_name() == nullptr || has_line_end(section->get_name())) {
            fuzz_fail(TARGET_NAME, "section name missing or holding a line end");
        }
        for (const c_cfg_entry* entry = section->first_entry(); entry != nullptr; entry = section->next_entry(entry)) {
            if (entry->key == nullptr || entry->value == nullptr || entry->key[0] == '\0') {
                fuzz_fail(TARGET_NAME, "entry without key or value");
            }
            if (has_line_end(entry->key) || has_line_end(entry->value)) fuzz_fail(TARGET_NAME, "line end in an entry");
            if (has_outer_space(entry->key) || has_outer_space(entry->value)) fuzz_fail(TARGET_NAME, "untrimmed entry");
        }
    }
}

// The sections as parsing their written text gives them back. The writer puts
// every header at the start of its line, so with '[' as the comment character
// every written section comes back as comments.
std::string expected_after_round_trip(const SectionCollector& collector, char comment_char) {
    std::string text;
    if (comment_char == '[') return text;
    for (const auto& section : collector.sections) {
        text += "[" + std::string(section->get_name()) + "]";
        for (const c_cfg_entry* entry = section->first_entry(); entry != nullptr; entry = section->next_entry(entry)) {
            if (comment_char != '\0' && entry->key[0] == comment_char) continue;
            text += "<" + std::string(entry->key) + "=" + entry->value + ">";
        }
    }
    return text;
}

void check_round_trip(const SectionCollector& collector, char comment_char) {
    UTString written;
    uint64_t expected_size = 0;
    for (const auto& section : collector.sections) {
        if (write_ini_section(*section, written) != 1) fuzz_fail(TARGET_NAME, "writer failed");
        expected_size += static_cast<uint64_t>(section->get_size_in_file());
    }
    if (written.length() != expected_size) fuzz_fail(TARGET_NAME, "writer size differs from get_size_in_file");
    SectionCollector read_back;
    if (parse_ini_block(written.c_str(), written.length(), comment_char, read_back) != 1) {
        fuzz_fail(TARGET_NAME, "parse of written text failed");
    }
    if (render_sections(read_back.sections) != expected_after_round_trip(collector, comment_char)) {
        fuzz_fail(TARGET_NAME, "written sections did not read back the same");
    }
}

// The line rules on the whole text as one line: results stay inside it.
void check_line_rules(const std::vector<unsigned char>& bytes) {
    const auto inside = [](const std::vector<char>& line, const char* pointer) {
        return pointer >= line.data() && pointer < line.data() + line.size();
    };
    std::vector<char> line(bytes.begin(), bytes.end());
    line.push_back('\0');
    const char* name = section_name(line.data());
    if (name != nullptr && !inside(line, name)) fuzz_fail(TARGET_NAME, "section name outside the line");
    line.assign(bytes.begin(), bytes.end());
    line.push_back('\0');
    char* key = nullptr;
    char* value = nullptr;
    if (find_value(line.data(), &key, &value) == 1 && (!inside(line, key) || !inside(line, value))) {
        fuzz_fail(TARGET_NAME, "key or value outside the line");
    }
    line.assign(bytes.begin(), bytes.end());
    line.push_back('\0');
    if (!inside(line, trim_space(line.data()))) fuzz_fail(TARGET_NAME, "trimmed text outside the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const char comment_char = static_cast<char>(input.byte());
    const std::vector<unsigned char> bytes = input.rest();

    std::vector<char> in_place(bytes.begin(), bytes.end());
    in_place.push_back('x');
    SectionCollector parsed;
    if (parse_ini_text(in_place.data(), bytes.size(), comment_char, parsed) != 1)
        fuzz_fail(TARGET_NAME, "parse failed");
    check_model(parsed);

    const std::string sections = render_sections(parsed.sections);
    SectionCollector from_block;
    if (parse_ini_block(bytes.data(), bytes.size(), comment_char, from_block) != 1 ||
        render_sections(from_block.sections) != sections) {
        fuzz_fail(TARGET_NAME, "block parse differs from the in-place parse");
    }
    TrickleStream stream(bytes);
    SectionCollector from_stream;
    if (parse_ini_stream(stream, comment_char, from_stream) != 1 || render_sections(from_stream.sections) != sections) {
        fuzz_fail(TARGET_NAME, "stream parse differs from the in-place parse");
    }

    check_round_trip(parsed, comment_char);
    check_line_rules(bytes);
    return 0;
}
