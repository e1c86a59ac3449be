// The forms on a buffered stream and a length, in both collations: the text is
// exactly the next len bytes, so the bytes after it neither count nor are
// consumed, whatever the stream's windows, for short texts and for texts
// longer than the 1024 bytes ICU sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collate_icu/split_streams.h"
#include "icu_fixture.h"

namespace {

using bytes = std::vector<unsigned char>;

// Checks the stream-with-length forms of sortkey_prefix, sortkey_prefix_brenik and trancmp, in the
// legacy C collation and in two ICU collations. Every expected result comes from the memory form
// over the text alone. The stream form gets a PiecesBufferedIStream over the text followed by
// extra bytes, cut at every multiple of a window size. After each call the test reads what the
// stream still holds, to check that the extra bytes were neither used nor swallowed.
struct NamedCollation {
    const char* name;
    std::unique_ptr<UTCollation> holder;
};

// Three holders: the default legacy C, and ICU collations on UTF-8 and on Latin-1.
std::vector<NamedCollation> both_collations() {
    std::vector<NamedCollation> collations;
    collations.push_back({"legacy C", std::make_unique<UTCollation>(nullptr)});
    collations.push_back({"ICU UTF-8", icu_collation("UTF-8")});
    collations.push_back({"ICU Latin-1", icu_collation("ISO_8859-1:1987")});
    return collations;
}

// Cuts that give windows of `window` bytes over `size` bytes.
std::vector<size_t> windows_of(size_t window, size_t size) {
    // For window 7 over 20 bytes the cuts are 7 and 14, giving windows of 7, 7 and 6. A window at
    // least as large as the size gives no cut, so the text arrives in one piece.
    std::vector<size_t> cuts;
    for (size_t at = window; at < size; at += window)
        cuts.push_back(at);
    return cuts;
}

// 1021 and 1025 put a window edge just before and just after 1024 bytes. 5000 is longer than any
// held text, so it means a single window.
const size_t WINDOWS[] = {1, 7, 1021, 1025, 5000};

// What the stream still gives.
std::string rest_of(UTIStream& stream) {
    std::string rest;
    unsigned char piece[512];
    // The stream is drained until a read returns 0 bytes.
    for (unsigned got; (got = stream_read(stream, piece, sizeof piece)) > 0;)
        rest.append(reinterpret_cast<const char*>(piece), got);
    return rest;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// n bytes that repeat only every 251 bytes, so that a byte taken twice or
// from the wrong place shows.
std::string patterned(size_t n, char first = 'a') {
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>(first + i % 251 % 26);
    return text;
}

// A text and the bytes the stream holds after it.
struct TextAndMore {
    std::string text;
    std::string more;
};

// A key takes its text from the stream whole, or leaves it there.
bool taken_whole_or_left(const std::string& rest, const TextAndMore& t) {
    // The stream may have consumed the whole text or none of it, but never part of the text or any
    // of the extra bytes.
    return rest == t.more || rest == t.text + t.more;
}

TEST(BufferedLength, SortKeysAreTheKeysOfTheNextLenBytes) {
    // The cases are an empty text, a text of exactly 1024 bytes followed by one byte, and longer
    // texts. The last one is followed by a different pattern of 1500 bytes.
    const TextAndMore cases[] = {
        {"abc", "XYZ"},
        {"", "XYZ"},
        {patterned(1024), "a"},
        {patterned(1500), "XYZ"},
        {patterned(1100), patterned(1500, 'A')},
    };
    for (const NamedCollation& c : both_collations()) {
        const UTCollation& collation = *c.holder;
        for (const TextAndMore& t : cases) {
            bytes expected(8192);
            expected.resize(collation->sortkey_prefix(expected.data(), 8192, bytes_of(t.text), size_of(t.text)));
            bytes expected_older(8192);
            // A buffer stream over the text alone has nothing after it. The cast selects the
            // overload that reads to the end, giving the older-encoding key to match.
            UTBufIStream text_alone(t.text.data(), size_of(t.text));
            expected_older.resize(
                collation->sortkey_prefix_brenik(expected_older.data(), 8192, static_cast<UTIStream&>(text_alone)));
            for (size_t window : WINDOWS) {
                const std::string held = t.text + t.more;
                SCOPED_TRACE(std::string(c.name) + ", text of " + std::to_string(t.text.size()) +
                             " bytes, windows of " + std::to_string(window));
                bytes key(8192);
                // Each run gets a new stream, because rest_of drains the one before.
                PiecesBufferedIStream stream(held, windows_of(window, held.size()));
                key.resize(collation->sortkey_prefix(key.data(), 8192, stream, size_of(t.text)));
                EXPECT_EQ(key, expected);
                EXPECT_TRUE(taken_whole_or_left(rest_of(stream), t));

                bytes older(8192);
                PiecesBufferedIStream older_stream(held, windows_of(window, held.size()));
                older.resize(collation->sortkey_prefix_brenik(older.data(), 8192, older_stream, size_of(t.text)));
                EXPECT_EQ(older, expected_older);
                EXPECT_TRUE(taken_whole_or_left(rest_of(older_stream), t));
            }
        }
    }
}

TEST(BufferedLength, ComparisonsCompareTheNextLenBytes) {
    const std::string x1024 = patterned(1024);
    const std::string x1500 = patterned(1500);
    const struct {
        TextAndMore a;
        TextAndMore b;
    } cases[] = {
        {{"abc", "XYZ"}, {"abc", "ABC"}},
        {{"ab", "c"}, {"abc", ""}},
        {{"", "a"}, {"", "b"}},
        {{x1024, "a"}, {x1024, ""}},
        {{x1500, "1"}, {x1500, "2"}},
        {{x1500, "zzz"}, {x1500, ""}},
        {{x1500 + "a", patterned(1500, 'A')}, {x1500 + "b", ""}},
    };
    for (const NamedCollation& c : both_collations()) {
        const UTCollation& collation = *c.holder;
        for (const auto& pair : cases) {
            const TextAndMore& a = pair.a;
            const TextAndMore& b = pair.b;
            // The expected sign comes from the memory form over the texts alone.
            const int expected =
                sign_of(collation->trancmp(bytes_of(a.text), size_of(a.text), bytes_of(b.text), size_of(b.text)));
            for (size_t window : WINDOWS) {
                SCOPED_TRACE(std::string(c.name) + ", texts of " + std::to_string(a.text.size()) + " and " +
                             std::to_string(b.text.size()) + " bytes, windows of " + std::to_string(window));
                const std::string a_held = a.text + a.more;
                const std::string b_held = b.text + b.more;
                PiecesBufferedIStream a_stream(a_held, windows_of(window, a_held.size()));
                PiecesBufferedIStream b_stream(b_held, windows_of(window, b_held.size()));
                EXPECT_EQ(sign_of(collation->trancmp(a_stream, size_of(a.text), b_stream, size_of(b.text))), expected);
                // Unlike the key test, a comparison may leave any part of the text unread. Only
                // the extra bytes must remain in full.
                EXPECT_TRUE(ends_with(rest_of(a_stream), a.more));
                EXPECT_TRUE(ends_with(rest_of(b_stream), b.more));

                // Fresh streams are needed because the first pair has been read. Swapping the
                // operands must flip the sign.
                PiecesBufferedIStream b_first(b_held, windows_of(window, b_held.size()));
                PiecesBufferedIStream a_second(a_held, windows_of(window, a_held.size()));
                EXPECT_EQ(sign_of(collation->trancmp(b_first, size_of(b.text), a_second, size_of(a.text))), -expected);
            }
        }
    }
}

}  // namespace
