/*
 * Tests the base stream classes: memory block streams, unbuffered sources and sinks, input and
 * output buffers, and the shared operations skip, append_to, safe_append_to, number output and
 * compare. StringSource, StallingSource and RecordingSink are test doubles that record each
 * request or write size, so the tests can check which piece sizes the operations use: 4096 for
 * skip and append_to, 1024 for safe_append_to into an unbuffered sink, and sizes doubling from 16
 * up to 1024 for compare. ShapedStream builds the same text as a memory block, an unbuffered
 * source or a 3-byte buffer over one, and the compare test runs each case over all nine pairs of
 * shapes.
 */
#include "core/utstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_helpers.h"

namespace {

// An unbuffered source over a string that delivers at most `most_per_read`
// bytes per read and, like a file, ends itself when a read finds nothing left.
class StringSource : public UTIStream {
public:
    // The default of UINT_MAX puts no limit on a read beyond the n asked for.
    explicit StringSource(std::string bytes, unsigned most_per_read = UINT_MAX)
        : bytes_(std::move(bytes)), most_per_read_(most_per_read) {}

    unsigned do_get(unsigned char* buf, unsigned n) override {
        // Every call is recorded, including ones made at the end and ones that ask for 0 bytes.
        requests.push_back(n);
        if (eof) {
            return 0;
        }
        // The copy is the smallest of n, the per-read limit and what is left; for example 10
        // bytes, a limit of 3 and n of 8 give 3.
        size_t count = std::min<size_t>({n, most_per_read_, bytes_.size() - position_});
        // Only a read that asks for bytes and finds none ends the source; a short read leaves it
        // open, and asking for 0 never ends it.
        if (count == 0 && n != 0) {
            set_eof();
            return 0;
        }
        std::memcpy(buf, bytes_.data() + position_, count);
        position_ += count;
        return static_cast<unsigned>(count);
    }

    size_t left() const { return bytes_.size() - position_; }

    std::vector<unsigned> requests;

private:
    std::string bytes_;
    unsigned most_per_read_;
    size_t position_ = 0;
};

// A source that never delivers a byte and never ends itself.
class StallingSource : public UTIStream {
public:
    // It never sets eof, so any end seen in a test was set by the operation under test.
    unsigned do_get(unsigned char*, unsigned) override {
        ++reads;
        return 0;
    }
    unsigned reads = 0;
};

// An unbuffered sink that records every write. With a capacity it takes what
// still fits and ends itself when a write does not fit whole.
class RecordingSink : public UTOStream {
public:
    explicit RecordingSink(size_t capacity = SIZE_MAX) : capacity_(capacity) {}

    // Once ended it returns 0 and records nothing; before that each write is recorded at the size
    // asked, even when only part of it is kept.
    unsigned do_put(const unsigned char* data, unsigned n) override {
        if (eof) {
            return 0;
        }
        pieces.push_back(n);
        // bytes never grows past capacity_, so the subtraction cannot wrap; with capacity 5,
        // writes of 4 and then 4 keep 4 and then 1, and the second one ends the sink.
        size_t count = std::min<size_t>(n, capacity_ - bytes.size());
        bytes.append(reinterpret_cast<const char*>(data), count);
        if (count < n) {
            set_eof();
        }
        return static_cast<unsigned>(count);
    }

    std::string bytes;
    std::vector<unsigned> pieces;

private:
    size_t capacity_;
};

// Repeats a to z, so a misplaced or missing piece changes the text.
std::string pattern(size_t length) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

std::string read_all(UTIStream& in) {
    std::string text;
    unsigned char piece[64];
    // Stops at the first read that returns 0.
    while (unsigned got = stream_read(in, piece, sizeof piece)) {
        text.append(reinterpret_cast<char*>(piece), got);
    }
    return text;
}

TEST(MemoryStreams, InputDeliversTheBlockThenEndsAtTheFirstReadPastIt) {
    const char block[] = "0123456789";
    UTBufIStream in(block, 10);
    EXPECT_EQ(in.buffered, 1u);
    unsigned char buf[16] = {};

    EXPECT_EQ(in.do_get(buf, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "0123");
    EXPECT_EQ(in.eof, 0u);

    // Asking for 10 with 6 left returns the 6 and ends the stream at once, clearing cursor and end
    // to null.
    EXPECT_EQ(in.do_get(buf, 10), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "456789");
    EXPECT_EQ(in.eof, 1u);
    EXPECT_EQ(in.cursor, nullptr);
    EXPECT_EQ(in.end, nullptr);

    EXPECT_EQ(in.do_get(buf, 0), 0u);
    EXPECT_EQ(in.do_get(buf, 1), 0u);
}

TEST(MemoryStreams, OutputTakesWhatFitsThenEnds) {
    unsigned char block[8];
    std::memset(block, '#', sizeof block);
    UTBufOStream out(block, 8);
    EXPECT_EQ(out.buffered, 1u);

    EXPECT_EQ(stream_write(out, as_bytes("abcde"), 5), 5u);
    EXPECT_EQ(out.cursor - out.start, 5);
    // Only 3 of the 5 bytes fit, which ends the stream; after that both stream_write and do_put
    // return 0.
    EXPECT_EQ(stream_write(out, as_bytes("fghij"), 5), 3u);
    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "abcdefgh");

    EXPECT_EQ(stream_write(out, as_bytes("x"), 1), 0u);
    EXPECT_EQ(out.do_put(as_bytes("x"), 1), 0u);
}

TEST(MemoryStreams, AnEmptyBlockEndsAtTheFirstByteWrittenOrWanted) {
    UTBufOStream out(nullptr, 0);
    // An empty block has no room at all, so the first byte written or wanted ends the stream.
    EXPECT_EQ(out.do_put(as_bytes("a"), 1), 0u);
    EXPECT_EQ(out.eof, 1u);

    UTBufIStream in(nullptr, 0);
    unsigned char byte;
    EXPECT_EQ(in.do_get(&byte, 1), 0u);
    EXPECT_EQ(in.eof, 1u);
}

TEST(StreamBases, NoStreamOfTheFamilyIsSeekableOrSuspendable) {
    UTBufIStream in("x", 1);
    UTBufOStream out(nullptr, 0);
    StringSource plain("x");
    EXPECT_EQ(in.get_seekable(), nullptr);
    EXPECT_EQ(in.get_suspendable(), nullptr);
    EXPECT_EQ(plain.get_seekable(), nullptr);
    EXPECT_EQ(out.get_suspendable(), nullptr);
}

TEST(StreamSkip, UnbufferedSkipReadsPiecesOfAtMost4096AndStopsAtTheEnd) {
    StringSource whole(pattern(10000));
    EXPECT_EQ(whole.skip(10000), 10000u);
    // 4096 + 4096 + 1808 is exactly 10000, so skip asks for no more than it still wants.
    EXPECT_EQ(whole.requests, (std::vector<unsigned>{4096, 4096, 1808}));

    StringSource short_one(pattern(3000));
    // skip returns the 3000 the source really had and leaves the source ended, after which a
    // further skip finds nothing.
    EXPECT_EQ(short_one.skip(5000), 3000u);
    EXPECT_EQ(short_one.eof, 1u);
    EXPECT_EQ(short_one.skip(1), 0u);
}

TEST(StreamSkip, SkipOfNothingOrAtTheEndConsumesNothing) {
    StringSource plain("abc");
    EXPECT_EQ(plain.skip(0), 0u);
    // Skipping 0 bytes must not touch the source at all.
    EXPECT_TRUE(plain.requests.empty());

    UTBufIStream in("abc", 3);
    in.set_eof();
    EXPECT_EQ(in.skip(2), 0u);
}

TEST(StreamSkip, BufferedSkipPassesOverWindowsAndRefills) {
    StringSource source("abcdefghij");
    unsigned char storage[3];
    UTIStreamBuffer in(source, storage, sizeof storage);

    // With 3-byte windows, skipping 7 passes over abc and def and one byte of ghi, so the read
    // that follows starts at h.
    EXPECT_EQ(in.skip(7), 7u);
    EXPECT_EQ(read_all(in), "hij");

    UTBufIStream memory("abcdef", 6);
    EXPECT_EQ(memory.skip(4), 4u);
    EXPECT_EQ(memory.eof, 0u);
    // Only 2 of the 5 bytes remain, so the skip returns 2 and ends the memory stream.
    EXPECT_EQ(memory.skip(5), 2u);
    EXPECT_EQ(memory.eof, 1u);
}

TEST(StreamAppendTo, CopiesEverythingInPiecesOfAtMost4096) {
    const std::string data = pattern(10000);
    StringSource source(data);
    RecordingSink sink;

    // 0xFFFFFFFF asks for everything; the pieces add up to 10000, and the source ends at the empty
    // read that follows.
    source.append_to(sink, 0xFFFFFFFF);

    EXPECT_EQ(sink.bytes, data);
    EXPECT_EQ(sink.pieces, (std::vector<unsigned>{4096, 4096, 1808}));
    EXPECT_EQ(source.eof, 1u);
}

TEST(StreamAppendTo, CopiesExactlyTheCountAskedAndLeavesTheRest) {
    const std::string data = pattern(10000);
    StringSource source(data);
    RecordingSink sink;

    source.append_to(sink, 100);
    EXPECT_EQ(sink.bytes, data.substr(0, 100));
    // Copying exactly the count asked leaves the source open with 9900 bytes still unread.
    EXPECT_EQ(source.eof, 0u);
    EXPECT_EQ(source.left(), 9900u);

    source.append_to(sink, 0);
    EXPECT_EQ(sink.bytes.size(), 100u);
}

TEST(StreamAppendTo, ASourceThatDeliversNothingIsEnded) {
    StallingSource source;
    RecordingSink sink;
    source.append_to(sink, 0xFFFFFFFF);
    // The stalling source never ends itself, so append_to ends it after an empty read rather than
    // looping, and the sink is never called.
    EXPECT_EQ(source.eof, 1u);
    EXPECT_TRUE(sink.pieces.empty());
}

TEST(StreamAppendTo, StopsWhenTheSinkIsFullAndDropsWhatItRefused) {
    StringSource source(pattern(10000));
    RecordingSink sink(5000);

    source.append_to(sink, 0xFFFFFFFF);

    EXPECT_EQ(sink.bytes, pattern(5000));
    EXPECT_EQ(sink.eof, 1u);
    EXPECT_EQ(source.eof, 0u);
    // The sink keeps all of the first 4096 and 904 of the next 4096; the other 3192 bytes were
    // already read from the source and are lost, leaving 1808 unread in it.
    EXPECT_EQ(source.left(), 10000u - 8192u);
}

TEST(StreamAppendTo, NothingMovesWhenEitherStreamIsAtItsEnd) {
    StringSource source("abc");
    RecordingSink sink;
    sink.set_eof();
    source.append_to(sink, 3);
    // When the sink is already ended, the source is never asked for anything.
    EXPECT_TRUE(source.requests.empty());

    UTBufIStream ended("abc", 3);
    ended.set_eof();
    RecordingSink open_sink;
    ended.append_to(open_sink, 3);
    EXPECT_TRUE(open_sink.pieces.empty());
}

TEST(StreamAppendTo, BufferedSourceOffersItsWindowsStraightToTheSink) {
    StringSource source(pattern(20));
    unsigned char storage[8];
    UTIStreamBuffer in(source, storage, sizeof storage);
    RecordingSink sink;

    in.append_to(sink, 13);
    EXPECT_EQ(sink.bytes, pattern(13));
    // The 8-byte window goes to the sink whole, and the second piece is cut to the 5 still wanted,
    // leaving 3 bytes in the window for the next call.
    EXPECT_EQ(sink.pieces, (std::vector<unsigned>{8, 5}));
    EXPECT_EQ(in.eof, 0u);

    in.append_to(sink, 0xFFFFFFFF);
    EXPECT_EQ(sink.bytes, pattern(20));
    EXPECT_EQ(in.eof, 1u);
}

TEST(StreamAppendTo, BufferedSourceIntoAFullSinkKeepsTheRefusedBytesInItsWindow) {
    UTBufIStream in("abcdef", 6);
    unsigned char block[4];
    UTBufOStream out(block, sizeof block);

    in.append_to(out, 0xFFFFFFFF);

    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "abcd");
    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(in.eof, 0u);
    // The 4-byte sink takes abcd and ends, and the source keeps the refused ef in its window, so
    // they are not lost.
    EXPECT_EQ(read_all(in), "ef");
}

TEST(StreamSafeAppendTo, FillsABufferedSinkWindowDirectly) {
    StringSource source("hello world", 4);
    unsigned char block[64];
    UTBufOStream out(block, sizeof block);

    // The source delivers at most 4 bytes per read straight into the sink's window, and the sink's
    // cursor shows how much arrived.
    source.safe_append_to(out);

    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(out.cursor - out.start)), "hello world");
    // The source ends at the empty read after its 11 bytes, while the 64-byte block still has room
    // and stays open.
    EXPECT_EQ(source.eof, 1u);
    EXPECT_EQ(out.eof, 0u);
}

TEST(StreamSafeAppendTo, StopsWhenTheBufferedSinkIsFull) {
    StringSource source("hello world");
    unsigned char block[8];
    UTBufOStream out(block, sizeof block);

    source.safe_append_to(out);

    // The 8-byte block fills and ends, and the 3 bytes left in the source are never read.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "hello wo");
    EXPECT_EQ(out.eof, 1u);
    EXPECT_EQ(source.eof, 0u);
}

TEST(StreamSafeAppendTo, UnbufferedSinkGetsPiecesOfAtMost1024) {
    const std::string data = pattern(3000);
    UTBufIStream in(data.data(), 3000);
    RecordingSink sink;

    in.safe_append_to(sink);

    EXPECT_EQ(sink.bytes, data);
    // The pieces 1024 + 1024 + 952 make up the 3000 bytes.
    EXPECT_EQ(sink.pieces, (std::vector<unsigned>{1024, 1024, 952}));
    EXPECT_EQ(in.eof, 1u);
}

TEST(StreamSafeAppendTo, ASourceThatDeliversNothingEndsInsteadOfSpinning) {
    StallingSource into_window;
    unsigned char block[16];
    UTBufOStream window_sink(block, sizeof block);
    into_window.safe_append_to(window_sink);
    EXPECT_EQ(into_window.eof, 1u);
    // A single empty read into the window ends the source, so the loop cannot spin, and the sink
    // stays open and empty.
    EXPECT_EQ(into_window.reads, 1u);
    EXPECT_EQ(window_sink.cursor, window_sink.start);
    EXPECT_EQ(window_sink.eof, 0u);

    StallingSource into_plain;
    RecordingSink plain_sink;
    into_plain.safe_append_to(plain_sink);
    EXPECT_EQ(into_plain.eof, 1u);
    EXPECT_TRUE(plain_sink.pieces.empty());
}

TEST(StreamSafeAppendTo, ThroughAnOutputBufferReachesTheSinkInBufferSizedPieces) {
    const std::string data = pattern(20);
    StringSource source(data, 3);
    RecordingSink sink;
    {
        unsigned char storage[8];
        UTOStreamBuffer buffer(sink, storage, sizeof storage);
        source.safe_append_to(buffer);
        EXPECT_EQ(source.eof, 1u);
    }
    EXPECT_EQ(sink.bytes, data);
    // Reads of 3 bytes fill the 8-byte buffer, which passes on two full windows; the last 4 bytes
    // go on when the buffer is destroyed at the end of the scope.
    EXPECT_EQ(sink.pieces, (std::vector<unsigned>{8, 8, 4}));
}

TEST(StreamInputBuffer, RefillsItsWindowFromAnUnbufferedSourceOneReadAtATime) {
    StringSource source("abcdefghij", 3);
    unsigned char storage[8];
    UTIStreamBuffer in(source, storage, sizeof storage);
    // A new input buffer starts with an empty window, so the first read has to refill.
    EXPECT_EQ(in.cursor, in.end);

    in.refill();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.cursor), static_cast<size_t>(in.end - in.cursor)), "abc");
    EXPECT_EQ(in.cursor, storage);
    // A refill asks for the whole storage of 8 in one read and keeps the 3 that came back.
    EXPECT_EQ(source.requests, (std::vector<unsigned>{8}));
}

TEST(StreamInputBuffer, FillsItsWholeBufferFromABufferedSourceAndEndsWithIt) {
    UTBufIStream source("abcdefghij", 10);
    unsigned char storage[4];
    UTIStreamBuffer in(source, storage, sizeof storage);

    std::string seen;
    for (;;) {
        // The loop breaks only at a refill that sets eof, so the final 2-byte window ij has
        // already been read before the refill that finds nothing.
        if (in.cursor == in.end) {
            in.refill();
            if (in.eof) {
                break;
            }
        }
        seen.push_back(static_cast<char>(*in.cursor++));
        if (seen.size() == 4) {
            // After 4 bytes the window is empty, which shows that each refill from a buffered
            // source fills all 4 bytes of storage.
            EXPECT_EQ(in.cursor, in.end);
        }
    }
    EXPECT_EQ(seen, "abcdefghij");
    EXPECT_EQ(in.eof, 1u);
    EXPECT_EQ(in.cursor, nullptr);
}

TEST(StreamOutputBuffer, ItsWindowIsTheWholeBufferAndAWriterMayFillItDirectly) {
    RecordingSink sink;
    {
        unsigned char storage[8];
        UTOStreamBuffer out(sink, storage, sizeof storage);
        EXPECT_EQ(out.cursor, storage);
        EXPECT_EQ(out.end, storage + 8);

        std::memcpy(out.cursor, "abcdef", 6);
        out.cursor += 6;
        // Bytes written straight into the window stay there until the window has to be passed on.
        EXPECT_TRUE(sink.pieces.empty());

        EXPECT_EQ(stream_write(out, as_bytes("ghijk"), 5), 5u);
        // The 5 bytes overflow the 2 free places, so the full window of 8 goes to the sink and ijk
        // stays pending.
        EXPECT_EQ(sink.bytes, "abcdefgh");

        out.make_room();
        EXPECT_EQ(sink.bytes, "abcdefghijk");
        EXPECT_EQ(out.cursor, storage);
        EXPECT_EQ(out.end, storage + 8);

        std::memcpy(out.cursor, "lm", 2);
        out.cursor += 2;
    }
    EXPECT_EQ(sink.bytes, "abcdefghijklm");
    // The last 2 bytes reach the sink when the buffer is destroyed, as the third piece.
    EXPECT_EQ(sink.pieces, (std::vector<unsigned>{8, 3, 2}));
}

TEST(StreamOutputBuffer, MakeRoomOnAnEmptyWindowPassesNothingOn) {
    RecordingSink sink;
    unsigned char storage[4];
    UTOStreamBuffer out(sink, storage, sizeof storage);
    out.make_room();
    // With nothing pending, make_room makes no call to the sink and leaves the buffer open.
    EXPECT_TRUE(sink.pieces.empty());
    EXPECT_EQ(out.eof, 0u);
}

TEST(StreamOutputBuffer, DropsWhatItsSinkRefusesAndStaysOpen) {
    RecordingSink sink(5);
    unsigned char storage[4];
    UTOStreamBuffer out(sink, storage, sizeof storage);

    // The buffer accepts all 10 bytes even though the sink keeps only abcde and ends; the rest is
    // dropped, and the buffer stays open.
    EXPECT_EQ(stream_write(out, as_bytes("abcdefghij"), 10), 10u);
    out.make_room();

    EXPECT_EQ(sink.bytes, "abcde");
    EXPECT_EQ(sink.eof, 1u);
    EXPECT_EQ(out.eof, 0u);
}

TEST(StreamOutputBuffer, EndingItPassesThePendingBytesOnFirst) {
    RecordingSink sink;
    {
        unsigned char storage[8];
        UTOStreamBuffer out(sink, storage, sizeof storage);
        stream_write(out, as_bytes("abc"), 3);
        out.set_eof();
        // set_eof first sends the 3 pending bytes to the sink, then closes the window, so later
        // writes and make_room do nothing.
        EXPECT_EQ(sink.bytes, "abc");
        EXPECT_EQ(out.cursor, nullptr);
        EXPECT_EQ(stream_write(out, as_bytes("d"), 1), 0u);
        out.make_room();
        EXPECT_EQ(out.cursor, nullptr);
    }
    EXPECT_EQ(sink.bytes, "abc");
}

TEST(StreamOutputBuffer, ABufferOfSizeZeroEndsInsteadOfLooping) {
    RecordingSink sink;
    UTOStreamBuffer out(sink, nullptr, 0);
    // A buffer with no storage can never make room, so the first write ends it and returns 0.
    EXPECT_EQ(stream_write(out, as_bytes("abc"), 3), 0u);
    EXPECT_EQ(out.eof, 1u);
    EXPECT_TRUE(sink.pieces.empty());
}

TEST(StreamNumbers, AreWrittenAsDecimalTextWithoutTerminator) {
    struct Case {
        std::function<void(UTOStream&)> write;
        const char* expected;
    };
    const Case cases[] = {
        {[](UTOStream& s) { s << -42L; }, "-42"},
        {[](UTOStream& s) { s << 0.5; }, ".5"},
        {[](UTOStream& s) { s << 123.45; }, "123.45"},
        {[](UTOStream& s) { s << -2.0; }, "-2"},
        {[](UTOStream& s) { s << HUGE_VAL; }, ""},
        {[](UTOStream& s) { s << -HUGE_VAL; }, ""},
        {[](UTOStream& s) { s << static_cast<short>(-32768); }, "-32768"},
        {[](UTOStream& s) { s << static_cast<unsigned short>(65535); }, "65535"},
        {[](UTOStream& s) { s << 0; }, "0"},
        {[](UTOStream& s) { s << INT_MIN; }, "-2147483648"},
        {[](UTOStream& s) { s << 4294967295u; }, "4294967295"},
        {[](UTOStream& s) { s << 1099511627776L; }, "1099511627776"},
        {[](UTOStream& s) { s << 18446744073709551615UL; }, "18446744073709551615"},
        {[](UTOStream& s) { s << LLONG_MIN; }, "-9223372036854775808"},
        {[](UTOStream& s) { s << 18446744073709551615ULL; }, "18446744073709551615"},
        {[](UTOStream& s) { s << 7 << 2.5 << -1L; }, "72.5-1"},
    };
    for (const Case& c : cases) {
        unsigned char block[64];
        UTBufOStream out(block, sizeof block);
        // Each case runs once into a memory block and once into an unbuffered sink, and both must
        // give the same text.
        c.write(out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(out.cursor - out.start)), c.expected);

        RecordingSink plain;
        c.write(plain);
        EXPECT_EQ(plain.bytes, c.expected);
    }
}

TEST(StreamNumbers, AFullStreamTakesWhatFitsThenNothing) {
    unsigned char block[3];
    UTBufOStream out(block, sizeof block);
    out << 12345 << 6;
    // Only 123 fits, which ends the stream, so the 6 after it writes nothing.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "123");
    EXPECT_EQ(out.eof, 1u);
}

// The three shapes of input stream that compare meets: a memory block (one
// window), an unbuffered stream, and a buffer of 3 bytes over an unbuffered one.
enum class Shape { MEMORY, UNBUFFERED, SMALL_BUFFER };

struct ShapedStream {
    // The text is kept as a member so that a memory stream pointing into it stays valid; members
    // are destroyed in reverse order, so stream goes before the storage and source it was built
    // over.
    ShapedStream(Shape shape, const std::string& text) : bytes(text) {
        switch (shape) {
            case Shape::MEMORY:
                stream = std::make_unique<UTBufIStream>(bytes.data(), static_cast<unsigned>(bytes.size()));
                break;
            case Shape::UNBUFFERED:
                stream = std::make_unique<StringSource>(bytes);
                break;
            case Shape::SMALL_BUFFER:
                source = std::make_unique<StringSource>(bytes);
                stream = std::make_unique<UTIStreamBuffer>(*source, storage, sizeof storage);
                break;
        }
    }
    std::string bytes;
    std::unique_ptr<StringSource> source;
    unsigned char storage[3];
    std::unique_ptr<UTIStream> stream;
};

TEST(StreamCompare, OrdersStreamsLikeTheirBytesWhateverTheirShapes) {
    struct Case {
        std::string first;
        std::string second;
        int expected_sign;
    };
    // 1500 bytes is longer than several doubling reads and many 3-byte windows, so these
    // differences and ends come only after many refills.
    const std::string long_prefix(1500, 'x');
    const Case cases[] = {
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"abc", "abc", 0},
        {"\xff", "\x01", 1},
        {long_prefix + "a", long_prefix + "b", -1},
        {long_prefix, long_prefix + "b", -1},
        {long_prefix + "b", long_prefix + "b", 0},
    };
    const Shape shapes[] = {Shape::MEMORY, Shape::UNBUFFERED, Shape::SMALL_BUFFER};
    for (const Case& c : cases) {
        for (Shape first_shape : shapes) {
            for (Shape second_shape : shapes) {
                ShapedStream first(first_shape, c.first);
                ShapedStream second(second_shape, c.second);
                EXPECT_EQ(sign(first.stream->compare(*second.stream)), c.expected_sign)
                    << "'" << c.first.substr(0, 8) << "' (" << c.first.size() << " bytes) vs '" << c.second.substr(0, 8)
                    << "' (" << c.second.size() << " bytes), shapes " << static_cast<int>(first_shape) << "/"
                    << static_cast<int>(second_shape);
            }
        }
    }
}

TEST(StreamCompare, BufferedStreamsGiveOneAtADifferenceAndTheWindowLengthsAtAnEnd) {
    UTBufIStream a("a", 1), z("z", 1);
    EXPECT_EQ(a.compare(z), -1);

    UTBufIStream y("y", 1), b("b", 1);
    EXPECT_EQ(y.compare(b), 1);

    UTBufIStream shorter("abc", 3), longer("abcd", 4);
    EXPECT_EQ(shorter.compare(longer), -1);

    UTBufIStream five("abcde", 5), two("ab", 2);
    // At a difference a buffered compare gives 1 or -1, but at an end it gives the difference of
    // the remaining lengths: 5 - 2 = 3 here and 3 - 4 = -1 above.
    EXPECT_EQ(five.compare(two), 3);
}

TEST(StreamCompare, StreamsAlreadyAtTheirEndCompareAsEmpty) {
    UTBufIStream ended("abc", 3), also_ended("xyz", 3), open("a", 1);
    ended.set_eof();
    also_ended.set_eof();
    EXPECT_EQ(ended.compare(also_ended), 0);
    // An ended stream compares as empty, so two ended streams are equal and an ended one sorts
    // below an open one.
    EXPECT_LT(ended.compare(open), 0);

    StringSource plain_ended("abc"), plain_open("a");
    plain_ended.set_eof();
    EXPECT_LT(plain_ended.compare(plain_open), 0);

    UTBufIStream memory_open("b", 1);
    StringSource plain_ended_too("abc");
    plain_ended_too.set_eof();
    EXPECT_GT(memory_open.compare(plain_ended_too), 0);
}

TEST(StreamCompare, UnbufferedCompareReadsDoublingPiecesUpToTheDecidingOne) {
    std::string left_bytes = pattern(100);
    std::string right_bytes = left_bytes;
    right_bytes[20] = '#';
    StringSource left(left_bytes), right(right_bytes);

    EXPECT_GT(left.compare(right), 0);
    // The first 16 bytes match; the second read of 32 covers bytes 16 to 47, which takes in the
    // difference at byte 20, so 48 are consumed from each side and 52 are left.
    EXPECT_EQ(left.requests, (std::vector<unsigned>{16, 32}));
    EXPECT_EQ(left.left(), 52u);
    EXPECT_EQ(right.left(), 52u);
}

TEST(StreamCompare, UnbufferedPiecesStopDoublingAt1024) {
    const std::string text = pattern(5000);
    StringSource left(text), right(text);
    EXPECT_EQ(left.compare(right), 0);
    ASSERT_GE(left.requests.size(), 9u);
    // Read sizes double from 16 and stay at 1024 once they reach it.
    EXPECT_EQ(std::vector<unsigned>(left.requests.begin(), left.requests.begin() + 9),
              (std::vector<unsigned>{16, 32, 64, 128, 256, 512, 1024, 1024, 1024}));
}

}  // namespace
