// pagegen's page utilities on arbitrary bytes: the text replacement over a
// guarded buffer, the value search of a small file, and the rewrite of a page
// file. Oracles: nothing is written past a buffer's size; a refused
// replacement leaves the text unchanged and one that changed it leaves a NUL
// within the size; a copied value fits its buffer; a page that is not rewritten keeps
// its bytes, and a rewritten one holds at most 8191 bytes.
//
// Input: two size bytes (low first), an out-size byte, then the search text and the
// replacement, each ended by a zero byte, then the text.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "page_rewrite.h"
#include "string_from_file.h"

namespace {

constexpr const char* TARGET_NAME = "page_text";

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
    std::string before(buffer.data(), size);
    unsigned result = replaceText(buffer.data(), static_cast<int>(size), search.c_str(), replacement.c_str());
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, "replaceText wrote past the buffer");
    bool changed = std::string(buffer.data(), size) != before;
    if (result == 0 && changed) fuzz_fail(TARGET_NAME, "a refused replacement changed the text");
    if (result == 1 && changed && std::memchr(buffer.data(), '\0', size) == nullptr) {
        fuzz_fail(TARGET_NAME, "a replacement left no NUL within the size");
    }
}

void check_file_value(const std::string& path, unsigned out_size, const std::string& prefix) {
    GuardedBuffer out(out_size);
    std::memset(out.data(), 'u', out_size);
    FileString found = find_string_in_file(path.c_str(), out.data(), out_size, prefix.c_str(), "&\"\r\n");
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "the file value was written past its buffer");
    if (found == FileString::COPIED && std::memchr(out.data(), '\0', out_size) == nullptr) {
        fuzz_fail(TARGET_NAME, "a copied file value has no NUL within its buffer");
    }
}

void check_page_rewrite(const std::string& path, const std::string& parm, const std::string& value) {
    std::string before = read_whole(path);
    unsigned result = replaceURLParmValueInHTMLFile(path.c_str(), parm.c_str(), value.c_str());
    std::string after = read_whole(path);
    if (result == 0 && after != before) fuzz_fail(TARGET_NAME, "a page that was not rewritten changed");
    if (result == 1 && after.size() >= PAGE_REWRITE_AREA_SIZE) fuzz_fail(TARGET_NAME, "a rewritten page is too long");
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
    check_file_value(path, out_size, search.empty() ? "v=" : search);
    check_page_rewrite(path, search, replacement);
    return 0;
}
