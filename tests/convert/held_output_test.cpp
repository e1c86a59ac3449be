// A converter that holds part of a character it could not deliver (half a
// code unit, the rest of a character cut by the end of the output, bytes kept
// in ICU's overflow buffer) answers a call with no output space with
// CONV_BUFFER_OVERRUN and writes nothing, flushing or not; the next call with
// room delivers the rest. Expected bytes: uconv -f ISO-8859-1 -t UTF-16LE and
// -t UTF-16BE.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/csconv_holder.h"
#include "convert/csconv_swap.h"
#include "support/builtin_locale.h"
#include "conversion_in_chunks.h"

namespace {

using bytes = std::vector<unsigned char>;

// "abcde" in both byte orders of UTF-16.
const bytes ABCDE_LE = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x64, 0x00, 0x65, 0x00};
const bytes ABCDE_BE = {0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x64, 0x00, 0x65};
const bytes ABCDE = {'a', 'b', 'c', 'd', 'e'};

// The converter under test: the byte-order swapper (which the factory never
// keeps) when the rows are the same, else the one the holder chooses.
struct a_converter_under_test {
    std::optional<CharsetConverter> holder;
    std::unique_ptr<UTF16SwapEndianCharsetConverter> swapper;

    a_converter_under_test(const char* target, const char* source) {
        if (row(target) == row(source)) {
            swapper = std::make_unique<UTF16SwapEndianCharsetConverter>(&locale_with_icu(), row(target), row(source));
        } else {
            holder.emplace(&locale_with_icu(), row(target), row(source));
        }
        get().Reset();
    }
    ~a_converter_under_test() {
        if (holder) holder->close();
    }
    CharsetConverterBase& get() { return swapper ? *swapper : *holder->get(); }
};

}  // namespace

TEST(HeldOutput, NoOutputSpaceWithAPartHeldAsksForMoreRoomAndWritesNothing) {
    const struct {
        const char* name;
        const char* source;
        const char* target;
        bytes input;
        bytes expected;
    } cases[] = {
        {"single-byte map (half a unit)", "ISO_8859-1:1987", "UTF-16LE", ABCDE, ABCDE_LE},
        {"byte-order swapper (half a unit)", "UTF-16LE", "UTF-16LE", ABCDE_LE, ABCDE_BE},
        {"staged UTF-8 (pending output)", "UTF-8", "UTF-16LE", ABCDE, ABCDE_LE},
        {"ICU out of UTF-16 (its overflow)", "UTF-16LE", "UTF-16BE", ABCDE_LE, ABCDE_BE},
        {"pivot into ICU (its overflow)", "ISO_8859-1:1987", "UTF-16BE", ABCDE, ABCDE_BE},
        {"pivot into ICU from UTF-8", "UTF-8", "UTF-16BE", ABCDE, ABCDE_BE},
    };
    for (const auto& c : cases) {
        for (unsigned flush : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.name) + (flush ? ", flushing" : ", not flushing"));
            a_converter_under_test converter(c.target, c.source);
            PivotBuffer pivot;
            unsigned char out[32];
            std::fill(std::begin(out), std::end(out), GUARD_BYTE);
            const void* in = c.input.data();
            const void* in_end = c.input.data() + c.input.size();

            // Nine bytes of room end inside the fifth unit.
            void* o = out;
            EXPECT_EQ(converter.get().ContinueConvert(pivot, &o, out + 9, &in, in_end, flush), CONV_BUFFER_OVERRUN);
            ASSERT_EQ(o, static_cast<void*>(out + 9));

            void* at_end = out + 9;
            EXPECT_EQ(converter.get().ContinueConvert(pivot, &at_end, out + 9, &in, in_end, flush),
                      CONV_BUFFER_OVERRUN);
            EXPECT_EQ(at_end, static_cast<void*>(out + 9));
            EXPECT_EQ(out[9], GUARD_BYTE);

            o = out + 9;
            EXPECT_EQ(converter.get().ContinueConvert(pivot, &o, out + sizeof out, &in, in_end, 1), CONV_OK);
            EXPECT_EQ(in, in_end);
            EXPECT_EQ(bytes(out, static_cast<unsigned char*>(o)), c.expected);
        }
    }
}
