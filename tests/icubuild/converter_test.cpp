// Converter open of the ICU build: every table row's ICU label opens, the
// retired ICU 3.4 names open the right converters, and conversion from
// Unicode substitutes every character the target lacks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "locale/locale_tables.h"
#include "qxicu_library.h"

namespace {

using qxicu::UChar;
using qxicu::UErrorCode;

// Converts UTF-16 text to the converter's bytes in one call; "" with the
// status set when the conversion fails.
std::string from_unicode(const qxicu::Entries& icu, qxicu::UConverter* converter, const std::u16string& text,
                         UErrorCode* status) {
    char bytes[256];
    char* target = bytes;
    const UChar* source = text.data();
    // A flush of 1 marks the end of input, so no state is left pending inside the converter; the
    // result holds the bytes up to where target stopped. 256 bytes are enough for every text in
    // this file.
    icu.ucnv_fromUnicode(converter, &target, bytes + sizeof bytes, &source, source + text.size(), nullptr, 1, status);
    return std::string(bytes, target);
}

TEST(IcuBuildConverters, EveryTableRowOpensByItsICULabelWithoutAWarning) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // The label must open with exactly U_ZERO_ERROR; any warning, alias warnings included, fails
    // the row.
    for (const CharsetInfo& row : charset_info_table) {
        const char* label = row.icu_label->label;
        ASSERT_NE(label, nullptr) << "row id " << int(row.id);
        UErrorCode status = qxicu::U_ZERO_ERROR;
        qxicu::UConverter* converter = icu->ucnv_open(label, &status);
        EXPECT_NE(converter, nullptr) << label;
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR) << label;
        icu->ucnv_close(converter);
    }
}

TEST(IcuBuildConverters, RetiredNamesOpenTheConvertersOfTheirCharacterSets) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string bytes;  // from iconv, or Python's mac_greek codec for Mac Greek
    };
    // Each name must open with no warning and convert its sample to exactly these bytes, which
    // shows which character set the name resolved to.
    const Case cases[] = {
        {"ibm-33722_P12A-1999", u"\u65E5\u672C\u8A9E", "\xC6\xFC\xCB\xDC\xB8\xEC"},
        {"macos-6-10.2", u"\u03A9\u03BC\u03AD\u03B3\u03B1", "\xBF\xED\xDB\xE7\xE1"},
        {"ibm-1375_P100-2003", u"\u9999\u6E2F", "\xAD\xBB\xB4\xE4"},
        {"IBM-970_P110-1995", u"\uD55C\uAD6D\uC5B4", "\xC7\xD1\xB1\xB9\xBE\xEE"},
        {"windows-1256-2000", u"\u0639\u0631\u0628\u064A", "\xDA\xD1\xC8\xED"},
    };
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    for (const Case& c : cases) {
        UErrorCode status = qxicu::U_ZERO_ERROR;
        qxicu::UConverter* converter = icu->ucnv_open(c.name, &status);
        ASSERT_NE(converter, nullptr) << c.name;
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR) << c.name;
        EXPECT_EQ(from_unicode(*icu, converter, c.text, &status), c.bytes) << c.name;
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR) << c.name;
        icu->ucnv_close(converter);
    }
}

TEST(IcuBuildConverters, AnUnknownNameStillFails) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ucnv_open("no-such-converter-1999", &status), nullptr);
    // ICU failure codes are greater than U_ZERO_ERROR (warnings are below it), so this accepts any
    // failure.
    EXPECT_GT(status, qxicu::U_ZERO_ERROR);
}

TEST(IcuBuildConverters, DefaultIgnorableCharactersAreSubstitutedNotDropped) {
    struct Case {
        const char* label;
        std::u16string text;
        std::string bytes;
    };
    // Each default-ignorable character becomes one substitution byte (0x1A for US-ASCII and
    // ISO-8859-1, 0x7F for ibm-850) rather than vanishing.
    const Case cases[] = {
        {"US-ASCII", u"a\u00ADb\uFEFFc",
         "a\x1A"
         "b\x1A"
         "c"},
        {"ISO-8859-1", u"x\uFEFFy\u200Bz", "x\x1Ay\x1Az"},
        {"ibm-850_P100-1995", u"\u2060", "\x7F"},
    };
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    for (const Case& c : cases) {
        UErrorCode status = qxicu::U_ZERO_ERROR;
        qxicu::UConverter* converter = icu->ucnv_open(c.label, &status);
        ASSERT_NE(converter, nullptr) << c.label;
        EXPECT_EQ(from_unicode(*icu, converter, c.text, &status), c.bytes) << c.label;
        EXPECT_EQ(status, qxicu::U_ZERO_ERROR) << c.label;
        icu->ucnv_close(converter);
    }
}

TEST(IcuBuildConverters, AResetBetweenTextsAddsNoSubstitution) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    qxicu::UConverter* converter = icu->ucnv_open("ISO-8859-1", &status);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(from_unicode(*icu, converter, u"a\uFEFF", &status), "a\x1A");
    // The first text ends with a substituted character; after the reset, the second text must come
    // out with no substitution byte in front.
    icu->ucnv_resetFromUnicode(converter);
    EXPECT_EQ(from_unicode(*icu, converter, u"b", &status), "b");
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    icu->ucnv_close(converter);
}

// A callback installed over the build's own, as the binding installs one:
// it records the reason and hands on to the callback it replaced.
struct ChainedCallback {
    // Filled by ucnv_setFromUCallBack with the callback and context it replaced; record_and_chain
    // calls through them.
    qxicu::FromUCallback replaced = nullptr;
    const void* replaced_context = nullptr;
    std::vector<int32_t> reasons;
};

// Records only reasons 0 to 2 (in ICU: unassigned, illegal, irregular), leaving out reset, close
// and clone calls, and always hands on to the replaced callback. That callback produces the
// substitution, so replaced must be set before any conversion.
void record_and_chain(const void* context, qxicu::UConverterFromUnicodeArgs* args, const UChar* units, int32_t length,
                      qxicu::UChar32 code_point, int32_t reason, UErrorCode* status) {
    auto* chained = static_cast<ChainedCallback*>(const_cast<void*>(context));
    if (reason <= 2) {
        chained->reasons.push_back(reason);
    }
    chained->replaced(chained->replaced_context, args, units, length, code_point, reason, status);
}

TEST(IcuBuildConverters, ACallbackChainedOverTheSubstitutionSeesTheIgnorableCharacter) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    qxicu::UConverter* converter = icu->ucnv_open("US-ASCII", &status);
    ASSERT_NE(converter, nullptr);
    ChainedCallback chained;
    // The build's own callback and context are written into chained, so it can keep substituting
    // underneath.
    icu->ucnv_setFromUCallBack(converter, record_and_chain, &chained, &chained.replaced, &chained.replaced_context,
                               &status);
    ASSERT_EQ(status, qxicu::U_ZERO_ERROR);
    ASSERT_NE(chained.replaced, nullptr);

    EXPECT_EQ(from_unicode(*icu, converter, u"a\u00ADb", &status),
              "a\x1A"
              "b");
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    // Exactly one call, with reason 0, for the soft hyphen; a and b need no callback.
    EXPECT_EQ(chained.reasons, std::vector<int32_t>{0});  // unassigned
    icu->ucnv_close(converter);
}

TEST(IcuBuildConverters, NoConverterIsClosedQuietlyAndTakesNoCallback) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // Closing a null converter must do nothing.
    icu->ucnv_close(nullptr);
    ChainedCallback chained;
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // With no converter the call fails with U_ILLEGAL_ARGUMENT_ERROR and leaves replaced null.
    icu->ucnv_setFromUCallBack(nullptr, record_and_chain, &chained, &chained.replaced, &chained.replaced_context,
                               &status);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(chained.replaced, nullptr);
}

}  // namespace
