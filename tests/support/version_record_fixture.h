// Builds the bytes of files that hold version records, for tests of the record
// reader and of installation detection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using VersionEntries = std::vector<std::pair<std::string, std::string>>;

// A record: the marker, each entry as "key=value" and a NUL, the empty string
// that ends the entries, the extension data and the final NUL. The entries are
// taken as given (put "MODULE" first for a valid record).
std::string version_record(const VersionEntries& entries, std::string_view extension_data = {});

// A record laid out like the product's own: the 18 entries from MODULE to
// EXTENSIONS="A8" with the given numbers, UNAME uname, and 8 bytes of extension A.
std::string product_version_record(std::string_view module, int major, int minor, int patch, int build,
                                   std::string_view uname = "Linux fixture 6.1 x86_64");

// File bytes with record placed at offset: filler bytes before it and `trailing`
// filler bytes after it. The filler never forms a marker.
std::string bytes_with_record_at(std::string_view record, std::size_t offset, std::size_t trailing = 64);
