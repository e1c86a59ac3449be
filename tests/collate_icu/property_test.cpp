// Properties over random texts (ASCII, Latin-1, UTF-8 with combining marks,
// CJK, texts longer than 1024 bytes): memcmp of two sort keys has the sign of
// the comparison, and comparing or keying a text that arrives in pieces, cut
// anywhere, gives what the whole text gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "icu_fixture.h"
#include "collate_icu/split_streams.h"
#include "convert/utf8.h"

namespace {

// Makes reproducible random texts from a seed; with utf8 false, every code point is written as a
// single byte, as the Latin-1 settings need.
class TextMaker {
public:
    TextMaker(unsigned seed, bool utf8) : random_(seed), utf8_(utf8) {}

    // Uniform in 0..n-1; every caller passes n of at least 1.
    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }

    // A text of one of the kinds, about `characters` characters long.
    std::string text(unsigned characters) {
        // The kind is chosen once per text, and a Latin-1 text draws only ASCII or Latin-1
        // letters.
        const unsigned kind = below(utf8_ ? 4 : 2);
        std::string out;
        for (unsigned i = 0; i < characters; ++i) {
            switch (kind) {
                case 0:
                    out += ascii();
                    break;
                case 1:
                    // One character in four lies in 0xC0..0xFF: two bytes in UTF-8, one byte
                    // otherwise.
                    append_code_point(out, below(4) == 0 ? 0xC0 + below(0x40) : static_cast<unsigned char>(ascii()));
                    break;
                case 2:
                    out += ascii();
                    // About a third of the ASCII characters are followed by a combining mark in
                    // 0x300..0x36F.
                    if (below(3) == 0) append_code_point(out, 0x300 + below(0x70));
                    break;
                default:
                    // CJK ideographs from 0x4E00 up to 0x9FFF, three bytes each in UTF-8, mixed
                    // with about one ASCII character in three.
                    append_code_point(out,
                                      below(3) == 0 ? static_cast<unsigned char>(ascii()) : 0x4E00 + below(0x5200));
                    break;
            }
        }
        return out;
    }

    // A text made from another: case changed, a byte changed, cut or lengthened.
    std::string variant(const std::string& text) {
        std::string out = text;
        switch (below(5)) {
            case 0:
                // Only ASCII lowercase is changed; bytes of multi-byte characters are left alone.
                for (char& c : out)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                break;
            case 1:
                // A UTF-8 byte replaced this way can leave a broken sequence, so malformed input
                // is covered too.
                if (!out.empty()) out[below(static_cast<unsigned>(out.size()))] = ascii();
                break;
            case 2:
                // Cuts to any length from 0 to the full size, which may fall inside a character.
                out.resize(below(static_cast<unsigned>(out.size()) + 1));
                break;
            case 3:
                // Appends up to 39 characters of a fresh text, which may be of another kind.
                out += this->text(below(40));
                break;
            default:
                // Left unchanged, so equal pairs are tested as well.
                break;
        }
        return out;
    }

    // Cut points within a text of `size` bytes.
    std::vector<size_t> cuts(size_t size) {
        // Zero to five cut points, unsorted and possibly repeated.
        std::vector<size_t> out(below(6));
        for (size_t& cut : out)
            cut = size == 0 ? 0 : below(static_cast<unsigned>(size) + 1);
        return out;
    }

private:
    char ascii() {
        static const char alphabet[] = "abcABC xyzXYZ-.,'019";
        // The minus one leaves out the terminating NUL, so one of the 20 characters is drawn.
        return alphabet[below(sizeof alphabet - 1)];
    }

    void append_code_point(std::string& out, unsigned c) {
        if (!utf8_ || c < 0x80) {
            out += static_cast<char>(c);
            return;
        }
        unsigned char bytes[4];
        // utf8_encode returns the number of bytes written, and only those bytes are appended.
        out.append(reinterpret_cast<const char*>(bytes), utf8_encode(bytes, sizeof bytes, c));
    }

    std::mt19937 random_;
    bool utf8_;
};

// Short texts mostly, long ones (up to about 1600 bytes) often enough that
// both sides of the 1024-byte mark are met.
unsigned random_characters(TextMaker& maker) { return maker.below(3) == 0 ? 330 + maker.below(250) : maker.below(24); }

struct Setting {
    const char* charset;
    const char* tailoring;
};

// Each row is a charset label and a tailoring, covering case order, accent handling (including
// French) and punctuation at the quaternary level.
const Setting SETTINGS[] = {
    {"UTF-8", "CaseSensitivity=Ignore;AccentSensitivity=Respect"},
    {"UTF-8", "CaseSensitivity=Ignore;AccentSensitivity=Ignore"},
    {"UTF-8", "CaseSensitivity=UpperFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary"},
    {"ISO_8859-1:1987", "CaseSensitivity=Ignore;AccentSensitivity=Respect"},
    {"ISO_8859-1:1987", "CaseSensitivity=LowerFirst;AccentSensitivity=French"},
};

constexpr unsigned PAIRS_PER_SETTING = 150;

// Vectors of unsigned char compare as memcmp does, with a proper prefix first; the result is
// mapped to -1, 0 or 1 like trancmp.
int key_order(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

TEST(IcuProperties, SortKeysOrderAsTheComparisonDoes) {
    for (const Setting& setting : SETTINGS) {
        std::unique_ptr<UTCollation> collation = icu_collation(setting.charset, setting.tailoring);
        // The seed is fixed, so a failing pair comes back on every run.
        TextMaker maker(17, std::string(setting.charset) == "UTF-8");
        for (unsigned i = 0; i < PAIRS_PER_SETTING; ++i) {
            const std::string a = maker.text(random_characters(maker));
            // Half the pairs are variants of the first text, so near-equal pairs are common.
            const std::string b = maker.below(2) == 0 ? maker.variant(a) : maker.text(random_characters(maker));
            const int order = (*collation)->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b));
            ASSERT_EQ(key_order(key_of(*collation, a), key_of(*collation, b)), order)
                << setting.charset << " " << setting.tailoring << "\n"
                << a.size() << " bytes: " << a << "\n"
                << b.size() << " bytes: " << b;
        }
    }
}

TEST(IcuProperties, TextsInPiecesCompareAndKeyAsWholeTexts) {
    for (const Setting& setting : SETTINGS) {
        std::unique_ptr<UTCollation> collation = icu_collation(setting.charset, setting.tailoring);
        TextMaker maker(29, std::string(setting.charset) == "UTF-8");
        for (unsigned i = 0; i < PAIRS_PER_SETTING; ++i) {
            const std::string a = maker.text(random_characters(maker));
            const std::string b = maker.below(2) == 0 ? maker.variant(a) : maker.text(random_characters(maker));
            const int order = (*collation)->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b));
            {
                // Both sides are unbuffered streams cut at random points.
                PiecesIStream a_stream(a, maker.cuts(a.size()));
                PiecesIStream b_stream(b, maker.cuts(b.size()));
                ASSERT_EQ((*collation)->trancmp(a_stream, b_stream), order) << a << "\n" << b;
            }
            {
                // A buffered stream is compared with an unbuffered one.
                PiecesBufferedIStream a_stream(a, maker.cuts(a.size()));
                PiecesIStream b_stream(b, maker.cuts(b.size()));
                ASSERT_EQ((*collation)->trancmp(a_stream, b_stream), order) << a << "\n" << b;
            }
            {
                PiecesBufferedIStream a_stream(a, maker.cuts(a.size()));
                PiecesBufferedIStream b_stream(b, maker.cuts(b.size()));
                // Both sides are buffered, and the total lengths are passed.
                ASSERT_EQ((*collation)->trancmp(a_stream, size_of(a), b_stream, size_of(b)), order) << a << "\n" << b;
            }
            const std::vector<unsigned char> whole = key_of(*collation, a);
            // Sixteen spare bytes, so a key longer than the whole-text key shows up as a mismatch
            // instead of being cut off.
            std::vector<unsigned char> key(whole.size() + 16);
            PiecesIStream unbuffered(a, maker.cuts(a.size()));
            key.resize((*collation)->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), unbuffered));
            ASSERT_EQ(key, whole) << a;
            // The buffer is reset before the buffered form writes into it.
            key.assign(whole.size() + 16, 0);
            PiecesBufferedIStream buffered(a, maker.cuts(a.size()));
            key.resize(
                (*collation)->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), buffered, size_of(a)));
            ASSERT_EQ(key, whole) << a;
        }
    }
}

}  // namespace
