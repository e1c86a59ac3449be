// Every converter and the pivot, chosen by character-set pair through the
// converter holder. Oracle: converting the text in random pieces with random
// output windows (odd and even addresses, flush with the last piece or in an
// empty call afterwards) gives the same bytes and result as converting it in
// one call, and the same status bits when no stop option is set; no call
// writes outside its window or breaks the call contract.
//
// Input: source row, target row, options, a seed for the cuts, then the text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion_in_chunks.h"
#include "convert/csconv_holder.h"
#include "fuzz_support.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "converter";
constexpr size_t LARGEST_WINDOW = 24;

// The ICU build is found through KORVA17 (the replay test and scripts/fuzz.sh
// point it at the build's bin folder); without it the ICU pairs fall back to
// the last-resort converter, which is fuzzed as well.
UTLocale& fuzz_locale() {
    static UTLocale locale;
    return locale;
}

// A small fast generator for the cuts, seeded from the input so that every
// run of an input cuts it the same way.
class Cuts {
public:
    explicit Cuts(uint64_t seed) : state_(seed | 1) {}
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    size_t below(size_t limit) { return limit == 0 ? 0 : static_cast<size_t>(next() % limit); }
    // Mostly tiny sizes, where the edge cases are, sometimes larger ones.
    size_t size_up_to(size_t limit) { return next() % 4 == 0 ? below(limit + 1) : below(limit < 4 ? limit + 1 : 5); }

private:
    uint64_t state_;
};

std::string describe(const CharsetInfo* source, const CharsetInfo* target, uint32_t options) {
    return std::string(source->labels[0].label) + " -> " + target->labels[0].label + ", options " +
           std::to_string(options);
}

a_conversion_outcome convert_in_one_call(CharsetConverterBase& converter, const std::vector<unsigned char>& text,
                                         const std::string& pair) {
    PivotBuffer pivot;
    std::vector<unsigned char> output(text.size() * 8 + 64);
    void* out = output.data();
    const void* in = text.data();
    a_conversion_outcome outcome;
    outcome.result =
        converter.ContinueConvert(pivot, &out, output.data() + output.size(), &in, text.data() + text.size(), 1);
    if (outcome.result == CONV_BUFFER_OVERRUN) {
        fuzz_fail(TARGET_NAME, pair + ": one call with room to spare did not finish");
    }
    outcome.output.assign(output.data(), static_cast<unsigned char*>(out));
    outcome.status = converter.status;
    return outcome;
}

a_conversion_outcome convert_in_pieces(CharsetConverterBase& converter, const std::vector<unsigned char>& text,
                                       Cuts& cuts, const std::string& pair) {
    PivotBuffer pivot;
    a_conversion_outcome outcome;
    a_piece_layout layout;
    layout.next_output_size = [&cuts] { return 1 + cuts.size_up_to(LARGEST_WINDOW - 1); };
    const bool flush_with_last_piece = cuts.below(2) == 0;
    std::string breach;
    size_t position = 0;
    bool going = true;
    while (going) {
        size_t piece = cuts.size_up_to(text.size() - position);
        bool last = position + piece == text.size();
        layout.odd_input = cuts.below(2) == 1;
        layout.odd_output = cuts.below(2) == 1;
        unsigned flush = last && flush_with_last_piece ? 1 : 0;
        going = feed_piece(converter, pivot, text.data() + position, piece, flush, layout, outcome, breach);
        position += piece;
        if (going && last) {
            if (!flush_with_last_piece) {
                going = feed_piece(converter, pivot, nullptr, 0, 1, layout, outcome, breach);
            }
            break;
        }
    }
    if (!breach.empty()) fuzz_fail(TARGET_NAME, pair + ": " + breach);
    outcome.status = converter.status;
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const CharsetInfo* source = &UTLocale::_charset_info[input.byte() % UTLocale::num_charsets()];
    const CharsetInfo* target = &UTLocale::_charset_info[input.byte() % UTLocale::num_charsets()];
    const uint8_t option_byte = input.byte();
    const uint32_t options = (option_byte & 0x80) != 0 ? option_byte & 7 : 0;
    Cuts cuts(input.u64());
    const std::vector<unsigned char> text = input.rest();
    const std::string pair = describe(source, target, options);

    UTLocale& locale = fuzz_locale();
    CharsetConverter whole(&locale, target, source);
    whole.get()->options = options;
    whole.get()->Reset();
    const a_conversion_outcome expected = convert_in_one_call(*whole.get(), text, pair);

    CharsetConverter pieces(&locale, target, source);
    pieces.get()->options = options;
    pieces.get()->Reset();
    a_conversion_outcome got = convert_in_pieces(*pieces.get(), text, cuts, pair);
    if (options != 0) {
        got.status = expected.status;
    }
    if (!(got == expected)) {
        std::ostringstream message;
        message << pair << "\n  pieces:   " << got << "\n  one call: " << expected;
        fuzz_fail(TARGET_NAME, message.str());
    }
    return 0;
}
