/*
 * Builds a benchmark corpus from UTF-8 word list files, sometimes adding a case or accent variant
 * after a word. Words go through UTF-16 so that ICU can map their case or decompose them, then
 * back to UTF-8. read_words loads each list, word_corpus copies runs of words from random lists
 * and positions, and variant_of picks one of four changes. All randomness comes from the caller's
 * generator, so the same seed and lists give the same corpus.
 */
#include "word_corpus.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <fstream>

namespace {

std::u16string to_utf16(const std::string& text) {
    // Each UTF-8 byte yields at most one UTF-16 unit, so text.size() units are always enough; a
    // failed conversion gives an empty string.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

std::string to_utf8(const std::u16string& text) {
    // Each UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair gives four bytes
    // from two units, so three bytes per unit always fit.
    std::string out(3 * text.size(), '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// The text in upper case (upper non-zero) or lower case, by ICU's root rules.
std::u16string cased(const std::u16string& text, bool upper) {
    // Case mapping can lengthen text (ß upper-cases to SS), hence the extra room; a result needing
    // more fails and is returned empty.
    std::u16string out(2 * text.size() + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const auto map = upper ? u_strToUpper : u_strToLower;
    const int32_t length =
        map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
            reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "", &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// The text decomposed, without its combining marks.
std::u16string without_accents(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    // NFD can split one unit into several, so the buffer is sized generously; on failure the loop
    // below adds nothing.
    std::u16string decomposed(4 * text.size() + 4, u'\0');
    const int32_t length =
        unorm2_normalize(nfd, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                         reinterpret_cast<UChar*>(decomposed.data()), static_cast<int32_t>(decomposed.size()), &status);
    std::u16string out;
    for (int32_t i = 0; U_SUCCESS(status) && i < length; ++i) {
        // Only nonspacing marks are dropped: "é" decomposes to e plus U+0301 and comes out as "e".
        if (u_charType(decomposed[static_cast<size_t>(i)]) != U_NON_SPACING_MARK)
            out += decomposed[static_cast<size_t>(i)];
    }
    return out;
}

// A variant of the word in case or accents, picked at random; "" when the
// picked one is the word itself.
std::string variant_of(const std::string& word, std::mt19937& random) {
    const std::u16string text = to_utf16(word);
    std::u16string variant;
    switch (random() % 4) {
        case 0:
            variant = cased(text, true);
            break;
        case 1:
            variant = cased(text, false);
            break;
        case 2:
            variant = cased(text.substr(0, 1), true) + text.substr(1);
            break;
        default:
            variant = without_accents(text);
            break;
    }
    // An unchanged variant is returned as "", which word_corpus takes as no variant.
    return variant == text ? std::string() : to_utf8(variant);
}

std::vector<std::string> read_words(const std::string& path) {
    std::vector<std::string> words;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "word corpus: cannot read %s\n", path.c_str());
        return words;
    }
    for (std::string line; std::getline(in, line);) {
        // Empty lines are skipped, so every stored word is non-empty.
        if (!line.empty()) words.push_back(line);
    }
    return words;
}

}  // namespace

std::vector<std::string> word_corpus(const std::vector<std::string>& list_paths, unsigned count, unsigned run,
                                     std::mt19937& random) {
    std::vector<std::vector<std::string>> lists;
    for (const std::string& path : list_paths) {
        std::vector<std::string> words = read_words(path);
        // Dropping empty lists keeps the random() % list.size() below from dividing by zero.
        if (!words.empty()) lists.push_back(std::move(words));
    }
    std::vector<std::string> texts;
    while (!lists.empty() && texts.size() < count) {
        const std::vector<std::string>& list = lists[random() % lists.size()];
        for (size_t at = random() % list.size(), end = at + run; at < end && at < list.size() && texts.size() < count;
             ++at) {
            texts.push_back(list[at]);
            // A variant is tried about one time in three, never once count is reached: with count
            // 5 and a fifth word just added, the loop moves on, so the result never exceeds count.
            if (random() % 3 != 0 || texts.size() == count) continue;
            std::string variant = variant_of(list[at], random);
            if (!variant.empty()) texts.push_back(std::move(variant));
        }
    }
    return texts;
}
