/*
 * Tests CharsetConverter, the holder that picks a converter for a target and source row from a
 * locale, and its one-shot Convert and ConvertNullTerm calls. The factory test checks the concrete
 * type held for each pair, including both halves when the pair goes through a UTF-16 pivot. Other
 * tests cover what is held when no converter fits or a row is null, and that SetEncodings with the
 * same pair keeps the converter and its state. IcuConverterCounter replaces the ucnv_open and
 * ucnv_close pointers of a locale's ICU binding to count opens and closes. Tests use it to show
 * that switching pairs, or refusing candidates, leaves no ICU converter open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "convert/csconv_holder.h"
#include "runtime_locale/uticu.h"
#include "runtime_locale/utlocale.h"
#include "support/build_bin.h"
#include "support/builtin_locale.h"
#include "support/env_guard.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// typeid of the dereferenced pointer gives the dynamic type of the held converter, because the
// base class is polymorphic.
std::type_index held_type(const CharsetConverter& holder) { return typeid(*holder.get()); }

// One expected choice: the held type and, for a pivot, the types of its two halves.
struct a_factory_row {
    const char* source;
    const char* target;
    std::type_index held;
    std::type_index first_half;   // for a pivot: the half into UTF-16
    std::type_index second_half;  // for a pivot: the half out of it
};

TEST(CharsetConverterTest, FactoryChoosesOneConverterPerPair) {
    // typeid(void) marks rows with no pivot halves, since no converter has that type.
    const std::type_index none = typeid(void);
    const a_factory_row rows[] = {
        {"ISO_8859-1:1987", "windows-1252", typeid(BytemapCharsetConverter), none, none},
        {"ISO_8859-1:1987", "UTF-16LE", typeid(SBCSToUTF16MapCharsetConverter), none, none},
        {"UTF-8", "UTF-16LE", typeid(UTF8ToUTF16CharsetConverter), none, none},
        {"UTF-16LE", "UTF-8", typeid(UTF16ToUTF8CharsetConverter), none, none},
        {"UTF-16BE", "UTF-16LE", typeid(ToUTF16ICUCharsetConverter), none, none},
        {"UTF-8", "UTF-8", typeid(IdentityCharsetConverter), none, none},
        {"UTF-8", "ISO_8859-1:1987", typeid(PivotCharsetConverter), typeid(UTF8ToUTF16CharsetConverter),
         typeid(FromUTF16ICUCharsetConverter)},
        {"Shift_JIS", "UTF-8", typeid(PivotCharsetConverter), typeid(ToUTF16ICUCharsetConverter),
         typeid(UTF16ToUTF8CharsetConverter)},
    };
    for (const a_factory_row& r : rows) {
        SCOPED_TRACE(std::string(r.source) + " to " + r.target);
        CharsetConverter holder(&locale_with_icu(), row(r.target), row(r.source));
        EXPECT_EQ(holder.valid(), 1u);
        EXPECT_EQ(held_type(holder), r.held);
        // Only pivot rows check the halves, and for those the dynamic_cast must succeed.
        if (r.first_half != none) {
            auto* pivot = dynamic_cast<PivotCharsetConverter*>(holder.get());
            ASSERT_NE(pivot, nullptr);
            EXPECT_EQ(std::type_index(typeid(*pivot->to_utf16)), r.first_half);
            EXPECT_EQ(std::type_index(typeid(*pivot->from_utf16)), r.second_half);
        }
        holder.close();
    }
}

TEST(CharsetConverterTest, PairWithoutConverterIsNotValidButStillPassesAscii) {
    // This locale has no ICU, so Shift_JIS cannot be served. The holder still holds a pivot
    // converter, but valid() is 0.
    CharsetConverter holder(&locale_without_icu(), row("Shift_JIS"), row("UTF-8"));
    EXPECT_EQ(holder.valid(), 0u);
    EXPECT_EQ(held_type(holder), std::type_index(typeid(PivotCharsetConverter)));

    unsigned char out[16];
    unsigned written = 99;
    const Bytes input = bytes_of("a\xC3\xA9");
    // The invalid converter still converts. "a" passes through as ASCII, and the one character é
    // comes out as the two-byte substitution, with CONV_FLAG_UNMAPPABLE as the status.
    EXPECT_EQ(holder.Convert(out, sizeof out, &written, input.data(), static_cast<unsigned>(input.size())), CONV_OK);
    EXPECT_EQ(Bytes(out, out + written), bytes_of("a\xFC\xFC"));  // Shift_JIS substitution
    EXPECT_EQ(holder.get()->status, CONV_FLAG_UNMAPPABLE);

    // SetEncodings returns 0 for a pair it cannot serve, yet installs a last-resort converter for
    // each direction.
    EXPECT_EQ(holder.SetEncodings(row("UTF-16LE"), row("Shift_JIS")), 0u);
    EXPECT_EQ(held_type(holder), std::type_index(typeid(ToUTF16LastResortCharsetConverter)));
    EXPECT_EQ(holder.SetEncodings(row("Shift_JIS"), row("UTF-16LE")), 0u);
    EXPECT_EQ(held_type(holder), std::type_index(typeid(FromUTF16LastResortCharsetConverter)));
}

TEST(CharsetConverterTest, NullRowLeavesAnInvalidAsciiIdentity) {
    UTLocale& locale = locale_with_icu();
    CharsetConverter holder(&locale, row("UTF-8"), row("ISO_8859-1:1987"));
    ASSERT_EQ(holder.valid(), 1u);

    // A null target row makes SetEncodings return 0 and fall back to an identity converter with
    // the locale's US-ASCII row on both sides.
    EXPECT_EQ(holder.SetEncodings(nullptr, row("UTF-8")), 0u);
    EXPECT_EQ(held_type(holder), std::type_index(typeid(IdentityCharsetConverter)));
    EXPECT_EQ(holder.get()->source, locale.us_ascii_charset);
    EXPECT_EQ(holder.get()->target, locale.us_ascii_charset);
    EXPECT_EQ(holder.valid(), 0u);

    // A null source row at construction likewise leaves the holder not valid.
    CharsetConverter built_without_source(&locale, row("UTF-8"), nullptr);
    EXPECT_EQ(built_without_source.valid(), 0u);
}

TEST(CharsetConverterTest, SamePairAgainKeepsTheConverterAndItsPendingCharacter) {
    CharsetConverter holder(&locale_with_icu(), row("UTF-16LE"), row("UTF-8"));
    CharsetConverterBase* held = holder.get();
    PivotBuffer pivot;
    unsigned char out[8];
    const unsigned char first[] = {0xC3};
    const unsigned char second[] = {0xA9};

    void* o = out;
    const void* in = first;
    // A lone C3 with flush 0 writes nothing: the lead byte is held inside the converter.
    EXPECT_EQ(held->ContinueConvert(pivot, &o, out + sizeof out, &in, first + 1, 0), CONV_OK);
    EXPECT_EQ(o, static_cast<void*>(out));

    // The same pair again returns 1 and keeps the same object, so the held lead byte survives; a
    // new converter would have lost it.
    EXPECT_EQ(holder.SetEncodings(row("UTF-16LE"), row("UTF-8")), 1u);
    EXPECT_EQ(holder.get(), held);

    in = second;
    // The continuation byte completes the held character, so é arrives as E9 00.
    EXPECT_EQ(held->ContinueConvert(pivot, &o, out + sizeof out, &in, second + 1, 1), CONV_OK);
    EXPECT_EQ(Bytes(out, static_cast<unsigned char*>(o)), (Bytes{0xE9, 0x00}));
}

TEST(CharsetConverterTest, OneShotConvertReportsWhatFitted) {
    CharsetConverter holder(&locale_with_icu(), row("UTF-8"), row("ISO_8859-1:1987"));
    const Bytes input = bytes_of("caf\xE9");
    unsigned char out[16];
    unsigned written = 0;

    // "caf" plus E9 in Latin-1 becomes "caf" plus C3 A9 in UTF-8: 5 bytes, which fit in 16.
    EXPECT_EQ(holder.Convert(out, sizeof out, &written, input.data(), 4), CONV_OK);
    EXPECT_EQ(Bytes(out, out + written), bytes_of("caf\xC3\xA9"));

    // A second conversion starts afresh; a cut character is kept for the next call.
    EXPECT_EQ(holder.Convert(out, 4, &written, input.data(), 4), CONV_BUFFER_OVERRUN);
    // With only 4 bytes of room the call writes "caf" and the first byte of é, then reports an
    // overrun.
    EXPECT_EQ(Bytes(out, out + written), bytes_of("caf\xC3"));

    // Feeding only the fourth input byte, the one cut in the previous call, yields the whole
    // two-byte é.
    EXPECT_EQ(holder.Convert(out, sizeof out, &written, input.data() + 3, 1), CONV_OK);
    EXPECT_EQ(Bytes(out, out + written), bytes_of("\xC3\xA9"));
}

TEST(CharsetConverterTest, ConvertNullTermTerminatesWithWholeCodeUnits) {
    CharsetConverter to_utf16(&locale_with_icu(), row("UTF-16LE"), row("UTF-8"));
    unsigned char out[8];
    unsigned written = 99;

    std::fill(std::begin(out), std::end(out), 0xAA);
    // One byte cannot hold even the two-byte UTF-16 terminator, so nothing is written and written
    // is 0.
    EXPECT_EQ(to_utf16.ConvertNullTerm(out, 1, &written, "a"), CONV_BUFFER_OVERRUN);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(written, 0u);

    // An empty string in 2 bytes gets just the terminator. written leaves the terminator out, and
    // the third byte keeps its fill.
    EXPECT_EQ(to_utf16.ConvertNullTerm(out, 2, &written, ""), CONV_OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x00, 0x00, 0xAA}));

    // Five bytes hold one unit and the terminator: the odd byte stays unused.
    std::fill(std::begin(out), std::end(out), 0xAA);
    // In 5 bytes, "a" (2) and the terminator (2) fit but "b" does not. written is 2, again without
    // the terminator.
    EXPECT_EQ(to_utf16.ConvertNullTerm(out, 5, &written, "ab"), CONV_BUFFER_OVERRUN);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x61, 0x00, 0x00, 0x00, 0xAA}));

    // Six bytes hold both units and the terminator, so the call succeeds.
    EXPECT_EQ(to_utf16.ConvertNullTerm(out, 6, &written, "ab"), CONV_OK);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0x61, 0x00, 0x62, 0x00, 0x00, 0x00}));

    CharsetConverter to_utf8(&locale_with_icu(), row("UTF-8"), row("ISO_8859-1:1987"));
    const Bytes latin1 = bytes_of("caf\xE9");
    // In the length-taking form, 4 Latin-1 bytes become 5 UTF-8 bytes plus a one-byte NUL in the 6
    // bytes given.
    EXPECT_EQ(to_utf8.ConvertNullTerm(out, 6, &written, latin1.data(), 4), CONV_OK);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(Bytes(out, out + 6), bytes_of(std::string("caf\xC3\xA9", 5) + '\0'));
}

// One-shot conversions whose output space ends inside a character: whichever
// converter writes the first part of it (ICU keeps the rest in its own
// overflow buffer), the call reports the output as too small. Expected bytes:
// uconv -f ISO-8859-1 -t UTF-16BE, uconv -f UTF-8 -t Shift_JIS.
TEST(CharsetConverterTest, OutputEndingInsideACharacterIsReportedAsTooSmall) {
    // Three UTF-8 bytes of one hiragana a; in Shift_JIS it takes two bytes, 82 A0, as the expected
    // rows show.
    const Bytes hiragana_a = {0xE3, 0x81, 0x82};
    Bytes five_hiragana;
    for (int k = 0; k < 5; ++k)
        five_hiragana.insert(five_hiragana.end(), hiragana_a.begin(), hiragana_a.end());
    const struct {
        const char* name;
        const char* source;
        const char* target;
        Bytes input;
        bool null_terminated;
        Bytes written;
    } cases[] = {
        {"Latin-1 through the pivot into ICU's UTF-16BE",
         "ISO_8859-1:1987",
         "UTF-16BE",
         bytes_of("abcde"),
         false,
         {0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x64, 0x00}},
        {"native UTF-16 straight into ICU's UTF-16BE",
         "UTF-16LE",
         "UTF-16BE",
         bytes_of(std::string("a\0b\0c\0d\0e\0", 10)),
         false,
         {0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x64, 0x00}},
        {"UTF-8 through the pivot into ICU's Shift_JIS",
         "UTF-8",
         "Shift_JIS",
         five_hiragana,
         false,
         {0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0x82}},
        {"the same, NUL-terminated",
         "UTF-8",
         "Shift_JIS",
         five_hiragana,
         true,
         {0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0x82, 0xA0, 0x82}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetConverter holder(&locale_with_icu(), row(c.target), row(c.source));
        ASSERT_EQ(holder.valid(), 1u);
        unsigned char out[16];
        std::fill(std::begin(out), std::end(out), 0xAA);
        unsigned written = 0;
        const auto in_len = static_cast<unsigned>(c.input.size());
        // Convert gets 9 bytes and ConvertNullTerm 10, one more for the terminator. In every case
        // the ninth byte is the first half of the fifth two-byte character, so 9 bytes are
        // written.
        ZOR_CONV_RET result = c.null_terminated ? holder.ConvertNullTerm(out, 10, &written, c.input.data(), in_len)
                                                : holder.Convert(out, 9, &written, c.input.data(), in_len);
        EXPECT_EQ(result, CONV_BUFFER_OVERRUN);
        EXPECT_EQ(Bytes(out, out + written), c.written);
        // The NUL-terminated call puts its one-byte terminator right after the written part, at
        // out[9]; the plain call leaves that byte at its fill.
        EXPECT_EQ(out[9], c.null_terminated ? 0x00 : 0xAA);
        holder.close();
    }
}

// A high surrogate cut by the end of the text and followed by one odd byte is
// one cut character, replaced once, whichever converter takes the UTF-16.
// Expected bytes: uconv --callback substitute -f UTF-16LE -t UTF-16BE, -t UTF-8.
TEST(CharsetConverterTest, CutSurrogateAndOddLastByteAreOneReplacedCharacter) {
    // 41 00 is "A", 3D D8 is a high surrogate, and 01 is a lone odd last byte.
    const Bytes input = {0x41, 0x00, 0x3D, 0xD8, 0x01};
    const struct {
        const char* target;
        Bytes expected;
    } cases[] = {
        {"UTF-8", {0x41, 0xEF, 0xBF, 0xBD}},     // the built-in converter
        {"UTF-16BE", {0x00, 0x41, 0xFF, 0xFD}},  // ICU's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CharsetConverter holder(&locale_with_icu(), row(c.target), row("UTF-16LE"));
        unsigned char out[16];
        unsigned written = 0;
        EXPECT_EQ(holder.Convert(out, sizeof out, &written, input.data(), static_cast<unsigned>(input.size())),
                  CONV_OK);
        EXPECT_EQ(Bytes(out, out + written), c.expected);
        // The status is exactly CONV_FLAG_TRUNCATED, with no illegal bit: the cut surrogate and
        // the odd byte count as one cut character.
        EXPECT_EQ(holder.get()->status, CONV_FLAG_TRUNCATED);
        holder.close();
    }
}

// Counts the ICU converters opened and closed through a locale's binding, and
// can make every open answer with a warning (which leaves a converter open but
// its owner not valid).
struct IcuConverterCounter {
    // These statics are shared by every test in the run, which is why the constructor resets them.
    static inline int opened = 0;
    static inline int closed = 0;
    static inline bool warn_on_open = false;
    static inline UTICU::ucnv_open_fn real_open = nullptr;
    static inline UTICU::ucnv_close_fn real_close = nullptr;

    // Forwards to the real open. Only a non-null converter counts as opened, and with warn_on_open
    // the status is overwritten with a warning after a successful open.
    static UConverter* open(const char* name, UErrorCode* status) {
        UConverter* converter = real_open(name, status);
        if (converter != nullptr) {
            ++opened;
            if (warn_on_open) *status = U_USING_DEFAULT_WARNING;
        }
        return converter;
    }
    // Every close is counted before it is forwarded, so opened and closed can be compared one to
    // one.
    static void close(UConverter* converter) {
        ++closed;
        real_close(converter);
    }

    // Saves the binding's real functions, then points the binding at the counting ones. The
    // binding keeps them after this object is gone, so tests hand it a locale of their own.
    explicit IcuConverterCounter(UTICU& icu) {
        opened = closed = 0;
        warn_on_open = false;
        real_open = icu.ucnv_open;
        real_close = icu.ucnv_close;
        icu.ucnv_open = &open;
        icu.ucnv_close = &close;
    }
};

// Builds a fresh locale with the locale settings cleared and KORVA17 set to the build's bin
// folder, so a test can patch its ICU binding without touching the shared locale.
std::unique_ptr<UTLocale> own_locale_with_icu() {
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KORVA17", build_bin_folder());
    return std::make_unique<UTLocale>();
}

TEST(CharsetConverterTest, SwitchingPairsClosesTheIcuConverterHeld) {
    std::unique_ptr<UTLocale> locale = own_locale_with_icu();
    ASSERT_NE(locale->icu, nullptr);
    IcuConverterCounter counter(*locale->icu);
    {
        CharsetConverter holder(locale.get(), row("UTF-16LE"), row("Shift_JIS"));
        ASSERT_EQ(holder.valid(), 1u);
        // Shift_JIS into UTF-16LE opens exactly one ICU converter.
        EXPECT_EQ(IcuConverterCounter::opened, 1);
        // UTF-8 into UTF-16LE needs no ICU, so switching to it must close the ICU converter that
        // was held.
        EXPECT_EQ(holder.SetEncodings(row("UTF-16LE"), row("UTF-8")), 1u);
        EXPECT_EQ(IcuConverterCounter::closed, 1);
    }
    // After the holder is destroyed, every open has a matching close.
    EXPECT_EQ(IcuConverterCounter::opened, IcuConverterCounter::closed);
}

TEST(CharsetConverterTest, RejectedIcuCandidatesAreClosedBeforeTheNextIsBuilt) {
    std::unique_ptr<UTLocale> locale = own_locale_with_icu();
    ASSERT_NE(locale->icu, nullptr);
    IcuConverterCounter counter(*locale->icu);
    // Every open now warns, so each ICU candidate the holder tries is refused.
    IcuConverterCounter::warn_on_open = true;

    CharsetConverter holder(locale.get(), row("windows-1252"), row("Shift_JIS"));
    EXPECT_EQ(holder.valid(), 0u);
    EXPECT_GT(IcuConverterCounter::opened, 0);
    // Every candidate that opened an ICU converter was refused and destroyed:
    // none is left open, not even inside the last-resort converter kept.
    EXPECT_EQ(IcuConverterCounter::opened, IcuConverterCounter::closed);
    auto* pivot = dynamic_cast<PivotCharsetConverter*>(holder.get());
    ASSERT_NE(pivot, nullptr);
    // With both ICU halves refused, the pivot falls back to the last-resort converter on each
    // side.
    EXPECT_EQ(std::type_index(typeid(*pivot->to_utf16)), std::type_index(typeid(ToUTF16LastResortCharsetConverter)));
    EXPECT_EQ(std::type_index(typeid(*pivot->from_utf16)),
              std::type_index(typeid(FromUTF16LastResortCharsetConverter)));
}

}  // namespace
