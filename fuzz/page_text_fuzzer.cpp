// pagegen's page utilities on arbitrary bytes: the text replacement over a
// guarded buffer, the value search of a small file, and the rewrite of a page
// file. Each is checked against the harness's own plain model of its rule:
// - replacement: scan the first min(size, 8192) bytes (NULs included); where
//   the search text starts (ignoring ASCII case) no later than the longer of
//   search and replacement allows, emit the replacement and skip the
//   occurrence, then always copy the next byte. The text becomes that output up
//   to its first NUL; an output that does not fit the 8192-byte work area or
//   the buffer leaves the text unchanged and answers 0;
// - value search: the first occurrence of the prefix (case-sensitive, in the
//   file's first 2048 bytes up to a NUL), the value up to a stop byte, a NUL or
//   the end, copied only when it fits with its NUL;
// - page rewrite: "parm=" and its old value (at most 9 bytes) replaced by
//   "parm=" and the new value by the same rule over the whole page; a page that
//   is refused (no parameter, too long a value or text, a NUL or more than
//   8191 bytes) keeps its bytes.
// Nothing is ever written past a buffer's size.
//
// Input: two size bytes (low first), an out-size byte, then the search text and the
// replacement, each ended by a zero byte, then the text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "page_rewrite.h"
#include "string_from_file.h"

namespace {

constexpr const char* TARGET_NAME = "page_text";

constexpr size_t WORK_AREA_SIZE = 8192;
constexpr size_t SCAN_SIZE = 2048;
constexpr size_t PARAMETER_TEXT_SIZE = 80;
constexpr size_t OLD_VALUE_SIZE = 10;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(const std::string& text, size_t at, const std::string& search) {
    for (size_t k = 0; k < search.size(); ++k)
        if (lower(text[at + k]) != lower(search[k])) return false;
    return true;
}

// The output of the replacement rule over all of text (NULs included).
std::string model_replace(const std::string& text, const std::string& search, const std::string& replacement) {
    const size_t n = text.size();
    const size_t m = std::max(search.size(), replacement.size());
    std::string out;
    for (size_t i = 0; i < n;) {
        if (i + m <= n && equal_ignoring_case(text, i, search)) {
            out += replacement;
            i += search.size();
            if (i >= n) break;
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The value after prefix in the first bytes of a file, as the value search finds it; nothing when
// the prefix is absent.
std::optional<std::string> model_file_value(const std::string& file, const std::string& prefix, const char* stops) {
    const std::string scanned = file.substr(0, SCAN_SIZE);
    const std::string searched = scanned.substr(0, scanned.find('\0'));
    const size_t at = searched.find(prefix);
    if (file.empty() || at == std::string::npos) return std::nullopt;
    size_t end = at + prefix.size();
    while (end < scanned.size() && scanned[end] != '\0' && std::strchr(stops, scanned[end]) == nullptr)
        ++end;
    return scanned.substr(at + prefix.size(), end - at - prefix.size());
}

// The page after replacing parm's value by value, or nothing when the page is refused.
std::optional<std::string> model_page_rewrite(const std::string& page, const std::string& parm,
                                              const std::string& value) {
    const std::string key = parm + "=";
    if (key.size() >= PARAMETER_TEXT_SIZE) return std::nullopt;
    const std::optional<std::string> old = model_file_value(page, key, "&\"");
    if (!old || old->size() >= OLD_VALUE_SIZE) return std::nullopt;
    const std::string search = key + *old;
    const std::string replacement = key + value;
    if (search.size() >= PARAMETER_TEXT_SIZE || replacement.size() >= PARAMETER_TEXT_SIZE) return std::nullopt;
    if (page.size() >= WORK_AREA_SIZE || page.find('\0') != std::string::npos) return std::nullopt;
    const std::string out = model_replace(page, search, replacement);
    if (out.size() >= WORK_AREA_SIZE) return std::nullopt;
    return out;
}

std::string read_whole(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char piece[4096];
    size_t count;
    while ((count = std::fread(piece, 1, sizeof piece, file)) > 0)
        bytes.append(piece, count);
    std::fclose(file);
    return bytes;
}

void check_replace_text(const std::vector<unsigned char>& text, unsigned size_choice, const std::string& search,
                        const std::string& replacement) {
    size_t size = text.size() == 0 ? 0 : size_choice % (text.size() + 1);
    GuardedBuffer buffer(size);
    if (size > 0) std::memcpy(buffer.data(), text.data(), size);
    const std::string before(buffer.data(), size);
    const unsigned result = replaceText(buffer.data(), static_cast<int>(size), search.c_str(), replacement.c_str());
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "replaceText wrote past the buffer");
    const std::string after(buffer.data(), size);

    std::string expected = before;
    unsigned expected_result = 1;
    if (!search.empty() && size > 0) {
        const std::string out = model_replace(before.substr(0, WORK_AREA_SIZE), search, replacement);
        const std::string copied = out.substr(0, out.find('\0'));
        if (out.size() >= WORK_AREA_SIZE || copied.size() >= size) {
            expected_result = 0;
        } else {
            expected.replace(0, copied.size() + 1, copied + '\0');
        }
    }
    if (result != expected_result) fuzz_fail(TARGET_NAME, "replaceText answers " + std::to_string(result));
    if (after != expected) fuzz_fail(TARGET_NAME, "replaceText made another text than the plain replacement");
}

void check_file_value(const std::string& path, const std::string& file, unsigned out_size, const std::string& prefix) {
    constexpr char UNTOUCHED = 'u';
    GuardedBuffer out(out_size);
    std::memset(out.data(), UNTOUCHED, out_size);
    const FileString found = find_string_in_file(path.c_str(), out.data(), out_size, prefix.c_str(), "&\"\r\n");
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "the file value was written past its buffer");
    const std::optional<std::string> value = model_file_value(file, prefix, "&\"\r\n");
    const FileString expected = !value                          ? FileString::NOT_FOUND
                                : value->size() + 1 <= out_size ? FileString::COPIED
                                                                : FileString::TOO_LONG;
    if (found != expected) fuzz_fail(TARGET_NAME, "the value search found otherwise than the model");
    const std::string buffer(out.data(), out_size);
    if (found == FileString::COPIED ? buffer.substr(0, value->size() + 1) != *value + '\0'
                                    : buffer != std::string(out_size, UNTOUCHED)) {
        fuzz_fail(TARGET_NAME, "the value search left other bytes than the model");
    }
}

void check_page_rewrite(const std::string& path, const std::string& parm, const std::string& value) {
    const std::string before = read_whole(path);
    const unsigned result = replaceURLParmValueInHTMLFile(path.c_str(), parm.c_str(), value.c_str());
    const std::string after = read_whole(path);
    const std::optional<std::string> expected = model_page_rewrite(before, parm, value);
    if (result != (expected ? 1u : 0u)) fuzz_fail(TARGET_NAME, "the page rewrite answers " + std::to_string(result));
    if (after != (expected ? *expected : before))
        fuzz_fail(TARGET_NAME, "the rewritten page is not the plain replacement");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    unsigned size_choice = input.byte();
    size_choice |= static_cast<unsigned>(input.byte()) << 8;
    unsigned out_size = input.byte() % 40;
    std::string search = input.text();
    std::string replacement = input.text();
    std::vector<unsigned char> text = input.rest();

    check_replace_text(text, size_choice, search, replacement);
    const std::string& path = write_scratch_file(text);
    check_file_value(path, std::string(text.begin(), text.end()), out_size, search.empty() ? "v=" : search);
    check_page_rewrite(path, search, replacement);
    return 0;
}
