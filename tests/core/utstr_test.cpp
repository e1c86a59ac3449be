/*
 * Tests the bounded string and memory helpers. Each copy and append form runs from a row of
 * COPY_CASES against a 12-byte buffer padded with '#', so any write beyond the given size shows
 * up. The chaining forms also report an end pointer and the remaining room, and where these must
 * stay unwritten they are checked against sentinels. Further tests follow chains of calls through
 * a cut, append into an unterminated heap block, and cover formatting, raw copies, duplication and
 * measuring.
 */
#include "core/utstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "core/utmem.h"
#include "failing_allocator.h"
#include "support/child_process.h"

namespace utstr_test {

using namespace std::string_literals;

namespace {

// Every table buffer has this many bytes, and the sizes passed to the calls stay at or below it.
constexpr size_t BUFFER_BYTES = 12;
// An expected_end of this value means end and room must keep their sentinels.
constexpr int NOT_WRITTEN = -1;
// The starting value of room; it differs from every expected room, so a room that was never
// written is detectable.
constexpr unsigned ROOM_SENTINEL = 0xDEAD;

enum class Call { STRCPY3, STRCPY5, STRNCPY, STRCAT3, STRCAT5, STRNCAT };

const char* call_name(Call call) {
    switch (call) {
        case Call::STRCPY3:
            return "ut_strcpy/3";
        case Call::STRCPY5:
            return "ut_strcpy/5";
        case Call::STRNCPY:
            return "ut_strncpy";
        case Call::STRCAT3:
            return "ut_strcat/3";
        case Call::STRCAT5:
            return "ut_strcat/5";
        case Call::STRNCAT:
            return "ut_strncat";
    }
    return "?";
}

// Pads a literal with '#' to the test buffer's length; '#' marks bytes nobody wrote.
std::string padded(std::string text) {
    text.resize(BUFFER_BYTES, '#');
    return text;
}

struct CopyCase {
    Call call;
    std::string initial;  // buffer bytes before the call (padded with '#')
    unsigned size;
    const char* src;
    unsigned n;
    unsigned expected_result;
    std::string expected;  // buffer bytes after the call (padded with '#')
    int expected_end;      // offset from the buffer, or NOT_WRITTEN
    unsigned expected_room;
};

// Calls the form named by the row; the three-argument forms get neither end nor room.
unsigned run_call(const CopyCase& c, char* buffer, char** end, unsigned* room) {
    switch (c.call) {
        case Call::STRCPY3:
            return ut_strcpy(buffer, c.size, c.src);
        case Call::STRCPY5:
            return ut_strcpy(buffer, c.size, c.src, end, room);
        case Call::STRNCPY:
            return ut_strncpy(buffer, c.size, c.src, c.n, end, room);
        case Call::STRCAT3:
            return ut_strcat(buffer, c.size, c.src);
        case Call::STRCAT5:
            return ut_strcat(buffer, c.size, c.src, end, room);
        case Call::STRNCAT:
            return ut_strncat(buffer, c.size, c.src, c.n, end, room);
    }
    // Reached only for a value outside the enum.
    return 99;
}

// Only the five- and six-argument forms take end and room.
bool reports_position(Call call) { return call != Call::STRCPY3 && call != Call::STRCAT3; }

// As initial bytes it leaves the buffer all '#'; as expected bytes it means the buffer must still
// equal its initial bytes.
const std::string UNTOUCHED = "";
// Typed as const char* so that a null source can sit in the src column.
const char* const NULL_TEXT = nullptr;

// Results, bytes written and continuation of every copy and append form, including the
// size-0, NULL-source, exact-fill and cut cases. Bytes past `size` must stay '#'.
const CopyCase COPY_CASES[] = {
    // Three-argument copy.
    {Call::STRCPY3, UNTOUCHED, 4, "abc", 0, 1, "abc\0"s, NOT_WRITTEN, 0},
    {Call::STRCPY3, UNTOUCHED, 4, "abcd", 0, 0, "abc\0"s, NOT_WRITTEN, 0},
    {Call::STRCPY3, UNTOUCHED, 1, "", 0, 1, "\0"s, NOT_WRITTEN, 0},
    {Call::STRCPY3, UNTOUCHED, 0, "", 0, 1, UNTOUCHED, NOT_WRITTEN, 0},
    {Call::STRCPY3, UNTOUCHED, 0, "a", 0, 0, UNTOUCHED, NOT_WRITTEN, 0},
    {Call::STRCPY3, UNTOUCHED, 4, NULL_TEXT, 0, 0, "\0"s, NOT_WRITTEN, 0},
    // Chaining copy (rule A: end one past the buffer and room 0 once it is full).
    {Call::STRCPY5, UNTOUCHED, 8, "abc", 0, 1, "abc\0"s, 3, 5},
    {Call::STRCPY5, UNTOUCHED, 4, "abc", 0, 1, "abc\0"s, 4, 0},
    {Call::STRCPY5, UNTOUCHED, 4, "abcdef", 0, 0, "abc\0"s, 4, 0},
    {Call::STRCPY5, UNTOUCHED, 1, "", 0, 1, "\0"s, 1, 0},
    {Call::STRCPY5, UNTOUCHED, 0, "", 0, 0, UNTOUCHED, 0, 0},
    {Call::STRCPY5, UNTOUCHED, 8, NULL_TEXT, 0, 0, "\0"s, NOT_WRITTEN, 0},
    // Chaining bounded copy.
    {Call::STRNCPY, UNTOUCHED, 8, "abcdef", 3, 1, "abc\0"s, 3, 5},
    {Call::STRNCPY, UNTOUCHED, 8, "ab", 5, 1, "ab\0"s, 2, 6},
    {Call::STRNCPY, UNTOUCHED, 4, "abcdef", 3, 1, "abc\0"s, 4, 0},
    {Call::STRNCPY, UNTOUCHED, 4, "abcdef", 4, 0, "abc\0"s, 4, 0},
    {Call::STRNCPY, UNTOUCHED, 8, "abc", 0, 1, "\0"s, 0, 8},
    {Call::STRNCPY, UNTOUCHED, 0, "abc", 0, 0, UNTOUCHED, 0, 0},
    {Call::STRNCPY, UNTOUCHED, 8, NULL_TEXT, 0, 1, UNTOUCHED, 0, 8},
    {Call::STRNCPY, UNTOUCHED, 8, NULL_TEXT, 2, 0, UNTOUCHED, 0, 8},
    {Call::STRNCPY, UNTOUCHED, 0, NULL_TEXT, 0, 1, UNTOUCHED, 0, 0},
    // Three-argument append.
    {Call::STRCAT3, "ab\0"s, 4, "cd", 0, 0, "abc\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "ab\0"s, 5, "cd", 0, 1, "abcd\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "abc\0"s, 4, "", 0, 1, "abc\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "ab\0"s, 0, "", 0, 1, "ab\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "ab\0"s, 0, "x", 0, 0, "ab\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "ab\0"s, 8, NULL_TEXT, 0, 0, "\0b\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "abcdef\0"s, 4, "x", 0, 0, "abc\0ef\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT3, "abcdef\0"s, 4, "", 0, 0, "abc\0ef\0"s, NOT_WRITTEN, 0},
    // Chaining append (rule B: end stays on the NUL, room 0 once full).
    {Call::STRCAT5, "ab\0"s, 8, "cd", 0, 1, "abcd\0"s, 4, 4},
    {Call::STRCAT5, "ab\0"s, 4, "cd", 0, 0, "abc\0"s, 3, 0},
    {Call::STRCAT5, "ab\0"s, 5, "cd", 0, 1, "abcd\0"s, 4, 0},
    {Call::STRCAT5, "ab\0"s, 0, "", 0, 1, "ab\0"s, 0, 0},
    {Call::STRCAT5, "ab\0"s, 0, "x", 0, 0, "ab\0"s, 0, 0},
    {Call::STRCAT5, "ab\0"s, 8, NULL_TEXT, 0, 0, "\0b\0"s, NOT_WRITTEN, 0},
    {Call::STRCAT5, "abcdef\0"s, 4, "x", 0, 0, "abc\0ef\0"s, 3, 0},
    // Chaining bounded append (rule A, counted from the end of the destination's text).
    {Call::STRNCAT, "ab\0"s, 8, "cdef", 2, 1, "abcd\0"s, 4, 4},
    {Call::STRNCAT, "ab\0"s, 8, "c", 5, 1, "abc\0"s, 3, 5},
    {Call::STRNCAT, "ab\0"s, 5, "cdef", 2, 1, "abcd\0"s, 5, 0},
    {Call::STRNCAT, "ab\0"s, 4, "cdef", 2, 0, "abc\0"s, 4, 0},
    {Call::STRNCAT, "ab\0"s, 0, "", 0, 0, "ab\0"s, 0, 0},
    {Call::STRNCAT, "ab\0"s, 8, NULL_TEXT, 0, 0, "\0b\0"s, NOT_WRITTEN, 0},
    {Call::STRNCAT, "abcdef\0"s, 4, "x", 1, 0, "abc\0ef\0"s, 4, 0},
};

// Rule A worked through: ut_strcpy of "abc" into 8 bytes ends on the NUL at 3 with room 5, while
// into exactly 4 bytes it fills the buffer, so end moves one past it to 4 and room is 0. Rule B:
// ut_strcat of "cd" onto "ab" in 5 bytes also fills the buffer, but end stays on the NUL at 4. A
// null source gives 0 and empties the destination's first byte, except in ut_strncpy, which writes
// nothing and succeeds only when n is 0.
TEST(UtStrCopy, EveryFormAnswersAndWritesWithinItsSizeAsItsTableRowSays) {
    for (const CopyCase& c : COPY_CASES) {
        SCOPED_TRACE(std::string(call_name(c.call)) + " size " + std::to_string(c.size) + " src " +
                     (c.src ? "\"" + std::string(c.src) + "\"" : "NULL") + " n " + std::to_string(c.n));
        std::string bytes = padded(c.initial);
        char buffer[BUFFER_BYTES];
        memcpy(buffer, bytes.data(), BUFFER_BYTES);
        // end starts on a local char and room on a sentinel, so a call that must leave them
        // unwritten has to keep both.
        char end_sentinel = 0;
        char* end = &end_sentinel;
        unsigned room = ROOM_SENTINEL;

        EXPECT_EQ(run_call(c, buffer, &end, &room), c.expected_result);
        // An empty expected string means the call must not change the buffer.
        std::string expected = c.expected.empty() ? bytes : padded(c.expected);
        EXPECT_EQ(std::string(buffer, BUFFER_BYTES), expected);
        if (!reports_position(c.call)) {
            continue;
        }
        if (c.expected_end == NOT_WRITTEN) {
            EXPECT_EQ(end, &end_sentinel);
            EXPECT_EQ(room, ROOM_SENTINEL);
        } else {
            // end is checked as an offset into the buffer; an end one past the last byte shows a
            // full buffer under rule A.
            EXPECT_EQ(end - buffer, c.expected_end);
            EXPECT_EQ(room, c.expected_room);
        }
    }
}

// Copies chain by passing the reported end and room back in: "abc" leaves 5 bytes, "defg" plus its
// NUL takes exactly those 5, and room 0 then refuses even "h".
TEST(UtStrCopy, ChainedCopiesContinueAtTheReportedEndUntilTheBufferIsFull) {
    char buffer[8];
    char* end = nullptr;
    unsigned room = 0;
    EXPECT_EQ(ut_strcpy(buffer, sizeof buffer, "abc", &end, &room), 1u);
    EXPECT_EQ(end, buffer + 3);
    EXPECT_EQ(room, 5u);

    EXPECT_EQ(ut_strcpy(end, room, "defg", &end, &room), 1u);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(end, buffer + 8);
    EXPECT_EQ(room, 0u);

    EXPECT_EQ(ut_strcpy(end, room, "h", &end, &room), 0u);
    EXPECT_EQ(end, buffer + 8);
    EXPECT_EQ(room, 0u);
    EXPECT_STREQ(buffer, "abcdefg");
}

// In 7 bytes "/usr" leaves room 3, so the append keeps "/l" plus its NUL and fails. Every later
// call gets room 0 and writes nothing, except an empty append, which still succeeds.
TEST(UtStrCopy, AfterACutEveryFurtherChainedCallWritesNothingAndFails) {
    char buffer[7];
    memset(buffer, '#', sizeof buffer);
    char* end = nullptr;
    unsigned room = 0;
    EXPECT_EQ(ut_strcpy(buffer, sizeof buffer, "/usr", &end, &room), 1u);
    EXPECT_EQ(ut_strcat(end, room, "/local", &end, &room), 0u);
    EXPECT_STREQ(buffer, "/usr/l");
    EXPECT_EQ(room, 0u);
    EXPECT_EQ(ut_strncpy(end, room, "/bin", 4, &end, &room), 0u);
    EXPECT_EQ(ut_strncat(end, room, "/bin", 4, &end, &room), 0u);
    EXPECT_EQ(ut_strcpy(end, room, "/bin", &end, &room), 0u);
    EXPECT_EQ(ut_strcat(end, room, "", &end, &room), 1u);
    EXPECT_STREQ(buffer, "/usr/l");
}

// The 4-byte block holds no NUL. The append must find none within size, terminate at the last byte
// and report end there with room 0.
TEST(UtStrCopy, AppendToAnUnterminatedDestinationStaysInsideAnExactHeapBlock) {
    constexpr unsigned size = 4;
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), "abcd", size);
    char* end = nullptr;
    // Nonzero, so that the call's reset to 0 is visible.
    unsigned room = 1;
    EXPECT_EQ(ut_strcat(block.get(), size, "xy", &end, &room), 0u);
    EXPECT_EQ(std::string(block.get(), size), "abc\0"s);
    EXPECT_EQ(end, block.get() + 3);
    EXPECT_EQ(room, 0u);

    memcpy(block.get(), "abcd", size);
    EXPECT_EQ(ut_strncat(block.get(), size, "xy", 2, &end, &room), 0u);
    EXPECT_EQ(std::string(block.get(), size), "abc\0"s);
}

TEST(UtFormat, SnprintfAnswersTheLengthOrMinusOneWhenCut) {
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // "123" plus its NUL fits in 4 bytes and gives 3. 1234 needs 5 bytes, so it gives -1 and
    // leaves the cut text "123" terminated.
    EXPECT_EQ(ut_snprintf(buffer, 4, "%d", 123), 3);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(ut_snprintf(buffer, 4, "%d", 1234), -1);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(ut_snprintf(buffer, 4, "%s", ""), 0);
    EXPECT_STREQ(buffer, "");

    memset(buffer, '#', sizeof buffer);
    // Size 0 gives -1 and leaves even the first byte alone.
    EXPECT_EQ(ut_snprintf(buffer, 0, "%d", 1), -1);
    EXPECT_EQ(buffer[0], '#');
}

TEST(UtFormat, SnprintfFormattingErrorGivesMinusOneAndATerminatedBuffer) {
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // U+0100 has no encoding in the C locale: vsnprintf fails with EILSEQ.
    EXPECT_EQ(ut_snprintf(buffer, sizeof buffer, "ab%lc", static_cast<wint_t>(0x100)), -1);
    // Even after the error, the buffer's last byte is a terminator.
    EXPECT_EQ(buffer[7], '\0');
}

// The return says whether all n bytes fit. In each case end and room move by the number of bytes
// copied, which is the smaller of n and size.
TEST(UtMemcpy, CopiesWhatFitsAndReportsWhereItEnded) {
    struct Case {
        unsigned size;
        unsigned n;
        bool all_copied;
        std::string expected;
    };
    const Case cases[] = {
        {6, 4, true, "abcd##"},
        {3, 4, false, "abc###"},
        {6, 0, true, "######"},
        {0, 2, false, "######"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " n " + std::to_string(c.n));
        char buffer[6];
        memset(buffer, '#', sizeof buffer);
        void* end = nullptr;
        unsigned room = ROOM_SENTINEL;
        EXPECT_EQ(ut_memcpy(buffer, c.size, "abcd", c.n, &end, &room), c.all_copied);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected);
        unsigned copied = c.n < c.size ? c.n : c.size;
        EXPECT_EQ(end, buffer + copied);
        EXPECT_EQ(room, c.size - copied);
    }
    char buffer[2];
    // Null end and room pointers are accepted.
    EXPECT_TRUE(ut_memcpy(buffer, 2, "ab", 2, nullptr, nullptr));
}

// length is the destination's known text length. The append writes from there, keeps at most size
// minus one characters in all, and returns the new length. In 5 bytes, "cdef" after "ab" keeps
// only "cd"; in 3 bytes nothing fits; a null source or size 0 changes nothing.
TEST(AddCharsToBuffer, AppendsAtTheKnownLengthAndCutsAtSizeMinusOne) {
    struct Case {
        const char* initial;
        unsigned size;
        unsigned length;
        const char* src;
        unsigned expected_length;
        std::string expected;
    };
    const Case cases[] = {
        {"ab\0####", 8, 2, "cd", 4, "abcd\0###"s}, {"ab\0####", 5, 2, "cdef", 4, "abcd\0###"s},
        {"ab\0####", 3, 2, "cd", 2, "ab\0#####"s}, {"ab\0####", 8, 2, nullptr, 2, "ab\0#####"s},
        {"ab\0####", 0, 2, "cd", 2, "ab\0#####"s}, {"", 8, 0, "", 0, "\0#######"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " length " + std::to_string(c.length));
        char buffer[8];
        memset(buffer, '#', sizeof buffer);
        // The '#' past the terminator lets the comparison catch writes beyond size.
        memcpy(buffer, c.initial, strlen(c.initial) + 1);
        EXPECT_EQ(AddCharsToBuffer(buffer, c.size, c.length, c.src), c.expected_length);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.expected);
    }
}

TEST(UtStrdup, CopiesIntoHeapMemoryAndRefusesNull) {
    char* copy = ut_strdup("hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    ut_free(copy);

    copy = ut_strdup("");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "");
    ut_free(copy);

    EXPECT_EQ(ut_strdup(nullptr), nullptr);
}

TEST(UtStrdup, NdupTakesAtMostNBytesAndStopsAtANul) {
    char* copy = ut_strndup("hello", 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hel");
    ut_free(copy);

    copy = ut_strndup("hi", 10);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hi");
    ut_free(copy);

    // With no NUL present, ut_strndup must stop after n bytes and terminate the copy itself.
    const char unterminated[3] = {'x', 'y', 'z'};
    copy = ut_strndup(unterminated, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "xyz");
    ut_free(copy);

    EXPECT_EQ(ut_strndup(nullptr, 3), nullptr);
}

TEST(UtStrdup, AllocationFailureGivesNullAfterTheOutOfMemoryMessage) {
    ChildResult child = run_in_child([] {
        FailingAllocator allocator;
        // Both allocations fail, and each prints the ut_alloc message and returns null.
        allocator.state().failures_left = 2;
        char* copy = ut_strdup("hello");
        char* bounded = ut_strndup("hello", 2);
        std::fprintf(stderr, "%d%d", copy == nullptr ? 1 : 0, bounded == nullptr ? 1 : 0);
        return 0;
    });
    ASSERT_TRUE(child.exited_with(0)) << child.err;
    EXPECT_EQ(child.err, "11");
    EXPECT_EQ(child.out, "Out of memory (ut_alloc)\nOut of memory (ut_alloc)\n");
}

TEST(UtMeasure, StrnlenStopsAtTheFirstNulWithinN) {
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(ut_strnlen(unterminated, 4), 4u);
    EXPECT_EQ(ut_strnlen("ab\0cd", 5), 2u);
    EXPECT_EQ(ut_strnlen("abcdef", 3), 3u);
    EXPECT_EQ(ut_strnlen("abc", 0), 0u);
}

TEST(UtMeasure, WcslenCountsSixteenBitUnitsBeforeTheZeroUnit) {
    // 0xFF00 and 0x100 are nonzero units and count; only a whole zero unit ends the text.
    const unsigned short text[] = {0x41, 0xFF00, 0x100, 0};
    EXPECT_EQ(ut_wcslen(text), 3u);
    const unsigned short empty[] = {0};
    EXPECT_EQ(ut_wcslen(empty), 0u);
}

TEST(UtMeasure, IsAscii7ExaminesExactlyNBytes) {
    struct Case {
        const char* s;
        unsigned n;
        unsigned expected;
    };
    // A NUL does not end the scan: "a\0\xff" with n 3 fails on its third byte. n 0 and a null
    // pointer both give 1, as does 0x7f, the highest 7-bit value.
    const Case cases[] = {
        {"a\x80", 1, 1}, {"a\x80", 2, 0}, {"a\0\xff", 3, 0}, {"a\0b", 3, 1},
        {"\x80", 0, 1},  {nullptr, 5, 1}, {"\x7f", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n));
        EXPECT_EQ(isAscii7(c.s, c.n), c.expected);
    }
}

}  // namespace

}  // namespace utstr_test
