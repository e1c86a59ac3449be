// Every converter's Reset starts a new conversion with no status bits, whatever
// the last conversion met.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "convert/csconv_bytemap.h"
#include "convert/csconv_identity.h"
#include "convert/csconv_locale_access.h"
#include "convert/csconv_pivot.h"
#include "support/builtin_locale.h"

namespace {

// Turns the reference from locale_with_icu into the pointer that every converter constructor below
// takes.
UTLocale* with_icu() { return &locale_with_icu(); }

}  // namespace

// One entry per converter family, so a family whose Reset leaves any status bit set fails under
// its own label.
TEST(ConverterReset, ClearsTheStatusBitsOfEveryConverterFamily) {
    // Each case pairs a label with a factory, so every converter is built fresh inside its own
    // trace scope.
    const struct {
        const char* family;
        std::function<std::unique_ptr<CharsetConverterBase>()> make;
    } cases[] = {
        {"identity", [] { return std::make_unique<IdentityCharsetConverter>(with_icu(), row("UTF-8"), row("UTF-8")); }},
        {"byte map",
         [] { return std::make_unique<BytemapCharsetConverter>(with_icu(), row("ISO_8859-1:1987"), row("IBM850")); }},
        {"single-byte map into UTF-16",
         [] { return std::make_unique<SBCSToUTF16MapCharsetConverter>(with_icu(), row("UTF-16LE"), row("IBM850")); }},
        {"UTF-8 into UTF-16",
         [] { return std::make_unique<UTF8ToUTF16CharsetConverter>(with_icu(), row("UTF-16LE"), row("UTF-8")); }},
        {"UTF-16 into UTF-8",
         [] { return std::make_unique<UTF16ToUTF8CharsetConverter>(with_icu(), row("UTF-8"), row("UTF-16LE")); }},
        {"CESU-8 into UTF-16",
         [] { return std::make_unique<CESU8ToUTF16CharsetConverter>(with_icu(), row("UTF-16LE"), row("CESU-8")); }},
        {"UTF-16 into CESU-8",
         [] { return std::make_unique<UTF16ToCESU8CharsetConverter>(with_icu(), row("CESU-8"), row("UTF-16LE")); }},
        {"byte-order swapper",
         [] {
             return std::make_unique<UTF16SwapEndianCharsetConverter>(with_icu(), row("UTF-16BE"), row("UTF-16BE"));
         }},
        {"ICU into UTF-16",
         [] {
             // Both ICU-backed families also take the ICU handle from locale_icu, which the other
             // families do not need.
             return std::make_unique<ToUTF16ICUCharsetConverter>(with_icu(), row("UTF-16LE"), row("Shift_JIS"),
                                                                 locale_icu(with_icu()));
         }},
        {"ICU out of UTF-16",
         [] {
             return std::make_unique<FromUTF16ICUCharsetConverter>(with_icu(), row("Shift_JIS"), row("UTF-16LE"),
                                                                   locale_icu(with_icu()));
         }},
        {"last resort into UTF-16",
         [] {
             return std::make_unique<ToUTF16LastResortCharsetConverter>(with_icu(), row("UTF-16LE"), row("Shift_JIS"));
         }},
        {"last resort out of UTF-16",
         [] {
             return std::make_unique<FromUTF16LastResortCharsetConverter>(with_icu(), row("US-ASCII"), row("UTF-16LE"));
         }},
        {"pivot",
         [] { return std::make_unique<PivotCharsetConverter>(with_icu(), row("Shift_JIS"), row("IBM850"), 0); }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the family name to any failure reported in this pass of the loop.
        SCOPED_TRACE(c.family);
        std::unique_ptr<CharsetConverterBase> converter = c.make();
        // All three status bits are set by hand rather than provoked by bad input, so each bit is
        // checked even for families whose input could never raise it.
        converter->status = CONV_FLAG_ILLEGAL | CONV_FLAG_UNMAPPABLE | CONV_FLAG_TRUNCATED;
        converter->Reset();
        // Reset must leave status exactly zero, not merely clear one chosen bit.
        EXPECT_EQ(converter->status, 0u);
    }
}
