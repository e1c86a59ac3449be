/*
 * Tests the converting output and input streams, and the holder's stream Convert, over small sinks
 * and sources that take or give only part of what is asked. RecordingSink stops taking at a
 * capacity and then sets eof, NibblingSink takes a fixed number of bytes per write, and
 * TricklingSource hands out a fixed piece per read. Each test builds a fresh converter, pushes
 * bytes through a stream and checks the bytes that came out. It also checks the stream's eof,
 * worst, consumed and produced counters and the converter's status bits. The cases cover cut
 * characters carried between calls, stop options ending a stream, and short takes losing or
 * repeating nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/csconv_holder.h"
#include "convert/csconvstream.h"
#include "core/utstream.h"
#include "support/builtin_locale.h"
#include "test_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A sink without a window that records every write; after `capacity` bytes it
// takes nothing more.
class RecordingSink : public UTOStream {
public:
    // The default capacity of SIZE_MAX makes a sink that takes every byte it is given.
    explicit RecordingSink(size_t capacity = SIZE_MAX) : capacity_(capacity) {}
    unsigned do_put(const unsigned char* data, unsigned n) override {
        ++writes;
        // The room left is capacity_ minus what was received, and received never grows past
        // capacity_, so the subtraction cannot wrap. Example: with capacity 700 and 690 bytes
        // received, a write of 64 takes 10.
        unsigned taken = static_cast<unsigned>(std::min<size_t>(n, capacity_ - received.size()));
        received.insert(received.end(), data, data + taken);
        // A write that takes nothing marks the sink as ended; the converting stream then reports
        // its own eof, as SinkThatStopsTakingEndsTheStreamKeepingWhatWasWritten checks.
        if (taken == 0) set_eof();
        return taken;
    }
    Bytes received;
    int writes = 0;

private:
    size_t capacity_;
};

// A sink without a window that takes at most `per_write` bytes of each write
// and goes on taking on the next one.
class NibblingSink : public UTOStream {
public:
    explicit NibblingSink(size_t per_write) : per_write_(per_write) {}
    unsigned do_put(const unsigned char* data, unsigned n) override {
        // No eof is ever set here, so a short take only tells the writer how much of its buffer
        // was used.
        unsigned taken = static_cast<unsigned>(std::min<size_t>(n, per_write_));
        received.insert(received.end(), data, data + taken);
        return taken;
    }
    Bytes received;

private:
    size_t per_write_;
};

// A source without a window that delivers at most `piece` bytes per read.
class TricklingSource : public UTIStream {
public:
    TricklingSource(Bytes data, unsigned piece) : data_(std::move(data)), piece_(piece) {}
    unsigned do_get(unsigned char* buf, unsigned n) override {
        // The count is the least of the request, the piece size and what is left. At the end it is
        // 0, which is the only way this source reports its end.
        unsigned count = std::min({n, piece_, static_cast<unsigned>(data_.size() - position_)});
        std::copy_n(data_.begin() + static_cast<long>(position_), count, buf);
        position_ += count;
        // An exhausted source answers 0 and marks eof, which is how the converting input stream
        // learns that its input has ended.
        if (count == 0) set_eof();
        return count;
    }

private:
    Bytes data_;
    unsigned piece_;
    size_t position_ = 0;
};

// Writes a string's bytes straight through do_put and returns how many of them the stream took.
unsigned put(UTOStream& stream, const std::string& text) {
    return stream.do_put(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size()));
}

// A UTF-8 to native UTF-16 holder, reset for a new conversion.
struct Utf8ToUtf16 {
    // The rows go target first, then source, so this converts UTF-8 into UTF-16LE.
    CharsetConverter holder{&locale_with_icu(), row("UTF-16LE"), row("UTF-8")};
    // Reset clears any held bytes and status bits, so every test starts from an empty converter.
    Utf8ToUtf16() { holder.get()->Reset(); }
};

TEST(CSConvOStreamTest, CharacterCutBetweenWritesIsCompletedByTheNextWrite) {
    // Each case runs against a windowed UTBufOStream and against a windowless recording sink, so
    // both ways of writing are covered.
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "sink with a window" : "sink without a window");
        Utf8ToUtf16 c;
        RecordingSink recording;
        unsigned char block[32];
        UTBufOStream window(block, sizeof block);
        UTOStream& sink = windowed ? static_cast<UTOStream&>(window) : recording;
        {
            CSConvOStream stream(c.holder, sink);
            // "a\xC3" ends with the lead byte of é. Both bytes count as taken, although only "a"
            // can be converted; the lead byte is held.
            EXPECT_EQ(put(stream, "a\xC3"), 2u);
            EXPECT_EQ(stream.eof, 0u);
            // The continuation byte completes é, so after the flush the output is a (61 00) and é
            // (E9 00): 3 bytes consumed, 4 produced.
            EXPECT_EQ(put(stream, "\xA9"), 1u);
            stream.flush(1);
            EXPECT_EQ(stream.worst, 0);
            EXPECT_EQ(stream.consumed, 3u);
            EXPECT_EQ(stream.produced, 4u);
        }
        // The stream is destroyed before the bytes are read; for the windowed sink the cursor
        // marks how far the block was filled.
        Bytes got = windowed ? Bytes(block, window.cursor) : recording.received;
        EXPECT_EQ(got, (Bytes{0x61, 0x00, 0xE9, 0x00}));
    }
}

TEST(CSConvOStreamTest, WriteOfOnlyTheStartOfACharacterWritesNothing) {
    Utf8ToUtf16 c;
    RecordingSink sink;
    CSConvOStream stream(c.holder, sink);
    // Two bytes of a three-byte character are taken and held, and with no complete character the
    // sink is never called.
    EXPECT_EQ(put(stream, "\xE2\x82"), 2u);
    EXPECT_EQ(stream.eof, 0u);
    EXPECT_EQ(sink.writes, 0);
}

TEST(CSConvOStreamTest, FlushReportsACutCharacterAndStopsOnlyUnderTheOption) {
    // The case runs once with no options and once with CONV_FLAG_TRUNCATED set as an option.
    for (uint32_t options : {0u, CONV_FLAG_TRUNCATED}) {
        SCOPED_TRACE(options);
        Utf8ToUtf16 c;
        c.holder.get()->options = options;
        RecordingSink sink;
        CSConvOStream stream(c.holder, sink);
        put(stream, "a\xC3");
        // flush(1) marks the end of the text, so the held lead byte becomes a cut character and
        // the truncation status bit is set in both runs.
        stream.flush(1);
        EXPECT_EQ(stream.eof, 1u);
        EXPECT_EQ(c.holder.get()->status & CONV_FLAG_TRUNCATED, CONV_FLAG_TRUNCATED);
        // Without the option the cut byte becomes U+FFFD (FD FF) and worst stays 0. With the
        // option, output stops after "a" and worst records CONV_TRUNCATED_CHAR.
        if (options == 0) {
            EXPECT_EQ(stream.worst, 0);
            EXPECT_EQ(sink.received, (Bytes{0x61, 0x00, 0xFD, 0xFF}));
        } else {
            EXPECT_EQ(stream.worst, CONV_TRUNCATED_CHAR);
            EXPECT_EQ(sink.received, (Bytes{0x61, 0x00}));
        }
    }
}

TEST(CSConvOStreamTest, IllegalCharacterUnderTheOptionEndsTheStream) {
    Utf8ToUtf16 c;
    c.holder.get()->options = CONV_FLAG_ILLEGAL;
    RecordingSink sink;
    CSConvOStream stream(c.holder, sink);
    put(stream,
        "ab\xF4\x90\x80\x80"
        "cd");  // a code point above U+10FFFF
    // Under CONV_FLAG_ILLEGAL the illegal sequence ends the stream at once. Only "ab" reaches the
    // sink, and "cd" from the same write is not converted.
    EXPECT_EQ(stream.eof, 1u);
    EXPECT_EQ(stream.worst, CONV_ILLEGAL_CHAR);
    Bytes before_stop = sink.received;
    EXPECT_EQ(before_stop, (Bytes{0x61, 0x00, 0x62, 0x00}));

    // Once the stream has ended, later writes and the final flush add nothing, and the worst
    // result stays as it was.
    put(stream, "ef");
    stream.flush(1);
    EXPECT_EQ(sink.received, before_stop);
    EXPECT_EQ(stream.worst, CONV_ILLEGAL_CHAR);
}

TEST(CSConvOStreamTest, SinkThatStopsTakingEndsTheStreamKeepingWhatWasWritten) {
    // UTF-8 is the target and Latin-1 the source.
    CharsetConverter holder(&locale_with_icu(), row("UTF-8"), row("ISO_8859-1:1987"));
    holder.get()->Reset();
    RecordingSink sink(700);
    CSConvOStream stream(holder, sink);
    // 2000 Latin-1 bytes of é make 4000 UTF-8 bytes against a sink that stops at 700.
    std::string input(2000, '\xE9');  // two UTF-8 bytes each
    unsigned taken = put(stream, input);
    // The sink refusing more sets eof without counting as a conversion error (worst 0), and the
    // count returned is short of the input.
    EXPECT_EQ(stream.eof, 1u);
    EXPECT_EQ(stream.worst, 0);
    EXPECT_LT(taken, input.size());
    ASSERT_EQ(sink.received.size(), 700u);
    // 700 is even, so the sink holds exactly 350 whole C3 A9 pairs; a skipped or split byte would
    // break the pairing.
    for (size_t i = 0; i + 1 < sink.received.size(); i += 2) {
        ASSERT_EQ(sink.received[i], 0xC3);
        ASSERT_EQ(sink.received[i + 1], 0xA9);
    }
}

TEST(CSConvOStreamTest, SinkThatTakesPartOfAPieceEndsTheStreamWithoutAGap) {
    // Native UTF-16 "a", a cut high surrogate (replaced when flushed), "b",
    // then 600 times "é". Expected bytes: uconv --callback substitute
    // -f UTF-16LE -t UTF-8 on the whole text.
    Bytes whole_output = {0x61, 0xEF, 0xBF, 0xBD, 0x62};
    // The loop builds the 600-é input and the matching tail of the expected output together.
    Bytes many_e_acute;
    for (int k = 0; k < 600; ++k) {
        many_e_acute.insert(many_e_acute.end(), {0xE9, 0x00});
        whole_output.insert(whole_output.end(), {0xC3, 0xA9});
    }
    const struct {
        const char* name;
        size_t per_write;
        bool flush_after_surrogate;  // flush(0) while the surrogate is held
    } cases[] = {
        {"a write converts more than the sink takes", 100, false},
        {"a flush converts more than the sink takes", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CharsetConverter holder(&locale_with_icu(), row("UTF-8"), row("UTF-16LE"));
        holder.get()->Reset();
        NibblingSink sink(c.per_write);
        {
            CSConvOStream stream(holder, sink);
            // "a" followed by 3D D8, a high surrogate whose low half never comes. The surrogate is
            // held, since its low half could still arrive.
            put(stream, std::string("a\0\x3D\xD8", 4));
            if (c.flush_after_surrogate) {
                // flush(0) flushes without ending the text.
                stream.flush(0);
            }
            put(stream, std::string("b\0", 2));
            // 1200 input bytes in one call produce far more than one write of the sink takes in
            // the first case.
            stream.do_put(many_e_acute.data(), static_cast<unsigned>(many_e_acute.size()));
            stream.flush(1);
            EXPECT_EQ(stream.eof, 1u);
            EXPECT_EQ(stream.worst, 0);
        }
        // The sink got less than the whole output, but exactly its start: the stream stopped at
        // the first short take without dropping any byte before it.
        ASSERT_LT(sink.received.size(), whole_output.size());
        const auto received_end = whole_output.begin() + static_cast<long>(sink.received.size());
        EXPECT_EQ(sink.received, Bytes(whole_output.begin(), received_end));
    }
}

// The holder converts the text into a buffered output with a 1000-byte window onto the recording
// sink, so the output passes through many fills of that window.
TEST(CSConvOStreamTest, WindowedSinkReceivesEveryPieceOfALongText) {
    CharsetConverter holder(&locale_with_icu(), row("UTF-16LE"), row("UTF-8"));
    RecordingSink file;
    unsigned char buffer[1000];
    std::string text;
    // 3000 units of 6 UTF-8 bytes (x, é, €); each unit becomes 6 UTF-16 bytes, so 18000 bytes go
    // in and 18000 come out.
    for (int i = 0; i < 3000; ++i)
        text += "x\xC3\xA9\xE2\x82\xAC";  // x é €
    UTBufIStream in(text.data(), static_cast<unsigned>(text.size()));
    unsigned produced = 0;
    {
        // The buffer is scoped so that it is gone, and everything it held has reached the file,
        // before the checks run.
        UTOStreamBuffer out(file, buffer, sizeof buffer);
        EXPECT_EQ(holder.Convert(out, &produced, in, 0xFFFFFFFF), CONV_OK);
    }
    EXPECT_EQ(produced, 3000u * 6);
    ASSERT_EQ(file.received.size(), 3000u * 6);
    const Bytes unit = {0x78, 0x00, 0xE9, 0x00, 0xAC, 0x20};
    // Every 6-byte slice must equal the unit; a byte dropped or repeated at a window boundary
    // would shift every later slice.
    for (size_t i = 0; i < file.received.size(); i += unit.size()) {
        ASSERT_TRUE(std::equal(unit.begin(), unit.end(), file.received.begin() + static_cast<long>(i))) << i;
    }
}

TEST(CharsetConverterStreamTest, ConvertCountsWhatItProducedAndReportsTheWorstResult) {
    CharsetConverter holder(&locale_with_icu(), row("UTF-16LE"), row("UTF-8"));
    holder.get()->options = CONV_FLAG_ILLEGAL;
    const std::string text =
        "ok\xF4\x90\x80\x80"
        "no";
    UTBufIStream in(text.data(), static_cast<unsigned>(text.size()));
    unsigned char block[32];
    UTBufOStream out(block, sizeof block);
    unsigned produced = 0;
    // Convert returns the worst result, CONV_ILLEGAL_CHAR, while produced counts the 4 bytes of
    // "ok" written before the stop.
    EXPECT_EQ(holder.Convert(out, &produced, in, 0xFFFFFFFF), CONV_ILLEGAL_CHAR);
    EXPECT_EQ(produced, 4u);
    EXPECT_EQ(Bytes(block, out.cursor), (Bytes{0x6F, 0x00, 0x6B, 0x00}));
}

// Reads a converting input stream to its end in reads of `piece` bytes.
Bytes read_all(CSConvIStream& stream, unsigned piece) {
    Bytes got;
    unsigned char buf[64];
    // The guard caps the loop at 10000 reads, so a stream that never sets eof fails the test
    // instead of hanging it.
    for (int guard = 0; guard < 10000 && !stream.eof; ++guard) {
        // Callers pass a piece of at most 64 bytes, the size of buf.
        unsigned n = stream.do_get(buf, piece);
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(stream.eof, 1u);
    return got;
}

TEST(CSConvIStreamTest, DeliversTheSameBytesWhateverTheSourceAndReadSizes) {
    const std::string text =
        "a\xC3\xA9\xE2\x82\xAC"
        "b\xF0\x9F\x98\x80";  // a é € b 😀
    const Bytes expected = {0x61, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x62, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    // A source piece of 0 selects the windowed UTBufIStream; other sizes use a trickling source.
    // Every combination must give the same 12 bytes, with 😀 as the surrogate pair 3D D8 00 DE.
    for (unsigned source_piece : {0u, 1u, 2u, 5u}) {
        for (unsigned read_size : {1u, 3u, 64u}) {
            SCOPED_TRACE(testing::Message() << "source piece " << source_piece << ", read " << read_size);
            Utf8ToUtf16 c;
            UTBufIStream windowed(text.data(), static_cast<unsigned>(text.size()));
            TricklingSource trickling(bytes_of(text), source_piece);
            UTIStream& source = source_piece == 0 ? static_cast<UTIStream&>(windowed) : trickling;
            CSConvIStream stream(c.holder, source);
            EXPECT_EQ(read_all(stream, read_size), expected);
            EXPECT_EQ(stream.worst, 0);
            // consumed counts all 11 input bytes, whatever the read sizes were.
            EXPECT_EQ(stream.consumed, text.size());
        }
    }
}

TEST(CSConvIStreamTest, CutCharacterAtTheEndIsFlushedAsASubstitute) {
    Utf8ToUtf16 c;
    // The source holds "a" and the first two bytes of €, given 2 bytes per read.
    TricklingSource source(bytes_of("a\xE2\x82"), 2);
    CSConvIStream stream(c.holder, source);
    // At the end the held bytes become U+FFFD. The status is exactly CONV_FLAG_TRUNCATED and worst
    // stays 0 because no option asks to stop.
    EXPECT_EQ(read_all(stream, 64), (Bytes{0x61, 0x00, 0xFD, 0xFF}));
    EXPECT_EQ(stream.worst, 0);
    EXPECT_EQ(c.holder.get()->status, CONV_FLAG_TRUNCATED);
}

TEST(CSConvIStreamTest, StopCodeEndsTheStreamAfterTheBytesBeforeIt) {
    Utf8ToUtf16 c;
    c.holder.get()->options = CONV_FLAG_ILLEGAL;
    const std::string text =
        "ab\xF4\x90\x80\x80"
        "cd";
    UTBufIStream source(text.data(), static_cast<unsigned>(text.size()));
    CSConvIStream stream(c.holder, source);
    // Only "ab" is delivered; the stream ends at the stop code, and "cd" after it never comes out.
    EXPECT_EQ(read_all(stream, 64), (Bytes{0x61, 0x00, 0x62, 0x00}));
    EXPECT_EQ(stream.worst, CONV_ILLEGAL_CHAR);
}

TEST(CSConvIStreamTest, EmptySourceEndsAtTheFirstRead) {
    for (bool windowed : {false, true}) {
        Utf8ToUtf16 c;
        UTBufIStream empty_window(nullptr, 0);
        TricklingSource empty_trickle({}, 4);
        UTIStream& source = windowed ? static_cast<UTIStream&>(empty_window) : empty_trickle;
        CSConvIStream stream(c.holder, source);
        unsigned char buf[8];
        // For both kinds of source, the first read returns 0 and sets eof, with no error recorded.
        EXPECT_EQ(stream.do_get(buf, sizeof buf), 0u);
        EXPECT_EQ(stream.eof, 1u);
        EXPECT_EQ(stream.worst, 0);
    }
}

}  // namespace
