/*
 * Builds version records and embeds them in filler bytes: a record is MARKER, one NUL-ended
 * key=value string per entry in order, an extra NUL ending the list, the extension data and a
 * final NUL.
 */
#include "support/version_record_fixture.h"

#include <string>

namespace {

constexpr std::string_view MARKER = "@@==Version==@1@";

std::string filler(std::size_t count) {
    std::string bytes(count, '\0');
    // Cycles through the 20 bytes of the literal, its closing NUL included; filler(3) is "ELF".
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>("ELF\x7f binary filler "[i % 20]);
    return bytes;
}

}  // namespace

std::string version_record(const VersionEntries& entries, std::string_view extension_data) {
    std::string record(MARKER);
    for (const auto& [key, value] : entries) {
        record += key;
        record += '=';
        record += value;
        record += '\0';
    }
    record += '\0';
    record += extension_data;
    record += '\0';
    return record;
}

std::string product_version_record(std::string_view module, int major, int minor, int patch, int build,
                                   std::string_view uname) {
    // Every value is fixed except module, the four numbers and uname, so tests vary only those.
    const VersionEntries entries = {
        {"MODULE", std::string(module)},
        {"VERSION_CLASS", "GA"},
        {"VERSION_MAJOR", std::to_string(major)},
        {"VERSION_MINOR", std::to_string(minor)},
        {"VERSION_PATCH", std::to_string(patch)},
        {"BUILD_NUMBER", std::to_string(build)},
        {"POINTERSIZE", "32"},
        {"PLATFORM", "sun"},
        {"DATE", "2024/01/31"},
        {"TIME", "12:34:56"},
        {"HOST", "fixturehost"},
        {"THREADS", "posix"},
        {"PRODUCTION", "production"},
        {"COMPILER", "sun_native"},
        {"UNAME", std::string(uname)},
        {"IDENT", "fixture build"},
        {"COPYRIGHT", "fixture notice"},
        {"EXTENSIONS", "A8"},
    };
    return version_record(entries, std::string_view("ABCDEFGH", 8));
}

std::string bytes_with_record_at(std::string_view record, std::size_t offset, std::size_t trailing) {
    // The record starts at byte offset, and the result is offset + record size + trailing bytes
    // long.
    return filler(offset) + std::string(record) + filler(trailing);
}
