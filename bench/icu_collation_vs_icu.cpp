// Compares the ICU collation behind UTCollation with ICU 72 called directly:
// 1,000,000 pairs of short mixed-script UTF-8 texts, each pair compared and
// both texts given sort keys, through UTCollation (trancmp, sortkey_prefix)
// and through ucol_strcollUTF8 and ucol_getSortKey on the same collator (the
// one the ICU collation opened: our ICU build runs on the same ICU 72). The
// UTF-16 copies that ucol_getSortKey needs are made before timing. The sides
// take turns, round after round; prints the median time of each phase and the
// ratios, and checks that both sides order every pair alike and give every
// text the same key bytes.
//
// Usage: icu_collation_vs_icu [pairs]   (KORVA17 names the folder of our ICU build;
// bench/icu-collation-vs-icu.sh sets it)
#include <cstdio>
#include <cstdlib>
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

namespace {

constexpr unsigned TEXT_COUNT = 4096;
constexpr unsigned KEY_SIZE = 512;
constexpr unsigned ROUNDS = 7;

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

}  // namespace

int main(int argc, char** argv) {
    const unsigned pairs = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    install_icu_collations();
    UTLocale locale;
    UTCollation collation(nullptr);
    const CharsetInfo* utf8 = UTLocale::GetCharsetInfoFromLabel("UTF-8", CS_LABEL_ALL_KINDS);
    if (collation.do_set_collation(1, &locale, UTLocale::GetCollationInfoFromLabel("UCA"), utf8, nullptr,
                                   UTCollationTailoring("CaseSensitivity=UpperFirst;AccentSensitivity=Respect"),
                                   0) == 0 ||
        !collation.holds_icu_collation()) {
        std::fprintf(stderr, "no ICU collation: point KORVA17 at the folder of libqxicu17_r.so\n");
        return 2;
    }
    void* collator = static_cast<ICUCollation&>(collation.implementation()).collator;

    std::mt19937 random(2026);
    const std::vector<std::string> texts = make_texts(random);
    const std::vector<std::u16string> texts16 = icu_utf16_copies(texts);
    std::vector<std::pair<unsigned, unsigned>> chosen(pairs);
    for (auto& pair : chosen)
        pair = {random() % TEXT_COUNT, random() % TEXT_COUNT};

    // The sides take turns, ROUNDS times; each phase is reported by the median
    // of its rounds.
    std::vector<signed char> ours(pairs);
    std::vector<signed char> direct(pairs);
    uint64_t our_key_bytes = 0;
    uint64_t direct_key_bytes = 0;
    std::vector<double> our_compare, our_keys, direct_compare, direct_keys;
    for (unsigned round = 0; round < ROUNDS; ++round) {
        Clock::time_point start = Clock::now();
        for (unsigned i = 0; i < pairs; ++i) {
            const std::string& a = texts[chosen[i].first];
            const std::string& b = texts[chosen[i].second];
            ours[i] =
                static_cast<signed char>(sign_of(collation->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b))));
        }
        our_compare.push_back(seconds_since(start));
        start = Clock::now();
        our_key_bytes = 0;
        unsigned char key[KEY_SIZE];
        for (const auto& pair : chosen) {
            for (unsigned which : {pair.first, pair.second}) {
                our_key_bytes +=
                    collation->sortkey_prefix(key, KEY_SIZE, bytes_of(texts[which]), size_of(texts[which]));
            }
        }
        our_keys.push_back(seconds_since(start));

        start = Clock::now();
        icu_direct_compare(collator, texts, chosen, direct);
        direct_compare.push_back(seconds_since(start));
        start = Clock::now();
        direct_key_bytes = icu_direct_keys(collator, texts16, chosen, KEY_SIZE);
        direct_keys.push_back(seconds_since(start));
    }

    unsigned disagreements = 0;
    for (unsigned i = 0; i < pairs; ++i)
        disagreements += ours[i] != direct[i] ? 1 : 0;
    // Every text's key, byte for byte (the timed rounds key the same texts).
    unsigned different_keys = 0;
    for (unsigned i = 0; i < TEXT_COUNT; ++i) {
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
    const double compare_ours = median(our_compare), keys_ours = median(our_keys);
    const double compare_direct = median(direct_compare), keys_direct = median(direct_keys);
    const double our_seconds = median(our_totals);
    const double direct_seconds = median(direct_totals);
    std::printf("%u pairs of short mixed-script UTF-8 texts: compare + two sort keys each (median of %u rounds)\n",
                pairs, ROUNDS);
    std::printf("                                     compare      keys     total\n");
    std::printf("UTCollation (ICU collation):        %8.3f s %8.3f s %8.3f s  (%llu key bytes)\n", compare_ours,
                keys_ours, our_seconds, static_cast<unsigned long long>(our_key_bytes));
    std::printf("ucol_strcollUTF8 + ucol_getSortKey: %8.3f s %8.3f s %8.3f s  (%llu key bytes)\n", compare_direct,
                keys_direct, direct_seconds, static_cast<unsigned long long>(direct_key_bytes));
    std::printf("ratio, median of the rounds' ratios: %.2fx (compare %.2fx, keys %.2fx)\n", median(total_ratios),
                median(compare_ratios), median(keys_ratios));
    std::printf("pairs ordered differently: %u\n", disagreements);
    std::printf("texts with different key bytes: %u of %u\n", different_keys, TEXT_COUNT);
    return disagreements == 0 && different_keys == 0 && our_key_bytes == direct_key_bytes ? 0 : 1;
}
