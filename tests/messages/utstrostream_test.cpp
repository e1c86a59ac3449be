// The truncating string stream: what fits is kept, the rest dropped, and the
// buffer always ends with a NUL.
#include "messages/utstrostream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The length comes from strlen, so the NUL is never passed. The result is what do_put reports it
// kept.
unsigned put(UTStrOStream& out, const char* text) {
    return out.do_put(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(std::strlen(text)));
}

TEST(UTStrOStream, KeepsSizeLessOneBytesAndTerminates) {
    struct Case {
        unsigned size;
        const char* written;
        const char* kept;
        bool ended;
    };
    const Case cases[] = {
        {8, "abcdefghij", "abcdefg", true},
        {8, "abcdefg", "abcdefg", false},
        {8, "abc", "abc", false},
        {1, "abc", "", true},
        {1, "", "", false},
    };
    for (const Case& c : cases) {
        // Four guard bytes past the stream's size must still read "UUUU" afterwards, which shows
        // nothing was written beyond size.
        std::string buffer(c.size + 4, 'U');
        {
            UTStrOStream out(buffer.data(), c.size);
            put(out, c.written);
            // The end is set only when bytes are dropped: exactly size − 1 bytes, such as 7 in 8,
            // still fit without ending the stream.
            EXPECT_EQ(out.eof != 0, c.ended) << c.written;
        }
        // The buffer is checked once the stream's scope has closed.
        EXPECT_STREQ(buffer.c_str(), c.kept) << c.written;
        EXPECT_EQ(buffer.substr(c.size), "UUUU") << c.written;
    }
}

TEST(UTStrOStream, WritesAfterTheEndAreDropped) {
    char buffer[4];
    UTStrOStream out(buffer, sizeof buffer);
    EXPECT_EQ(put(out, "ab"), 2u);
    // A 4-byte buffer holds 3 bytes, so only "c" of "cd" is kept and nothing of "ef".
    EXPECT_EQ(put(out, "cd"), 1u);
    EXPECT_EQ(put(out, "ef"), 0u);
    EXPECT_STREQ(buffer, "abc");
}

// With size 0 there is no room even for the NUL, so the one byte stays 'U'.
TEST(UTStrOStream, SizeZeroStartsEndedAndWritesNothing) {
    char buffer = 'U';
    {
        UTStrOStream out(&buffer, 0);
        EXPECT_NE(out.eof, 0u);
        EXPECT_EQ(put(out, "abc"), 0u);
    }
    EXPECT_EQ(buffer, 'U');
}

TEST(UTStrOStream, EndingTheStreamTerminatesAtTheCursor) {
    char buffer[8] = "UUUUUUU";
    UTStrOStream out(buffer, sizeof buffer);
    put(out, "ab");
    out.set_eof();
    EXPECT_STREQ(buffer, "ab");
    // Ending writes the NUL at the cursor, then nulls the cursor while start still points at the
    // buffer.
    EXPECT_EQ(out.cursor, nullptr);
    EXPECT_EQ(out.start, buffer);
}

}  // namespace
