// UTF-8 sort keys of the ICU build: the UTF-8 form of a text gets the key ICU
// gives its UTF-16 form, written here as a literal, at the edges of the
// decoder's shortcuts (ASCII runs before every kind of sequence, well-formed
// and not, texts that are read whole or not, every placement in memory, texts
// around 1024 bytes, every kind of sequence at every place of the 16-byte
// and 32-byte blocks, texts that end at the end of a memory page), in the
// build that decodes the widest blocks the processor has and in test builds
// held to 16-byte blocks and to one character at a time.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include "platform/simd_block.h"
#include "qxicu_library.h"

namespace {

using qxicu::UErrorCode;

// A German collator at tertiary strength, closed at the end of the test.
class KeyCollator {
public:
    explicit KeyCollator(const qxicu::Entries& icu) : icu_(icu) {
        UErrorCode status = qxicu::U_ZERO_ERROR;
        collator_ = icu.ucol_open("de", &status);
        if (collator_ != nullptr) {
            icu.ucol_setStrength(collator_, qxicu::UCOL_TERTIARY);
        }
    }
    ~KeyCollator() { icu_.ucol_close(collator_); }
    KeyCollator(const KeyCollator&) = delete;
    KeyCollator& operator=(const KeyCollator&) = delete;
    const qxicu::UCollator* get() const { return collator_; }

private:
    const qxicu::Entries& icu_;
    qxicu::UCollator* collator_;
};

constexpr uint32_t WHOLE_KEY_SIZE = 16384;

// A key of `length` bytes computed with `status`, cut to that length; a
// failed call is a test failure and gives no key, so two failures never
// compare equal as two empty keys would.
std::vector<uint8_t> computed_key(std::vector<uint8_t> key, int32_t length, UErrorCode status, const char* form) {
    if (status != qxicu::U_ZERO_ERROR || length <= 0) {
        ADD_FAILURE() << "no " << form << " key: length " << length << ", status " << status;
        return {};
    }
    key.resize(static_cast<size_t>(length));
    return key;
}

// The whole key of UTF-16 text, from ICU's UTF-16 entry point.
std::vector<uint8_t> key_of_utf16(const qxicu::Entries& icu, const qxicu::UCollator* collator,
                                  const std::u16string& text) {
    std::vector<uint8_t> key(WHOLE_KEY_SIZE);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    const int32_t length = icu.ucol_getSortKeyPrefix(collator, text.data(), static_cast<uint32_t>(text.size()),
                                                     key.data(), WHOLE_KEY_SIZE, 1, &status);
    return computed_key(std::move(key), length, status, "UTF-16");
}

// The whole key of the `len` bytes of UTF-8 text at `text`.
std::vector<uint8_t> key_of_utf8_at(const qxicu::Entries& icu, const qxicu::UCollator* collator,
                                    const unsigned char* text, size_t len) {
    std::vector<uint8_t> key(WHOLE_KEY_SIZE);
    UErrorCode status = qxicu::U_ZERO_ERROR;
    const int32_t length = icu.ucol_getSortKeyPrefixUTF8(collator, text, static_cast<uint32_t>(len), key.data(),
                                                         WHOLE_KEY_SIZE, 1, &status);
    return computed_key(std::move(key), length, status, "UTF-8");
}

// The whole key of UTF-8 text placed `offset` bytes into a buffer of its own.
std::vector<uint8_t> key_of_utf8(const qxicu::Entries& icu, const qxicu::UCollator* collator, const std::string& text,
                                 size_t offset) {
    std::vector<unsigned char> placed(offset + text.size());
    std::copy(text.begin(), text.end(), placed.begin() + static_cast<std::ptrdiff_t>(offset));
    return key_of_utf8_at(icu, collator, placed.data() + offset, text.size());
}

// A UTF-8 piece and its UTF-16 reading (each ill-formed sequence one U+FFFD).
struct Utf8Piece {
    std::string utf8;
    std::u16string utf16;
};

// Characters at the ends of each sequence length and ill-formed sequences of
// every kind: overlong, surrogate, past U+10FFFF, refused leads, stray trail
// bytes, sequences cut short.
const Utf8Piece FOLLOWERS[] = {
    {"", u""},
    {"\xC2\x80", u"\u0080"},
    {"\xDF\xBF", u"\u07FF"},
    {"\xC3\xA9", u"\u00E9"},
    {"\xE0\xA0\x80", u"\u0800"},
    {"\xE4\xB8\xAD", u"\u4E2D"},
    {"\xED\x9F\xBF", u"\uD7FF"},
    {"\xEE\x80\x80", u"\uE000"},
    {"\xEF\xBF\xBF", u"\uFFFF"},
    {"\xF0\x90\x80\x80", u"\U00010000"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
    {"\xF0\xA0\x80\x80", u"\U00020000"},
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"\xC0\xAF", u"\uFFFD\uFFFD"},
    {"\xC1\xBF", u"\uFFFD\uFFFD"},
    {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xF5\x80", u"\uFFFD\uFFFD"},
    {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xFF", u"\uFFFD"},
    {"\x80", u"\uFFFD"},
    {"\xBF\x80", u"\uFFFD\uFFFD"},
    {"\xC3", u"\uFFFD"},
    {"\xE4\xB8", u"\uFFFD"},
    {"\xE4", u"\uFFFD"},
    {"\xF0\x9F\x98", u"\uFFFD"},
    {"\xF0\x9F", u"\uFFFD"},
    {"\xE4\xB8\xE4\xB8\xAD", u"\uFFFD\u4E2D"},
    {"\xC3\x41", u"\uFFFDA"},
    {std::string(1, '\0'), std::u16string(1, u'\0')},
};

// What may follow: nothing (a cut sequence ends the text), ASCII, a two-byte
// and a three-byte character.
const Utf8Piece TAILS[] = {{"", u""}, {"z", u"z"}, {"\xD0\x96", u"\u0416"}, {"\xE4\xB8\xAD", u"\u4E2D"}};

constexpr size_t PLACEMENTS = 16;

// The ICU build (blocks of 32 bytes where the processor has AVX2, else of 16
// where it has SSSE3) and the test builds held to 16-byte blocks and to one
// character at a time: every test below runs against each.
struct Decoder {
    const char* name;
    const qxicu::Entries* (*load)();
};

const Decoder DECODERS[] = {{"WidestBlocksTheProcessorHas", qxicu::entries},
                            {"BlocksOf16Bytes", qxicu::blocks_of_16_entries},
                            {"OneCharacterAtATime", qxicu::by_character_entries}};

// One build's entries and a German collator of it.
class IcuBuildUtf8SortKeys : public testing::TestWithParam<Decoder> {
protected:
    void SetUp() override {
        icu_ = GetParam().load();
        ASSERT_NE(icu_, nullptr) << GetParam().name;
        german_.emplace(*icu_);
        ASSERT_NE(german_->get(), nullptr) << GetParam().name;
    }

    std::vector<uint8_t> utf16_key(const std::u16string& text) const {
        return key_of_utf16(*icu_, german_->get(), text);
    }
    std::vector<uint8_t> utf8_key(const std::string& text, size_t offset) const {
        return key_of_utf8(*icu_, german_->get(), text, offset);
    }
    std::vector<uint8_t> utf8_key_at(const unsigned char* text, size_t len) const {
        return key_of_utf8_at(*icu_, german_->get(), text, len);
    }

private:
    const qxicu::Entries* icu_ = nullptr;
    std::optional<KeyCollator> german_;
};

INSTANTIATE_TEST_SUITE_P(Decoders, IcuBuildUtf8SortKeys, testing::ValuesIn(DECODERS),
                         [](const testing::TestParamInfo<Decoder>& info) { return std::string(info.param.name); });

TEST(IcuBuildUtf8TestBuilds, DecodeBlocksOfTheSizeTheyAreHeldTo) {
    const qxicu::Entries* const blocks_of_16 = qxicu::blocks_of_16_entries();
    const qxicu::Entries* const by_character = qxicu::by_character_entries();
    ASSERT_NE(blocks_of_16, nullptr);
    ASSERT_NE(by_character, nullptr);
    ASSERT_NE(blocks_of_16->qxicu_utf8_block_bytes, nullptr);
    ASSERT_NE(by_character->qxicu_utf8_block_bytes, nullptr);
    EXPECT_EQ(blocks_of_16->qxicu_utf8_block_bytes(), block_coding_available() ? BLOCK_INPUT_SIZE : 0u);
    EXPECT_EQ(by_character->qxicu_utf8_block_bytes(), 0u);
    // The ICU build itself exports nothing beyond the binding's names.
    ASSERT_NE(qxicu::entries(), nullptr);
    EXPECT_EQ(qxicu::entries()->qxicu_utf8_block_bytes, nullptr);
}

// `count` bytes of text cycling through characters of three, two and one
// bytes (ASCII where a longer one no longer fits), and its UTF-16 form.
Utf8Piece mixed_bytes(size_t count, size_t phase) {
    static const Utf8Piece cycle[] = {
        {"\xE4\xB8\xAD", u"\u4E2D"}, {"\xD0\x96", u"\u0416"}, {"k", u"k"},
        {"\xED\x9F\xBF", u"\uD7FF"}, {"\xC3\xA9", u"\u00E9"}, {"\xE0\xA0\x80", u"\u0800"}};
    Utf8Piece text;
    for (size_t i = phase; text.utf8.size() < count; ++i) {
        const Utf8Piece& piece = cycle[i % std::size(cycle)];
        const Utf8Piece& next = piece.utf8.size() <= count - text.utf8.size() ? piece : cycle[2];
        text.utf8 += next.utf8;
        text.utf16 += next.utf16;
    }
    return text;
}

TEST_P(IcuBuildUtf8SortKeys, AsciiRunsOfEveryLengthBeforeAnySequenceKeyAsTheirUtf16Form) {
    int failures = 0;
    std::string first_failure;
    for (size_t run = 0; run <= 40; ++run) {
        std::string ascii;
        std::u16string ascii16;
        for (size_t i = 0; i < run; ++i) {
            const char letter = static_cast<char>((i % 5 == 4) ? ' ' : 'a' + static_cast<char>(i % 26));
            ascii += letter;
            ascii16 += static_cast<char16_t>(letter);
        }
        for (const Utf8Piece& follower : FOLLOWERS) {
            for (const Utf8Piece& tail : TAILS) {
                const std::string text = ascii + follower.utf8 + tail.utf8;
                const std::vector<uint8_t> expected = utf16_key(ascii16 + follower.utf16 + tail.utf16);
                for (size_t offset = 0; offset < PLACEMENTS; ++offset) {
                    if (utf8_key(text, offset) != expected && failures++ == 0) {
                        first_failure = "run " + std::to_string(run) + ", offset " + std::to_string(offset) +
                                        ", follower of " + std::to_string(follower.utf8.size()) + " bytes, tail of " +
                                        std::to_string(tail.utf8.size());
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "first: " << first_failure;
}

// Texts of `count` copies of a piece with `follower` inserted after `at` copies.
Utf8Piece repeated_with(const Utf8Piece& piece, size_t count, const Utf8Piece& follower, size_t at) {
    Utf8Piece text;
    for (size_t i = 0; i < count; ++i) {
        if (i == at) {
            text.utf8 += follower.utf8;
            text.utf16 += follower.utf16;
        }
        text.utf8 += piece.utf8;
        text.utf16 += piece.utf16;
    }
    return text;
}

TEST_P(IcuBuildUtf8SortKeys, MixedTextsOfEveryLengthUpTo80BytesKeyAsTheirUtf16Form) {
    // Words of one to three bytes a character, as short texts mix them.
    const Utf8Piece word = {"a\xD0\x96\xE4\xB8\xAD\xC3\xA9 ", u"a\u0416\u4E2D\u00E9 "};
    int failures = 0;
    std::string first_failure;
    for (size_t count = 0; count <= 9; ++count) {
        for (size_t at = 0; at <= count; ++at) {
            for (const Utf8Piece& follower : FOLLOWERS) {
                const Utf8Piece text = repeated_with(word, count, follower, at);
                const std::vector<uint8_t> expected = utf16_key(text.utf16);
                for (size_t offset = 0; offset < PLACEMENTS; offset += 5) {
                    if (utf8_key(text.utf8, offset) != expected && failures++ == 0) {
                        first_failure = std::to_string(text.utf8.size()) + " bytes, follower of " +
                                        std::to_string(follower.utf8.size()) + " bytes after word " +
                                        std::to_string(at) + ", offset " + std::to_string(offset);
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "first: " << first_failure;
}

TEST_P(IcuBuildUtf8SortKeys, TextsAround1024BytesKeyAsTheirUtf16Form) {
    for (size_t filler = 1016; filler <= 1028; ++filler) {
        for (const Utf8Piece& follower : FOLLOWERS) {
            const std::string text = std::string(filler, 'x') + follower.utf8 + "y";
            const std::u16string text16 = std::u16string(filler, u'x') + follower.utf16 + u"y";
            EXPECT_EQ(utf8_key(text, filler % 7), utf16_key(text16))
                << filler << " bytes of filler, follower of " << follower.utf8.size() << " bytes";
        }
    }
}

TEST_P(IcuBuildUtf8SortKeys, EverySequenceAtEveryPlaceOfTheBlocksKeysAsItsUtf16Form) {
    int failures = 0;
    std::string first_failure;
    // Texts of 15 to 70 bytes: mixed characters before and after each
    // follower, which starts at every byte of the first three blocks.
    for (size_t before = 0; before < 48; ++before) {
        for (const Utf8Piece& follower : FOLLOWERS) {
            for (size_t total = 15; total <= 70; total += (total < 34 ? 1 : 9)) {
                if (before + follower.utf8.size() > total) {
                    continue;
                }
                const Utf8Piece head = mixed_bytes(before, before);
                const Utf8Piece tail = mixed_bytes(total - before - follower.utf8.size(), total);
                const std::string text = head.utf8 + follower.utf8 + tail.utf8;
                const std::vector<uint8_t> expected = utf16_key(head.utf16 + follower.utf16 + tail.utf16);
                if (utf8_key(text, total % 3) != expected && failures++ == 0) {
                    first_failure = std::to_string(total) + " bytes, follower of " +
                                    std::to_string(follower.utf8.size()) + " bytes at " + std::to_string(before);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "first: " << first_failure;
}

// Two pages of which the second cannot be read, unmapped at the end.
class PageBeforeAHole {
public:
    PageBeforeAHole() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED && mprotect(static_cast<char*>(pages) + page_, page_, PROT_NONE) == 0) {
            pages_ = static_cast<unsigned char*>(pages);
        } else if (pages != MAP_FAILED) {
            munmap(pages, 2 * page_);
        }
    }
    ~PageBeforeAHole() {
        if (pages_ != nullptr) {
            munmap(pages_, 2 * page_);
        }
    }
    PageBeforeAHole(const PageBeforeAHole&) = delete;
    PageBeforeAHole& operator=(const PageBeforeAHole&) = delete;
    // A copy of text whose last byte is the last readable one; NULL when the
    // pages could not be set up.
    const unsigned char* ending_at_the_hole(const std::string& text) {
        if (pages_ == nullptr || text.size() > page_) {
            return nullptr;
        }
        unsigned char* at = pages_ + page_ - text.size();
        std::memcpy(at, text.data(), text.size());
        return at;
    }

private:
    size_t page_ = 0;
    unsigned char* pages_ = nullptr;
};

TEST_P(IcuBuildUtf8SortKeys, TextsEndingAtAnUnreadablePageKeyAsTheirUtf16Form) {
    PageBeforeAHole memory;
    for (size_t length = 1; length <= 40; ++length) {
        for (const Utf8Piece& follower : FOLLOWERS) {
            const Utf8Piece head = mixed_bytes(length, 0);
            const std::string text = head.utf8 + follower.utf8;
            const unsigned char* placed = memory.ending_at_the_hole(text);
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(utf8_key_at(placed, text.size()), utf16_key(head.utf16 + follower.utf16))
                << length << " bytes, follower of " << follower.utf8.size() << " bytes";
        }
    }
}

}  // namespace
