/*
 * Calls ICU directly for the collation benchmark, using a UCollator that the caller has already
 * opened and passes as void*. UTF-8 texts are converted to UTF-16 once, before timing. Pairs are
 * then compared on their UTF-8 form with ucol_strcollUTF8, and sort keys are made from the UTF-16
 * copies with ucol_getSortKey. Each result goes to the slot that has the same index as its pair in
 * chosen.
 */
#include "icu_direct.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>

std::vector<std::u16string> icu_utf16_copies(const std::vector<std::string>& texts) {
    std::vector<std::u16string> copies;
    for (const std::string& text : texts) {
        // text.size() UTF-16 units are always enough, since each UTF-8 byte gives at most one unit
        // (a 4-byte sequence gives two).
        std::u16string out(text.size(), u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                      static_cast<int32_t>(text.size()), &status);
        // A text that fails to convert, such as invalid UTF-8, gets an empty copy.
        out.resize(U_SUCCESS(status) ? length : 0);
        copies.push_back(out);
    }
    return copies;
}

void icu_direct_compare(void* collator_pointer, const std::vector<std::string>& texts,
                        const std::vector<std::pair<unsigned, unsigned>>& chosen, size_t begin, size_t end,
                        std::vector<signed char>& order) {
    const UCollator* collator = static_cast<const UCollator*>(collator_pointer);
    for (size_t i = begin; i < end; ++i) {
        const std::string& a = texts[chosen[i].first];
        const std::string& b = texts[chosen[i].second];
        UErrorCode status = U_ZERO_ERROR;
        // ICU returns -1, 0 or 1 here, so the narrowing cast keeps the sign that the other side's
        // sign_of produces.
        order[i] = static_cast<signed char>(ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()),
                                                             b.data(), static_cast<int32_t>(b.size()), &status));
    }
}

std::vector<uint8_t> icu_direct_key(void* collator_pointer, const std::u16string& text16, unsigned key_size) {
    std::vector<uint8_t> key(key_size);
    const int32_t length =
        ucol_getSortKey(static_cast<const UCollator*>(collator_pointer), reinterpret_cast<const UChar*>(text16.data()),
                        static_cast<int32_t>(text16.size()), key.data(), static_cast<int32_t>(key_size));
    // ICU reports the key's full length even when it exceeds the buffer, so it is capped. For
    // example, a 600-byte key with key_size 512 keeps 512 bytes.
    key.resize(std::min<size_t>(static_cast<size_t>(length), key_size));
    return key;
}

uint64_t icu_direct_keys(void* collator_pointer, const std::vector<std::u16string>& texts16,
                         const std::vector<std::pair<unsigned, unsigned>>& chosen, size_t begin, size_t end,
                         unsigned key_size) {
    const UCollator* collator = static_cast<const UCollator*>(collator_pointer);
    // One buffer is reused for every key. Only the lengths are kept.
    std::vector<uint8_t> key(key_size);
    uint64_t key_bytes = 0;
    for (size_t i = begin; i < end; ++i) {
        for (unsigned which : {chosen[i].first, chosen[i].second}) {
            const std::u16string& text = texts16[which];
            // This adds the full length ICU reports, uncapped, which for a long text can exceed
            // key_size.
            key_bytes += ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), key.data(), static_cast<int32_t>(key_size));
        }
    }
    return key_bytes;
}
