// ICU 72 called directly, for the ICU collation benchmark. Kept apart from the
// library's headers, which declare the few ICU types they need themselves.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The UTF-16 form of each UTF-8 text ("" for one that does not convert).
std::vector<std::u16string> icu_utf16_copies(const std::vector<std::string>& texts);

// The signs of ucol_strcollUTF8 on the chosen pairs [begin, end), into the
// same places of order. collator is an open ICU 72 UCollator.
void icu_direct_compare(void* collator, const std::vector<std::string>& texts,
                        const std::vector<std::pair<unsigned, unsigned>>& chosen, size_t begin, size_t end,
                        std::vector<signed char>& order);

// The sort key of one text through ucol_getSortKey into a buffer of key_size
// bytes: the bytes ICU wrote (cut at key_size).
std::vector<uint8_t> icu_direct_key(void* collator, const std::u16string& text16, unsigned key_size);

// The sort keys of both texts of each chosen pair in [begin, end), from
// their UTF-16 copies, through ucol_getSortKey into a buffer of key_size
// bytes. Returns the key bytes made.
uint64_t icu_direct_keys(void* collator, const std::vector<std::u16string>& texts16,
                         const std::vector<std::pair<unsigned, unsigned>>& chosen, size_t begin, size_t end,
                         unsigned key_size);
