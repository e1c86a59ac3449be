// The INI text parse and the inputs that feed it.
#include "config/text/ini_parse.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "config/text/ini_line.h"
#include "core/buffer_sizes.h"
#include "core/utmem.h"
#include "core/utstream.h"

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Classifies one NUL-terminated line and passes a header or an entry to sink.
bool pass_line(char* line, char comment_char, bool& in_section, c_cfg_text_sink& sink) {
    if (comment_char != '\0' && line[0] == comment_char) return true;
    if (char* name = section_name(line)) {
        in_section = true;
        return sink.section_start(name);
    }
    char* key = nullptr;
    char* value = nullptr;
    if (in_section && find_value(line, &key, &value)) return sink.entry(key, value);
    return true;
}

// A growing ut_alloc block holding a whole stream's bytes, with room for a NUL after them.
struct StreamText {
    char* bytes = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;

    StreamText() = default;
    StreamText(const StreamText&) = delete;
    StreamText& operator=(const StreamText&) = delete;
    ~StreamText() { ut_free(bytes); }

    // Reads input to its end. False with errno EOVERFLOW when the bytes and a
    // NUL do not fit in a block of under 4 GiB, ENOMEM when the block cannot grow.
    bool read_all(UTIStream& input) {
        for (;;) {
            if (capacity - length <= 1) {
                if (capacity == UINT32_MAX) return !has_more(input);
                if (!grow()) return false;
            }
            const unsigned delivered =
                input.do_get(reinterpret_cast<unsigned char*>(bytes) + length, capacity - 1 - length);
            if (delivered == 0) return true;
            length += delivered;
        }
    }

private:
    // True, with errno EOVERFLOW, when input delivers one more byte.
    static bool has_more(UTIStream& input) {
        unsigned char probe;
        if (input.do_get(&probe, 1) == 0) return false;
        errno = EOVERFLOW;
        return true;
    }

    // Doubles the block, up to 4 GiB - 1 bytes. False with errno ENOMEM when it cannot grow.
    bool grow() {
        const uint64_t wanted = capacity == 0 ? INI_PARSE_FIRST_BLOCK_SIZE : uint64_t{capacity} * 2;
        const uint32_t new_capacity = wanted > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wanted);
        char* bigger = static_cast<char*>(ut_realloc(bytes, new_capacity));
        if (bigger == nullptr) {
            errno = ENOMEM;
            return false;
        }
        bytes = bigger;
        capacity = new_capacity;
        return true;
    }
};

}  // namespace

unsigned parse_ini_text(char* text, size_t length, char comment_char, c_cfg_text_sink& sink) {
    if (length > UINT32_MAX) {
        errno = EOVERFLOW;
        return 0;
    }
    char* const end = text + length;
    *end = '\0';
    bool in_section = false;
    char* line = text;
    while (line < end) {
        char* line_end = line;
        while (line_end < end && !is_line_end(*line_end))
            ++line_end;
        char* next_line = line_end;
        while (next_line < end && is_line_end(*next_line))
            ++next_line;
        *line_end = '\0';
        if (!pass_line(line, comment_char, in_section, sink)) return 0;
        line = next_line;
    }
    return sink.text_end() ? 1 : 0;
}

unsigned parse_ini_stream(UTIStream& input, char comment_char, c_cfg_text_sink& sink) {
    StreamText text;
    if (!text.read_all(input)) return 0;
    char empty_text[1];
    char* const bytes = text.bytes != nullptr ? text.bytes : empty_text;
    return parse_ini_text(bytes, text.length, comment_char, sink);
}

// The length is known, so the copy is one block of its size: growing a block
// as a stream delivers would copy the text again at each step.
unsigned parse_ini_block(const void* block, size_t length, char comment_char, c_cfg_text_sink& sink) {
    if (length >= UINT32_MAX) {
        errno = EOVERFLOW;
        return 0;
    }
    char* const copy = static_cast<char*>(ut_malloc(static_cast<unsigned>(length) + 1));
    if (copy == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    if (length != 0) std::memcpy(copy, block, length);
    const unsigned passed = parse_ini_text(copy, length, comment_char, sink);
    ut_free(copy);
    return passed;
}
