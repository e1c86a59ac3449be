/*
 * Exercises UTString, a growable byte string that can hold no buffer at all, a state that differs
 * from holding an empty buffer. The tests check equality and case-folded comparison, the capacity
 * growth rule, reserve, resize, trim, steal, indexing, appends of text, characters and numbers,
 * and heap binding. Failure paths run under ProbedAllocator, which swaps the ut_ memory backend
 * for AllocatorProbe for one scope so each allocation can be counted or refused. It must be
 * created before the operations being measured, and its destructor puts the earlier backend back.
 * fill_to_capacity prepares strings whose next appended byte forces a reallocation.
 */
#include "core/utstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/utmem.h"

namespace {

// The string's bytes, NUL bytes inside included.
std::string bytes_of(const UTString& text) { return std::string(text.c_str(), text.length()); }

// Fills `text` with 15 bytes in a buffer of capacity 15, so any further byte reallocates.
const std::string FULL = "abcdefghijklmno";
// ASSERT_* here returns only from this helper; a failure is still recorded, but the calling test
// carries on with whatever string it has.
void fill_to_capacity(UTString& text) {
    ASSERT_TRUE(text.reserve(15));
    text += FULL.c_str();
    // reserve sets an exact capacity, so 15 here also confirms that appending exactly 15 bytes did
    // not grow the buffer.
    ASSERT_EQ(text.capacity(), 15u);
}

// Counts the allocator's calls and, while `fail` is set, refuses every one.
struct AllocatorProbe {
    // Reset to 0 by each ProbedAllocator, so a count covers only that probe's scope.
    static inline unsigned calls = 0;
    // Read on every call, so the refusal applies from the next allocation on.
    static inline bool fail = false;

    static void* malloc_fn(std::size_t size) {
        ++calls;
        return fail ? nullptr : malloc(size);
    }
    static void* realloc_fn(void* block, std::size_t size) {
        ++calls;
        return fail ? nullptr : realloc(block, size);
    }
    static unsigned out_of_memory_fn() { return 0; }
};

// The three functions fill a_utmem_backend's members in declaration order.
constexpr a_utmem_backend PROBE_BACKEND{AllocatorProbe::malloc_fn, AllocatorProbe::realloc_fn,
                                        AllocatorProbe::out_of_memory_fn};

// Routes the ut_ allocators through AllocatorProbe for one scope.
class ProbedAllocator {
public:
    // ut_set_memory_backend returns the backend it replaces, which is kept for the destructor. The
    // counters are reset after the swap, so only calls made inside the scope are counted.
    explicit ProbedAllocator(bool fail) : previous_(ut_set_memory_backend(&PROBE_BACKEND)) {
        AllocatorProbe::calls = 0;
        AllocatorProbe::fail = fail;
    }
    // Restores the backend that was active before, so probes unwind in the reverse order of their
    // creation.
    ~ProbedAllocator() { ut_set_memory_backend(previous_); }
    // Copying is deleted so the earlier backend is restored exactly once.
    ProbedAllocator(const ProbedAllocator&) = delete;
    ProbedAllocator& operator=(const ProbedAllocator&) = delete;

private:
    const a_utmem_backend* previous_;
};

// A default string has no buffer. It equals a null pointer but not empty text, and c_str still
// yields an empty C string. Assigning empty text allocates a buffer of the minimum size 15, after
// which each comparison gives the opposite result.
TEST(UTString, DefaultStringEqualsNullButNotEmptyTextUntilEmptyTextIsAssigned) {
    UTString text;
    EXPECT_FALSE(text.has_buffer());
    EXPECT_EQ(text == static_cast<const char*>(nullptr), 1);
    EXPECT_EQ(text == "", 0);
    EXPECT_EQ(text != "", 1);
    EXPECT_EQ(text.eqi(static_cast<const char*>(nullptr)), 1u);
    EXPECT_EQ(text.eqi(""), 0u);
    EXPECT_STREQ(text.c_str(), "");

    text = "";
    EXPECT_TRUE(text.has_buffer());
    EXPECT_EQ(text == static_cast<const char*>(nullptr), 0);
    EXPECT_EQ(text == "", 1);
    EXPECT_EQ(text.eqi(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(text.eqi(""), 1u);
    EXPECT_EQ(text.length(), 0u);
    EXPECT_EQ(text.capacity(), 15u);
}

// Equality treats "no buffer" and "empty buffer" as different values in both directions, for ==
// and for eqi alike.
TEST(UTString, StringWithoutBufferEqualsOnlyAnotherWithoutBuffer) {
    const UTString none;
    const UTString other_none;
    const UTString empty("");
    const UTString other_empty("");

    EXPECT_EQ(none == other_none, 1);
    EXPECT_EQ(none.eqi(other_none), 1u);
    EXPECT_EQ(empty == other_empty, 1);
    EXPECT_EQ(empty.eqi(other_empty), 1u);
    EXPECT_EQ(none == empty, 0);
    EXPECT_EQ(empty == none, 0);
    EXPECT_EQ(none != empty, 1);
    EXPECT_EQ(empty.eqi(none), 0u);
    EXPECT_EQ(none.eqi(empty), 0u);
}

// eqi folds only ASCII letters. The bytes 0xC9 and 0xE9 are compared as they are, even though they
// differ by the same 0x20 that separates ASCII case pairs. A difference in length fails either
// way.
TEST(UTString, EqiIgnoresAsciiCaseOnlyWhileEqualityComparesBytes) {
    const UTString text("abc");
    EXPECT_EQ(text.eqi("ABC"), 1u);
    EXPECT_EQ(text.eqi(UTString("aBc")), 1u);
    EXPECT_EQ(text == "ABC", 0);
    EXPECT_EQ(text == "abc", 1);
    EXPECT_EQ(text == UTString("abc"), 1);
    EXPECT_EQ(text != "abd", 1);
    EXPECT_EQ(text.eqi("abcd"), 0u);
    EXPECT_EQ(text.eqi("ab"), 0u);
    EXPECT_EQ(UTString("\xc9t\xc9").eqi("\xe9t\xe9"), 0u);
}

// A null source, a copy of a bufferless string, assignment of null or of a bufferless string, and
// clear all end with no buffer and zero capacity. _set with count 0 from a non-null source still
// allocates an empty buffer, while a null source drops the buffer whatever the count.
TEST(UTString, NullAndEmptySourcesGiveTheTwoEmptyStates) {
    EXPECT_FALSE(UTString(static_cast<const char*>(nullptr)).has_buffer());
    EXPECT_FALSE(UTString(UTString()).has_buffer());

    UTString text("abc");
    text = static_cast<const char*>(nullptr);
    EXPECT_FALSE(text.has_buffer());
    EXPECT_EQ(text.length(), 0u);
    EXPECT_EQ(text.capacity(), 0u);

    text._set("abc", 0);
    EXPECT_TRUE(text.has_buffer());
    EXPECT_EQ(text.capacity(), 15u);
    text._set(static_cast<const char*>(nullptr), 3);
    EXPECT_FALSE(text.has_buffer());

    text = "abc";
    text = UTString();
    EXPECT_FALSE(text.has_buffer());
    text = "abc";
    text.clear();
    EXPECT_FALSE(text.has_buffer());
    EXPECT_EQ(text.capacity(), 0u);
}

// The expected capacities follow max(15, min(n + n/2, n + 256)). So 20 gives 30, 100 gives 150,
// and 600 gives 856 because 600 + 256 is below 900.
TEST(UTString, AssignmentSizesTheFreshBufferByTheGrowthRule) {
    const std::vector<std::pair<unsigned, unsigned>> cases = {
        {0, 15}, {3, 15}, {10, 15}, {20, 30}, {100, 150}, {600, 856},
    };
    for (const auto& [count, capacity] : cases) {
        const std::string source(count, 'q');
        UTString text;
        text = source.c_str();
        EXPECT_EQ(text.length(), count);
        EXPECT_EQ(text.capacity(), capacity) << "length " << count;
        EXPECT_EQ(bytes_of(text), source);
    }
}

// Each reallocation happens at the length that first exceeds the old capacity, and the same rule
// is applied to that length. 16 gives 24, and 25 gives 37 (37.5 rounded down). From 679 on, the
// +256 cap wins, so 679 gives 935 and 936 gives 1192.
TEST(UTString, OneByteAppendsFromNothingGrowByTheRule) {
    // (length whose append reallocated, capacity after it)
    const std::vector<std::pair<unsigned, unsigned>> expected = {
        {1, 15},    {16, 24},   {25, 37},   {38, 57},   {58, 87},   {88, 132},
        {133, 199}, {200, 300}, {301, 451}, {452, 678}, {679, 935}, {936, 1192},
    };
    std::vector<std::pair<unsigned, unsigned>> seen;
    UTString text;
    unsigned capacity = text.capacity();
    // A thousand appends pass the switch from the half-again step to the +256 step, which takes
    // over once n/2 exceeds 256.
    for (unsigned i = 0; i < 1000; ++i) {
        text += 'z';
        if (text.capacity() != capacity) {
            capacity = text.capacity();
            seen.emplace_back(text.length(), capacity);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(bytes_of(text), std::string(1000, 'z'));
}

// On a bufferless string, predictive_reserve creates an empty buffer sized by the growth rule,
// even for a need of 0; 512 gives 768 by either branch. On an existing string it grows only when
// the need exceeds the current capacity: 15 leaves 15, 16 gives 24, and the text is kept.
TEST(UTString, PredictiveReserveAppliesTheGrowthRuleAndCreatesAnEmptyBuffer) {
    const std::vector<std::pair<unsigned, unsigned>> cases = {
        {0, 15}, {1, 15}, {10, 15}, {20, 30}, {100, 150}, {512, 768}, {1000, 1256},
    };
    for (const auto& [need, capacity] : cases) {
        UTString text;
        ASSERT_TRUE(text.predictive_reserve(need));
        EXPECT_EQ(text.capacity(), capacity) << "need " << need;
        EXPECT_EQ(text == "", 1);
        EXPECT_EQ(text.length(), 0u);
    }

    UTString text("abc");
    ASSERT_TRUE(text.predictive_reserve(15));
    EXPECT_EQ(text.capacity(), 15u);
    ASSERT_TRUE(text.predictive_reserve(16));
    EXPECT_EQ(text.capacity(), 24u);
    EXPECT_EQ(text == "abc", 1);
}

// Unlike predictive_reserve, reserve allocates exactly the requested capacity and ignores requests
// below the current one. With 0 on a bufferless string it allocates nothing.
TEST(UTString, ReserveSetsTheExactCapacityAndNeverShrinks) {
    UTString text("0123456789");
    ASSERT_EQ(text.capacity(), 15u);
    ASSERT_TRUE(text.reserve(100));
    EXPECT_EQ(text.capacity(), 100u);
    text += 'x';
    EXPECT_EQ(text.capacity(), 100u);
    ASSERT_TRUE(text.reserve(5));
    EXPECT_EQ(text.capacity(), 100u);
    EXPECT_EQ(text == "0123456789x", 1);

    UTString exact;
    ASSERT_TRUE(exact.reserve(5));
    EXPECT_EQ(exact.capacity(), 5u);
    EXPECT_EQ(exact == "", 1);

    UTString none;
    ASSERT_TRUE(none.reserve(0));
    EXPECT_FALSE(none.has_buffer());
}

// Only reserve can produce a capacity under 15. The next append raises it to 15 even though two
// bytes fit in five.
TEST(UTString, CapacityBelowFifteenIsEnlargedOnTheNextAppendEvenWhenTheBytesFit) {
    UTString text;
    ASSERT_TRUE(text.reserve(5));
    text += "ab";
    EXPECT_EQ(text.capacity(), 15u);
    EXPECT_EQ(text == "ab", 1);
}

// Shrinking rewrites the length in the current buffer without freeing it. Growing past capacity
// allocates exactly the new length (40, not the rule's 60). A bufferless string resized to 0 stays
// bufferless.
TEST(UTString, ResizeFillsGrowsExactlyAndTruncatesInPlace) {
    UTString text("a");
    ASSERT_TRUE(text.resize(3, 'x'));
    EXPECT_EQ(bytes_of(text), "axx");
    const char* buffer = text.c_str();
    ASSERT_TRUE(text.resize(0, 'y'));
    EXPECT_EQ(text == "", 1);
    EXPECT_EQ(text.c_str(), buffer);
    EXPECT_EQ(text.capacity(), 15u);

    ASSERT_TRUE(text.resize(40, '-'));
    EXPECT_EQ(text.capacity(), 40u);
    EXPECT_EQ(bytes_of(text), std::string(40, '-'));

    UTString none;
    // The four NUL fill bytes count toward length, yet == with a C string matches "", so that
    // comparison stops at the first NUL.
    ASSERT_TRUE(none.resize(4, '\0'));
    EXPECT_EQ(none.capacity(), 4u);
    EXPECT_EQ(bytes_of(none), std::string(4, '\0'));
    EXPECT_EQ(none == "", 1);

    UTString still_none;
    ASSERT_TRUE(still_none.resize(0, 'x'));
    EXPECT_FALSE(still_none.has_buffer());
}

// The stripped bytes are space, tab, newline, carriage return, vertical tab and form feed; 0xA0
// and NUL are kept. The loop also checks that trim keeps the same buffer and capacity and writes a
// terminator after the new length.
TEST(UTString, TrimStripsWhiteSpaceAtBothEndsInTheSameBuffer) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  a b \t\n", "a b"},
        {"   ", ""},
        {"", ""},
        {"abc", "abc"},
        {"\r\v\fx\f", "x"},
        {"\xa0x\xa0", "\xa0x\xa0"},
        {std::string(" a\0 ", 4), std::string("a\0", 2)},
    };
    for (const auto& [before, after] : cases) {
        UTString text;
        // _set with a count copies embedded NULs that a C-string assignment would cut off.
        text._set(before.data(), static_cast<unsigned>(before.size()));
        const char* buffer = text.c_str();
        const unsigned capacity = text.capacity();
        text.trim();
        EXPECT_EQ(bytes_of(text), after) << "trimming '" << before << "'";
        EXPECT_EQ(text.c_str()[text.length()], '\0');
        EXPECT_EQ(text.c_str(), buffer);
        EXPECT_EQ(text.capacity(), capacity);
    }

    UTString none;
    none.trim();
    EXPECT_FALSE(none.has_buffer());
}

// steal hands the buffer to the caller, who frees it with ut_free. The string then compares equal
// to null, and a second steal returns null.
TEST(UTString, StealHandsOverTheBufferAndLeavesNoBuffer) {
    UTString text("steal me");
    const char* buffer = text.c_str();
    char* stolen = text.steal();
    EXPECT_EQ(stolen, buffer);
    EXPECT_STREQ(stolen, "steal me");
    EXPECT_EQ(text == static_cast<const char*>(nullptr), 1);
    EXPECT_EQ(text.capacity(), 0u);
    ut_free(stolen);

    EXPECT_EQ(text.steal(), nullptr);
}

// Any index outside [0, length) reads as 0, negative ones and INT_MIN included. An embedded NUL
// inside the range reads as itself.
TEST(UTString, IndexGivesZeroOutsideTheText) {
    UTString text;
    text.append("ab\0c", 4);
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(text[2], '\0');
    EXPECT_EQ(text[3], 'c');
    EXPECT_EQ(text[4], '\0');
    EXPECT_EQ(text[-1], '\0');
    EXPECT_EQ(text[INT_MIN], '\0');
    EXPECT_EQ(UTString()[0], '\0');
}

// Empty or null sources of every kind, including a count of 0 or a null pointer with a count,
// neither allocate nor create an empty buffer. Only a non-empty append does, and it gets the
// minimum 15.
TEST(UTString, AppendingNothingToAStringWithoutBufferLeavesItWithoutBuffer) {
    UTString text;
    text += static_cast<const char*>(nullptr);
    text += "";
    text += UTString();
    text += UTString("");
    text.append("abc", 0);
    text.append(nullptr, 3);
    EXPECT_FALSE(text.has_buffer());

    text += "a";
    EXPECT_EQ(text.length(), 1u);
    EXPECT_EQ(text.capacity(), 15u);
}

// A NUL appended as a char lengthens the string, as does a counted append that contains NULs. A
// C-string comparison still stops at the first NUL.
TEST(UTString, NulBytesEnterThroughCharAppendAndCountedAppend) {
    UTString text("ab");
    text += '\0';
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text == "ab", 1);
    text.append("c\0d", 3);
    EXPECT_EQ(bytes_of(text), std::string("ab\0c\0d", 6));

    UTString none;
    none += '\0';
    EXPECT_EQ(none.length(), 1u);
    EXPECT_EQ(none == "", 1);
}

// += with another UTString takes its text only up to the first NUL, giving "xab". Copy
// construction and assignment copy all five bytes.
TEST(UTString, AppendingAStringStopsAtItsFirstNulWhileCopyingTakesTheWholeLength) {
    UTString other;
    other.append("ab\0cd", 5);

    UTString appended("x");
    appended += other;
    EXPECT_EQ(bytes_of(appended), "xab");

    const UTString copied(other);
    EXPECT_EQ(bytes_of(copied), std::string("ab\0cd", 5));

    UTString assigned;
    assigned = other;
    EXPECT_EQ(bytes_of(assigned), std::string("ab\0cd", 5));
}

// Covers each width and signedness boundary: the 32-bit maximum and minimum, signed and unsigned
// zero, a long beyond 32 bits, the 64-bit minimum whose magnitude has no signed counterpart, and
// the unsigned 64-bit maximum.
TEST(UTString, NumbersAppendTheirDecimalText) {
    UTString text;
    text += -42L;
    EXPECT_EQ(bytes_of(text), "-42");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {bytes_of(UTString() << 4294967295UL), "4294967295"},
        {bytes_of(UTString() << INT32_MIN), "-2147483648"},
        {bytes_of(UTString() << 0u), "0"},
        {bytes_of(UTString() << 0), "0"},
        {bytes_of(UTString() << 5000000000L), "5000000000"},
        {bytes_of(UTString() << static_cast<long long>(INT64_MIN)), "-9223372036854775808"},
        {bytes_of(UTString() << ULLONG_MAX), "18446744073709551615"},
        {bytes_of(UTString("n=") << UINT32_MAX), "n=4294967295"},
    };
    for (const auto& [got, want] : cases) {
        EXPECT_EQ(got, want);
    }
}

TEST(UTString, ShiftAppendsLikePlusEquals) {
    const UTString tail("!");
    UTString text;
    text << "a" << 1 << 'b' << -2L << tail << 3ULL;
    EXPECT_EQ(bytes_of(text), "a1b-2!3");
}

// operator+ copies all of the operand's bytes, NULs included, into a new string bound to its own
// heap rather than the operand's. A bufferless operand plus empty text stays bufferless.
TEST(UTString, PlusBuildsANewStringAndLeavesTheOperandAlone) {
    UTHeap heap;
    UTString base(&heap);
    base.append("ab\0c", 4);

    const UTString joined = base + "x";
    EXPECT_EQ(bytes_of(joined), std::string("ab\0cx", 5));
    EXPECT_NE(joined.heap(), &heap);
    EXPECT_EQ(bytes_of(base), std::string("ab\0c", 4));

    EXPECT_EQ(bytes_of(UTString("n") + 7), "n7");
    EXPECT_EQ(bytes_of(UTString("n") + -7L), "n-7");
    EXPECT_EQ(bytes_of(UTString("n") + 'c'), "nc");
    EXPECT_EQ(bytes_of(UTString("n") + UTString("m")), "nm");
    EXPECT_FALSE((UTString() + "").has_buffer());
    EXPECT_EQ(bytes_of(UTString() + 'x'), "x");
}

// A heap pointer passed to a constructor is kept; a null pointer, or none, gives the string a heap
// of its own. Copy construction does not inherit the source's heap, while assignment keeps the
// target's heap.
TEST(UTString, ConstructorsBindTheGivenHeapOrTheirOwn) {
    UTHeap heap;
    const UTString own;
    EXPECT_NE(own.heap(), nullptr);
    EXPECT_NE(own.heap(), &heap);

    const UTString bound(&heap);
    EXPECT_EQ(bound.heap(), &heap);
    EXPECT_EQ(UTString(&heap, "abc").heap(), &heap);
    EXPECT_EQ(UTString(&heap, bound).heap(), &heap);
    EXPECT_NE(UTString(static_cast<UTHeap*>(nullptr)).heap(), nullptr);

    const UTString copy(bound);
    EXPECT_NE(copy.heap(), &heap);

    UTString assigned(&heap);
    assigned = own;
    EXPECT_EQ(assigned.heap(), &heap);
}

TEST(UTString, AppendingOrAssigningItsOwnTextMatchesAppendingACopy) {
    // Every string starts full, so each append below moves the buffer.
    UTString doubled;
    fill_to_capacity(doubled);
    doubled += doubled;
    EXPECT_EQ(bytes_of(doubled), FULL + FULL);

    UTString shifted;
    fill_to_capacity(shifted);
    shifted << shifted;
    EXPECT_EQ(bytes_of(shifted), FULL + FULL);

    UTString part;
    fill_to_capacity(part);
    // A pointer and count into the middle of its own buffer: offset 2 and three bytes give "cde".
    part.append(part.c_str() + 2, 3);
    EXPECT_EQ(bytes_of(part), FULL + "cde");

    UTString whole;
    fill_to_capacity(whole);
    whole.append(whole.c_str(), whole.length());
    EXPECT_EQ(bytes_of(whole), FULL + FULL);

    UTString suffix;
    fill_to_capacity(suffix);
    // Offset 10 of the 15-byte text is the five-byte tail "klmno".
    suffix += suffix.c_str() + 10;
    EXPECT_EQ(bytes_of(suffix), FULL + "klmno");

    UTString tail;
    fill_to_capacity(tail);
    // Assignment from its own interior drops only the first byte.
    tail = tail.c_str() + 1;
    EXPECT_EQ(bytes_of(tail), FULL.substr(1));

    UTString counted;
    fill_to_capacity(counted);
    // Offset 3 and four bytes give "defg".
    counted._set(counted.c_str() + 3, 4);
    EXPECT_EQ(bytes_of(counted), "defg");

    UTString same;
    fill_to_capacity(same);
    same._set(same);
    EXPECT_EQ(bytes_of(same), FULL);

    UTString self;
    fill_to_capacity(self);
    const char* buffer = self.c_str();
    UTString& alias = self;
    // Self-assignment through a reference keeps the very same buffer rather than reallocating.
    self = alias;
    EXPECT_EQ(self.c_str(), buffer);
    EXPECT_EQ(bytes_of(self), FULL);

    UTString sum;
    fill_to_capacity(sum);
    EXPECT_EQ(bytes_of(sum + sum), FULL + FULL);
}

// With every allocation refused, assignment drops the old text rather than keeping it, and
// construction, appends and operator+ all end bufferless. A call count above 0 shows the probe was
// really consulted.
TEST(UTString, FailedFreshAllocationLeavesNoBuffer) {
    UTString assigned("old text");
    {
        ProbedAllocator refusing(true);
        assigned = "new text";
        EXPECT_FALSE(assigned.has_buffer());

        const UTString constructed("abc");
        EXPECT_FALSE(constructed.has_buffer());

        UTString appended;
        appended += "abc";
        appended += 12;
        EXPECT_FALSE(appended.has_buffer());

        EXPECT_FALSE((UTString() + 'x').has_buffer());
        EXPECT_GT(AllocatorProbe::calls, 0u);
    }
    EXPECT_EQ(assigned.length(), 0u);
    EXPECT_EQ(assigned.capacity(), 0u);
}

// Every operation that needs a larger buffer fails under the refusing probe and leaves the
// pointer, bytes and capacity untouched. The reserve and resize calls report the failure as false,
// while the appends return nothing to check.
TEST(UTString, FailedGrowthLeavesTheStringUnchanged) {
    UTString text;
    fill_to_capacity(text);
    const char* buffer = text.c_str();
    ProbedAllocator refusing(true);

    text += "f";
    text << 123456789L;
    text.append("xyz", 3);
    text += text;
    EXPECT_FALSE(text.predictive_reserve(16));
    EXPECT_FALSE(text.reserve(16));
    EXPECT_FALSE(text.resize(16, 'x'));

    EXPECT_EQ(text.c_str(), buffer);
    EXPECT_EQ(bytes_of(text), FULL);
    EXPECT_EQ(text.capacity(), 15u);
}

// "abc" sits in a 15-byte buffer, so growing to 7 bytes and shrinking to 2 make no allocator call,
// even though any call would be refused.
TEST(UTString, AppendThatFitsNeedsNoAllocation) {
    UTString text("abc");
    ProbedAllocator refusing(true);
    text += "def";
    text += 'g';
    EXPECT_TRUE(text.resize(2, '-'));
    EXPECT_EQ(bytes_of(text), "ab");
    EXPECT_EQ(AllocatorProbe::calls, 0u);
}

// 10 + UINT32_MAX - 5 overflows 32 bits, and UINT32_MAX - 255 plus the 256 growth step is
// UINT32_MAX + 1. Each request therefore fails on its size alone, and the probe counts no calls.
TEST(UTString, SizesBeyondThirtyTwoBitsFailWithoutAskingTheAllocator) {
    const char small[] = "abc";
    UTString text("0123456789");
    ProbedAllocator counting(false);

    text.append(small, UINT32_MAX);
    text.append(small, UINT32_MAX - 5);
    EXPECT_FALSE(text.predictive_reserve(UINT32_MAX));
    EXPECT_FALSE(text.predictive_reserve(UINT32_MAX - 255));
    EXPECT_FALSE(text.reserve(UINT32_MAX));
    EXPECT_FALSE(text.resize(UINT32_MAX, 'x'));
    EXPECT_EQ(bytes_of(text), "0123456789");

    UTString fresh;
    fresh._set(small, UINT32_MAX);
    EXPECT_FALSE(fresh.has_buffer());

    EXPECT_EQ(AllocatorProbe::calls, 0u);
}

}  // namespace
