// Times our INI text parse building sections against inih parsing the same
// bytes with a callback that copies every key and value, and the throughput of
// the INI envelope. Both parsers read the same text from memory, left
// untouched: ours through parse_ini_block, inih through ini_parse_string.
// After one untimed warm-up parse each (the heap's first growth), the runs
// alternate between the two, taking turns at going first; medians are reported.
// The time of a parse excludes freeing what it built.
//
// Usage: ini_vs_inih [runs]   (default 7, at least 3)
#include <ini.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_timing.h"
#include "config/text/cfgsection.h"
#include "config/text/ini_parse.h"
#include "config/text/ini_section_builder.h"
#include "config/envelope/inicrypt.h"

namespace {

constexpr unsigned SECTION_COUNT = 100000;
constexpr unsigned ENVELOPE_BYTES = 20u * 1000u * 1000u;

// A fixed linear congruential sequence, so the text is the same on every run.
class Sequence {
public:
    unsigned below(unsigned bound) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>((state_ >> 33) % bound);
    }

private:
    uint64_t state_ = 20261216;
};

// Appends length value characters (letters, digits, spaces inside, no
// character either parser gives a meaning to).
void append_value(std::string& text, unsigned length, Sequence& sequence) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ./_-";
    for (unsigned i = 0; i < length; ++i) {
        char c = alphabet[sequence.below(sizeof alphabet - 1)];
        if (c == ' ' && (i == 0 || i + 1 == length)) c = 'x';
        text += c;
    }
}

// About 20 MB of INI text: SECTION_COUNT sections of 1 to 5 entries each, values
// short (1-24 bytes) or long (100-180 bytes, inside inih's 200-byte line limit),
// with some blank lines and comments between them.
std::string generate_text() {
    Sequence sequence;
    std::string text;
    text.reserve(22u * 1000u * 1000u);
    char line[64];
    for (unsigned section = 0; section < SECTION_COUNT; ++section) {
        std::snprintf(line, sizeof line, "[section_%06u]\n", section);
        text += line;
        const unsigned entries = 1 + sequence.below(5);
        for (unsigned entry = 0; entry < entries; ++entry) {
            std::snprintf(line, sizeof line, entry % 2 == 0 ? "key_%u=" : "setting.%u = ", entry);
            text += line;
            const bool long_value = sequence.below(100) < 31;
            append_value(text, long_value ? 100 + sequence.below(81) : 1 + sequence.below(24), sequence);
            text += '\n';
        }
        if (sequence.below(8) == 0) text += "; a comment line\n";
        if (sequence.below(4) == 0) text += '\n';
    }
    return text;
}

struct Counts {
    unsigned long sections = 0;
    unsigned long entries = 0;
};

// Keeps the sections our parse builds.
class SectionKeeper : public c_cfg_section_builder {
public:
    std::vector<std::unique_ptr<c_cfg_section>> sections;

    Counts counts() const {
        Counts counts{sections.size(), 0};
        for (const auto& section : sections)
            for (c_cfg_entry* entry = section->first_entry(); entry != nullptr; entry = section->next_entry(entry))
                ++counts.entries;
        return counts;
    }

protected:
    bool take_section(c_cfg_section* section) override {
        sections.emplace_back(section);
        return true;
    }
};

// What inih's callback keeps: a copy of every section name, key and value.
struct InihSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

struct InihKeeper {
    std::vector<InihSection> sections;

    Counts counts() const {
        Counts counts{sections.size(), 0};
        for (const auto& section : sections)
            counts.entries += section.entries.size();
        return counts;
    }
};

// inih calls back per entry with its section's name; a new name starts a new
// section (every generated section has a distinct name and at least one entry).
int keep_inih_entry(void* user, const char* section, const char* key, const char* value) {
    auto& keeper = *static_cast<InihKeeper*>(user);
    if (keeper.sections.empty() || keeper.sections.back().name != section) keeper.sections.push_back({section, {}});
    keeper.sections.back().entries.emplace_back(key, value);
    return 1;
}

[[noreturn]] void fail(const char* what) { fail_benchmark("ini_vs_inih", what); }

// Our parse of text into sections; returns its wall time and counts what it built.
double time_our_parse(const std::string& text, Counts& counts) {
    SectionKeeper keeper;
    const auto start = Clock::now();
    if (parse_ini_block(text.data(), text.size(), ';', keeper) != 1) fail("our parse failed");
    const double seconds = seconds_since(start);
    counts = keeper.counts();
    return seconds;
}

// inih's parse of text with the copying callback; returns its wall time and counts what it kept.
double time_inih_parse(const std::string& text, Counts& counts) {
    InihKeeper keeper;
    const auto start = Clock::now();
    if (ini_parse_string(text.c_str(), keep_inih_entry, &keeper) != 0) fail("inih reported an error");
    const double seconds = seconds_since(start);
    counts = keeper.counts();
    return seconds;
}

// Encrypts and decrypts ENVELOPE_BYTES of the text runs times, checks the round
// trip and prints the median MB/s of each direction.
void time_envelope(const std::string& text, unsigned runs) {
    const unsigned length = ENVELOPE_BYTES;
    if (text.size() < length) fail("the text is shorter than the envelope sample");
    unsigned needed = 0;
    encryptIniFile(text.data(), length, nullptr, &needed, 1);
    if (needed == 0) fail("encryptIniFile gave no size");
    std::vector<char> sealed(needed);
    std::vector<char> opened(needed + 1);
    std::vector<double> encrypt_times;
    std::vector<double> decrypt_times;
    for (unsigned run = 0; run < runs; ++run) {
        unsigned sealed_size = needed;
        auto start = Clock::now();
        if (encryptIniFile(text.data(), length, sealed.data(), &sealed_size, 1) != 1) fail("encryptIniFile failed");
        encrypt_times.push_back(seconds_since(start));
        unsigned opened_size = static_cast<unsigned>(opened.size());
        an_ini_file_encrypted_flag kind = INI_NOT_DECRYPTABLE;
        start = Clock::now();
        if (decryptIniFile(sealed.data(), sealed_size, opened.data(), &opened_size, &kind) != 1) {
            fail("decryptIniFile failed");
        }
        decrypt_times.push_back(seconds_since(start));
        if (kind != INI_ENCRYPTED || opened_size != length ||
            !std::equal(text.data(), text.data() + length, opened.data())) {
            fail("the envelope did not give back the text");
        }
    }
    const double megabytes = length / 1e6;
    std::printf("envelope, %.1f MB: encrypt %.0f MB/s, decrypt %.0f MB/s (medians of %u)\n", megabytes,
                megabytes / median(encrypt_times), megabytes / median(decrypt_times), runs);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned runs = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 7;
    if (runs < 3) fail("runs must be at least 3");
    const std::string text = generate_text();
    std::printf("text: %.1f MB, %u sections, generated in memory; both parsers read it from memory\n",
                text.size() / 1e6, SECTION_COUNT);
    std::printf(
        "  ours: parse_ini_block into c_cfg_section objects; inih: ini_parse_string, callback copies into "
        "std::string\n");

    std::vector<double> ours;
    std::vector<double> inih;
    Counts our_counts;
    Counts inih_counts;
    time_our_parse(text, our_counts);
    time_inih_parse(text, inih_counts);
    for (unsigned run = 0; run < runs; ++run) {
        if (run % 2 == 0) ours.push_back(time_our_parse(text, our_counts));
        inih.push_back(time_inih_parse(text, inih_counts));
        if (run % 2 == 1) ours.push_back(time_our_parse(text, our_counts));
    }
    std::printf("ours: %lu sections, %lu entries; inih: %lu sections, %lu entries\n", our_counts.sections,
                our_counts.entries, inih_counts.sections, inih_counts.entries);
    if (our_counts.sections != inih_counts.sections || our_counts.entries != inih_counts.entries) {
        fail("the parsers found different sections or entries");
    }
    const double our_median = median(ours);
    const double inih_median = median(inih);
    std::printf("parse (median of %u after a warm-up, alternating): ours %.1f ms, inih %.1f ms, ours/inih %.2f\n", runs,
                our_median * 1e3, inih_median * 1e3, our_median / inih_median);

    time_envelope(text, runs);
    return 0;
}
