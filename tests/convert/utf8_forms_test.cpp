// The one lax decoder of UTF-8 and CESU-8: the same rule with a different
// range of lead bytes and the row's own trail counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "convert/csconv.h"
#include "convert/utf8_forms.h"
#include "support/builtin_locale.h"

namespace {

// The result of one lax decode: the number of bytes taken and the value, or {0, 0} when the input
// is shorter than the lead byte asks for.
struct a_decoded {
    unsigned length;
    uint32_t value;
};

a_decoded decode(const a_lax_utf8_form& form, const std::vector<unsigned char>& bytes) {
    // Only the lead byte sets the length, so bytes must hold at least one byte; trail bytes are
    // never checked, as the 0xE2 0x02 0x2C case shows.
    const unsigned trail_count = lax_trail_count(form, bytes[0]);
    // A cut sequence gives {0, 0}: for {0xE2} the lead wants two trails, and 2 + 1 > 1.
    if (trail_count + 1 > bytes.size()) {
        return {0, 0};
    }
    return {trail_count + 1, lax_decode(form, bytes.data(), trail_count)};
}

}  // namespace

TEST(LaxUtf8Forms, Cesu8StopsLeadingAtEFWhereUtf8GoesOnToF4) {
    // Both forms use the class bits of their own rows and differ only in the last lead, so 0xF0 to
    // 0xF4 lead four-byte forms in UTF-8 but stand for themselves in CESU-8.
    const a_lax_utf8_form utf8 = {charset_class_bits(row("UTF-8")), UTF8_LAST_LEAD};
    const a_lax_utf8_form cesu8 = {charset_class_bits(row("CESU-8")), CESU8_LAST_LEAD};
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        a_decoded as_utf8;
        a_decoded as_cesu8;
    } cases[] = {
        {"ASCII", {0x41}, {1, 0x41}, {1, 0x41}},
        {"stray trail byte", {0x80}, {1, 0x80}, {1, 0x80}},
        {"0xC0 leads with no trail bytes", {0xC0, 0x80}, {1, 0x00}, {1, 0x00}},
        {"2-byte sequence", {0xC3, 0xA9}, {2, 0xE9}, {2, 0xE9}},
        {"encoded surrogate", {0xED, 0xA0, 0xBD}, {3, 0xD83D}, {3, 0xD83D}},
        {"trail bytes unchecked", {0xE2, 0x02, 0x2C}, {3, 0x20AC}, {3, 0x20AC}},
        {"4-byte lead", {0xF0, 0x9F, 0x98, 0x80}, {4, 0x1F600}, {1, 0xF0}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {4, 0x110000}, {1, 0xF4}},
        {"0xF5 stands for itself", {0xF5, 0x80}, {1, 0xF5}, {1, 0xF5}},
    };
    // Each case decodes the same bytes under both forms, so a difference between the two expected
    // pairs comes only from the lead range.
    for (const auto& c : cases) {
        const a_decoded as_utf8 = decode(utf8, c.bytes);
        const a_decoded as_cesu8 = decode(cesu8, c.bytes);
        EXPECT_EQ(as_utf8.length, c.as_utf8.length) << c.what;
        EXPECT_EQ(as_utf8.value, c.as_utf8.value) << c.what;
        EXPECT_EQ(as_cesu8.length, c.as_cesu8.length) << c.what;
        EXPECT_EQ(as_cesu8.value, c.as_cesu8.value) << c.what;
    }
}

TEST(LaxUtf8Forms, ARowWithoutClassTableGivesLeadsTheirLowSixBits) {
    // With no class table every lead takes no trail bytes and decodes to its low six bits: 0xE2 &
    // 0x3F = 0x22.
    const a_lax_utf8_form utf8 = {nullptr, UTF8_LAST_LEAD};
    const a_lax_utf8_form cesu8 = {nullptr, CESU8_LAST_LEAD};
    const unsigned char euro[] = {0xE2, 0x82, 0xAC};
    EXPECT_EQ(lax_trail_count(utf8, euro[0]), 0u);
    EXPECT_EQ(lax_decode(utf8, euro, 0), 0x22u);
    EXPECT_EQ(lax_trail_count(cesu8, euro[0]), 0u);
    EXPECT_EQ(lax_decode(cesu8, euro, 0), 0x22u);
}
