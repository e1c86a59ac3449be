// Compares the ICU collation behind UTCollation with ICU 72 called directly,
// on three corpora: real European words from word lists (runs of neighbouring
// entries, which share their stems, with case and accent variants; pairs of
// neighbours and pairs drawn at random), the same words in ISO-8859-1 (those
// it holds; ICU is given their UTF-8 form), and short texts of random code
// points from six scripts. Each pair is compared and both texts given sort keys,
// through UTCollation (trancmp, sortkey_prefix) and through ucol_strcollUTF8
// and ucol_getSortKey on the same collator (the one the ICU collation opened:
// our ICU build runs on the same ICU 72). The UTF-16 copies that
// ucol_getSortKey needs are made before timing. The sides take turns, chunk
// of pairs after chunk, round after round, timed in processor time; prints
// for each corpus the median time of each phase and the ratios, and checks
// that both sides order every pair alike and give every text the same key
// bytes.
//
// Usage: icu_collation_vs_icu WORD_PAIRS RANDOM_PAIRS WORD_LIST...   (KORVA17
// names the folder of our ICU build; bench/icu-collation-vs-icu.sh sets it)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "collate/utcollation.h"
#include "collate_icu/icu_collation.h"
#include "collate_icu/utcollation_icu.h"
#include "convert/utf8.h"
#include "icu_direct.h"
#include "runtime_locale/utlocale.h"
#include "word_corpus.h"

namespace {

constexpr unsigned TEXT_COUNT = 4096;
constexpr unsigned WORD_RUN = 16;
constexpr unsigned NEIGHBOURHOOD = 4;
constexpr unsigned KEY_SIZE = 512;
constexpr unsigned ROUNDS = 11;
constexpr size_t CHUNK = 4096;

// Code point ranges the texts draw from: ASCII letters, Latin-1 letters,
// Greek, Cyrillic, CJK and Hangul.
const std::pair<char32_t, char32_t> SCRIPTS[] = {
    {'a', 'z'}, {'A', 'Z'}, {0xC0, 0xFF}, {0x391, 0x3C9}, {0x410, 0x44F}, {0x4E00, 0x4FFF}, {0xAC00, 0xAD00},
};

void append_utf8(std::string& out, char32_t c) {
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), utf8_encode(bytes, sizeof bytes, c));
}

// The first `count` characters of a UTF-8 text.
std::string leading_characters(const std::string& text, unsigned count) {
    size_t end = 0;
    for (unsigned n = 0; n < count && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

// Texts of 3 to 16 characters, each character from a script picked at random
// (one script per word, words of 1 to 6 characters, some texts sharing a start).
std::vector<std::string> make_texts(std::mt19937& random) {
    std::vector<std::string> texts;
    std::uniform_int_distribution<unsigned> script_of(0, std::size(SCRIPTS) - 1);
    std::uniform_int_distribution<unsigned> length_of(3, 16);
    for (unsigned i = 0; i < TEXT_COUNT; ++i) {
        std::string text = i > 0 && random() % 4 == 0 ? leading_characters(texts[random() % i], 2) : "";
        const unsigned length = length_of(random);
        auto script = SCRIPTS[script_of(random)];
        for (unsigned n = 0; n < length; ++n) {
            if (random() % 6 == 0) {
                script = SCRIPTS[script_of(random)];
                text += ' ';
            }
            append_utf8(text, script.first + random() % (script.second - script.first + 1));
        }
        texts.push_back(text);
    }
    return texts;
}

int sign_of(int value) { return (value > 0) - (value < 0); }

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

unsigned size_of(const std::string& text) { return static_cast<unsigned>(text.size()); }

using Pairs = std::vector<std::pair<unsigned, unsigned>>;

// Pairs of texts drawn at random.
Pairs random_pairs(unsigned pairs, size_t texts, std::mt19937& random) {
    Pairs chosen(pairs);
    for (auto& pair : chosen)
        pair = {static_cast<unsigned>(random() % texts), static_cast<unsigned>(random() % texts)};
    return chosen;
}

// Half the pairs are a text and one of its next NEIGHBOURHOOD texts (a shared
// stem, or a variant), half are drawn at random.
Pairs word_pairs(unsigned pairs, size_t texts, std::mt19937& random) {
    Pairs chosen = random_pairs(pairs, texts, random);
    for (size_t i = 0; i < chosen.size(); i += 2) {
        const unsigned first = chosen[i].first;
        chosen[i].second = static_cast<unsigned>(std::min<size_t>(first + 1 + random() % NEIGHBOURHOOD, texts - 1));
    }
    return chosen;
}

// The texts in ISO-8859-1, those that have every character in it (each UTF-16
// unit below 256 is its byte); their UTF-8 forms go to utf8.
std::vector<std::string> latin1_texts(const std::vector<std::string>& texts, std::vector<std::string>& utf8) {
    const std::vector<std::u16string> texts16 = icu_utf16_copies(texts);
    std::vector<std::string> latin1;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts16[i].empty() ||
            std::any_of(texts16[i].begin(), texts16[i].end(), [](char16_t u) { return u > 0xFF; }))
            continue;
        latin1.emplace_back(texts16[i].begin(), texts16[i].end());
        utf8.push_back(texts[i]);
    }
    return latin1;
}

// Times both sides on the chosen pairs of texts and prints the corpus's row:
// UTCollation on texts (in its charset), ICU on their UTF-8 forms utf8. True
// when both sides order every pair alike and key every text alike.
bool measure(const char* corpus, const UTCollation& collation, void* collator, const std::vector<std::string>& texts,
             const std::vector<std::string>& utf8, const Pairs& chosen) {
    const std::vector<std::u16string> texts16 = icu_utf16_copies(utf8);
    const size_t pairs = chosen.size();
    // Each round goes through the pairs CHUNK at a time, the sides taking
    // turns on every chunk (which goes first alternates), so that both meet
    // the same load; times are processor time, which other processes' turns
    // do not inflate. Each phase is reported by the median of its rounds.
    std::vector<signed char> ours(pairs);
    std::vector<signed char> direct(pairs);
    uint64_t our_key_bytes = 0;
    uint64_t direct_key_bytes = 0;
    std::vector<double> our_compare(ROUNDS), our_keys(ROUNDS), direct_compare(ROUNDS), direct_keys(ROUNDS);
    for (unsigned round = 0; round < ROUNDS; ++round) {
        our_key_bytes = 0;
        direct_key_bytes = 0;
        for (size_t begin = 0, chunk = 0; begin < pairs; begin += CHUNK, ++chunk) {
            const size_t end = std::min(begin + CHUNK, pairs);
            const auto our_side = [&] {
                std::clock_t start = std::clock();
                for (size_t i = begin; i < end; ++i) {
                    const std::string& a = texts[chosen[i].first];
                    const std::string& b = texts[chosen[i].second];
                    ours[i] = static_cast<signed char>(
                        sign_of(collation->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b))));
                }
                our_compare[round] += processor_seconds_since(start);
                start = std::clock();
                unsigned char key[KEY_SIZE];
                for (size_t i = begin; i < end; ++i) {
                    for (unsigned which : {chosen[i].first, chosen[i].second}) {
                        our_key_bytes +=
                            collation->sortkey_prefix(key, KEY_SIZE, bytes_of(texts[which]), size_of(texts[which]));
                    }
                }
                our_keys[round] += processor_seconds_since(start);
            };
            const auto direct_side = [&] {
                std::clock_t start = std::clock();
                icu_direct_compare(collator, utf8, chosen, begin, end, direct);
                direct_compare[round] += processor_seconds_since(start);
                start = std::clock();
                direct_key_bytes += icu_direct_keys(collator, texts16, chosen, begin, end, KEY_SIZE);
                direct_keys[round] += processor_seconds_since(start);
            };
            if (chunk % 2 == 0) {
                our_side();
                direct_side();
            } else {
                direct_side();
                our_side();
            }
        }
    }

    unsigned disagreements = 0;
    for (size_t i = 0; i < pairs; ++i)
        disagreements += ours[i] != direct[i] ? 1 : 0;
    // Every text's key, byte for byte (the timed rounds key the same texts).
    unsigned different_keys = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        unsigned char key[KEY_SIZE];
        const unsigned length = collation->sortkey_prefix(key, KEY_SIZE, bytes_of(texts[i]), size_of(texts[i]));
        different_keys +=
            std::vector<unsigned char>(key, key + length) != icu_direct_key(collator, texts16[i], KEY_SIZE) ? 1 : 0;
    }
    // The ratios are taken round by round, each against the other side's time
    // of the same round, so that a drift in the machine's speed weighs on neither.
    std::vector<double> compare_ratios, keys_ratios, total_ratios, our_totals, direct_totals;
    for (unsigned round = 0; round < ROUNDS; ++round) {
        our_totals.push_back(our_compare[round] + our_keys[round]);
        direct_totals.push_back(direct_compare[round] + direct_keys[round]);
        compare_ratios.push_back(our_compare[round] / direct_compare[round]);
        keys_ratios.push_back(our_keys[round] / direct_keys[round]);
        total_ratios.push_back(our_totals[round] / direct_totals[round]);
    }
    const auto [compare_low, compare_high] = std::minmax_element(compare_ratios.begin(), compare_ratios.end());
    std::printf("%zu pairs of %s (%zu texts): compare + two sort keys each (processor time, median of %u rounds)\n",
                pairs, corpus, texts.size(), ROUNDS);
    std::printf("                                     compare      keys     total\n");
    std::printf("UTCollation (ICU collation):        %8.3f s %8.3f s %8.3f s  (%llu key bytes)\n", median(our_compare),
                median(our_keys), median(our_totals), static_cast<unsigned long long>(our_key_bytes));
    std::printf("ucol_strcollUTF8 + ucol_getSortKey: %8.3f s %8.3f s %8.3f s  (%llu key bytes)\n",
                median(direct_compare), median(direct_keys), median(direct_totals),
                static_cast<unsigned long long>(direct_key_bytes));
    std::printf("ratio, median of the rounds' ratios: %.2fx (compare %.2fx, range %.2f-%.2f; keys %.2fx)\n",
                median(total_ratios), median(compare_ratios), *compare_low, *compare_high, median(keys_ratios));
    std::printf("pairs ordered differently: %u\n", disagreements);
    std::printf("texts with different key bytes: %u of %zu\n\n", different_keys, texts.size());
    return disagreements == 0 && different_keys == 0 && our_key_bytes == direct_key_bytes;
}

// Sets the holder to the ICU collation of "UCA" on the charset (upper case
// first, accents respected); false when it holds none.
bool open_collation(UTCollation& holder, UTLocale& locale, const char* charset_label) {
    const CharsetInfo* charset = UTLocale::GetCharsetInfoFromLabel(charset_label, CS_LABEL_ALL_KINDS);
    return holder.do_set_collation(1, &locale, UTLocale::GetCollationInfoFromLabel("UCA"), charset, nullptr,
                                   UTCollationTailoring("CaseSensitivity=UpperFirst;AccentSensitivity=Respect"),
                                   0) != 0 &&
           holder.holds_icu_collation();
}

// The ICU collator of a holder's ICU collation.
void* collator_of(UTCollation& holder) { return static_cast<ICUCollation&>(holder.implementation()).collator; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icu_collation_vs_icu WORD_PAIRS RANDOM_PAIRS WORD_LIST...\n");
        return 2;
    }
    const unsigned word_pair_count = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const unsigned random_pair_count = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    if (word_pair_count == 0 || random_pair_count == 0) {
        std::fprintf(stderr, "icu_collation_vs_icu: the pair counts must be whole numbers above 0\n");
        return 2;
    }
    install_icu_collations();
    UTLocale locale;
    UTCollation collation(nullptr);
    UTCollation latin1_collation(nullptr);
    if (!open_collation(collation, locale, "UTF-8") || !open_collation(latin1_collation, locale, "ISO_8859-1:1987")) {
        std::fprintf(stderr, "no ICU collation: point KORVA17 at the folder of libqxicu17_r.so\n");
        return 2;
    }

    std::mt19937 random(2026);
    const std::vector<std::string> words =
        word_corpus(std::vector<std::string>(argv + 3, argv + argc), TEXT_COUNT, WORD_RUN, random);
    if (words.empty()) {
        std::fprintf(stderr, "no words in the word lists given\n");
        return 2;
    }
    std::vector<std::string> latin1_utf8;
    const std::vector<std::string> latin1_words = latin1_texts(words, latin1_utf8);
    const std::vector<std::string> code_points = make_texts(random);
    const bool words_agree = measure("real words", collation, collator_of(collation), words, words,
                                     word_pairs(word_pair_count, words.size(), random));
    const bool latin1_agree =
        measure("real words in ISO-8859-1", latin1_collation, collator_of(latin1_collation), latin1_words, latin1_utf8,
                word_pairs(word_pair_count, latin1_words.size(), random));
    const bool code_points_agree =
        measure("short mixed-script texts of random code points", collation, collator_of(collation), code_points,
                code_points, random_pairs(random_pair_count, code_points.size(), random));
    return words_agree && latin1_agree && code_points_agree ? 0 : 1;
}
