// Case mapping of the ICU build through read and write callbacks, whatever
// pieces the reader delivers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "qxicu_library.h"

namespace {

using qxicu::UErrorCode;

// Delivers the UTF-16 bytes of a text at most `piece` bytes per read.
struct PieceReader {
    std::u16string text;
    uint32_t piece;
    // Counted in bytes, not units, so it can stop in the middle of a unit.
    size_t offset = 0;

    // Returns the smaller of the offered size, the piece limit and the bytes left, so a read at
    // the end returns 0, which ends the input. For example, with 3 units (6 bytes), a piece of 4
    // and 4096 bytes offered, the reads give 4, then 2, then 0. A piece of 1 or 3 splits a unit's
    // two bytes across reads.
    static uint32_t read(unsigned char* buffer, uint32_t size, void* context) {
        auto* reader = static_cast<PieceReader*>(context);
        size_t total = reader->text.size() * sizeof(char16_t);
        // The initializer-list form of std::min needs all three values as size_t; the result never
        // exceeds the offered size, so it fits in uint32_t.
        uint32_t count = static_cast<uint32_t>(std::min<size_t>({size, reader->piece, total - reader->offset}));
        std::memcpy(buffer, reinterpret_cast<const unsigned char*>(reader->text.data()) + reader->offset, count);
        reader->offset += count;
        return count;
    }
};

// Collects what is written; takes at most `room` bytes in all.
struct CollectingWriter {
    std::string bytes;
    // SIZE_MAX means no limit; a smaller value makes write take fewer bytes than offered once the
    // limit is reached.
    size_t room = SIZE_MAX;

    // Takes all that fits below the room limit and reports how many bytes it took. For example,
    // with room 4 and 12 bytes offered, it takes 4 and returns 4; with the limit already reached,
    // it returns 0.
    static uint32_t write(const unsigned char* buffer, uint32_t count, void* context) {
        auto* writer = static_cast<CollectingWriter*>(context);
        uint32_t taken = static_cast<uint32_t>(std::min<size_t>(count, writer->room - writer->bytes.size()));
        writer->bytes.append(reinterpret_cast<const char*>(buffer), taken);
        return taken;
    }

    // Reads the collected bytes back as UTF-16 units in host byte order; an odd trailing byte is
    // dropped, so 5 bytes give 2 units.
    std::u16string text() const {
        std::u16string units(bytes.size() / 2, u'\0');
        std::memcpy(units.data(), bytes.data(), units.size() * 2);
        return units;
    }
};

// A count of zero or less gives an empty text.
std::u16string repeated(const std::u16string& part, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

// Each text is mapped with reads of 1 byte (every unit split), 3 bytes (every other unit split)
// and 4096 bytes, and the output must come out the same each time.
TEST(IcuBuildCaseMapping, MapsTheWholeTextWhateverPiecesTheReaderDelivers) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    struct Case {
        bool upper;
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {true, u"stra\u00DFe", u"STRASSE"},
        {true, u"\u01C6emal \U00010428", u"\u01C4EMAL \U00010400"},
        {false, u"\u039F\u0394\u039F\u03A3 \u03A3\u0391\u03A3.", u"\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1\u03C2."},
        {false, u"\u0130stanbul", u"i\u0307stanbul"},
        {false, repeated(u"\u039F\u0394\u039F\u03A3, ", 900), repeated(u"\u03BF\u03B4\u03BF\u03C2, ", 900)},
        {false, repeated(u"\u0391\u0392\u03A3\u0391", 1500) + u"\u03A3",
         repeated(u"\u03B1\u03B2\u03C3\u03B1", 1500) + u"\u03C2"},
        {true, repeated(u"x\u0301\u00DF", 2000), repeated(u"X\u0301SS", 2000)},
    };
    for (const Case& c : cases) {
        for (uint32_t piece : {1u, 3u, 4096u}) {
            PieceReader reader{c.in, piece};
            CollectingWriter writer;
            UErrorCode status = qxicu::U_ZERO_ERROR;
            auto map = c.upper ? icu->ZOR_strToUpper : icu->ZOR_strToLower;
            int32_t written = map(CollectingWriter::write, &writer, PieceReader::read, &reader, "", &status);
            EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
            // The return value counts bytes handed to the writer, not UTF-16 units.
            EXPECT_EQ(written, static_cast<int32_t>(writer.bytes.size()));
            EXPECT_TRUE(writer.text() == c.out) << "piece " << piece << ", length " << c.in.size();
        }
    }
}

// The mapping runs 2048 units at a time: each of these texts has a case
// context (a capital sigma's final form, a surrogate pair) across that mark
// or the next one, unless the cut is placed where no context crosses.
TEST(IcuBuildCaseMapping, ChunksAreCutWhereNoCaseContextCrosses) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    struct Case {
        const char* what;
        bool upper;
        std::u16string in;
        std::u16string out;
    };
    // The first text puts its last sigma at unit 2047 and the deciding letter at 2048. The second
    // needs the letter after 2045 combining marks to decide the sigma at unit 2. The third puts
    // the Deseret capital's high surrogate at unit 2047 and its low surrogate at 2048.
    std::vector<Case> cases = {
        {"a letter, a sigma run, a letter", false, u" " + repeated(u"\u03A3", 2047) + u"\u0391",
         u" " + repeated(u"\u03C3", 2047) + u"\u03B1"},
        {"two letters, a sigma, marks, a letter", false, u"\u0391\u0392\u03A3" + repeated(u"\u0301", 2045) + u"\u0391",
         u"\u03B1\u03B2\u03C3" + repeated(u"\u0301", 2045) + u"\u03B1"},
        {"marks before a Deseret capital", false, repeated(u"\u0301", 2047) + u"\U00010400",
         repeated(u"\u0301", 2047) + u"\U00010428"},
    };
    // Moving the special character from unit 2040 to 2050 slides it across the 2048 mark. For
    // example, with 2047 letters before it, a sigma is the last unit of the first 2048 and only
    // the next letter shows it is not final; a Deseret letter then has its two surrogates on
    // either side of the mark.
    for (size_t before = 2040; before <= 2050; ++before) {
        cases.push_back({"a sigma before a letter", false, repeated(u"\u0391", before) + u"\u03A3\u0391",
                         repeated(u"\u03B1", before) + u"\u03C3\u03B1"});
        cases.push_back({"a sigma, a full stop, a letter", false, repeated(u"\u0391", before) + u"\u03A3.\u0391",
                         repeated(u"\u03B1", before) + u"\u03C3.\u03B1"});
        cases.push_back({"a sigma ending a word", false, repeated(u"\u0391", before) + u"\u03A3 ",
                         repeated(u"\u03B1", before) + u"\u03C2 "});
        cases.push_back({"a Deseret capital", false, repeated(u"a", before) + u"\U00010400b",
                         repeated(u"a", before) + u"\U00010428b"});
        cases.push_back({"a Deseret small letter", true, repeated(u"a", before) + u"\U00010428b",
                         repeated(u"A", before) + u"\U00010400B"});
    }
    for (const Case& c : cases) {
        // Only the 3-byte and 4096-byte pieces are used here, since the single-byte reads are
        // already covered above.
        for (uint32_t piece : {3u, 4096u}) {
            PieceReader reader{c.in, piece};
            CollectingWriter writer;
            UErrorCode status = qxicu::U_ZERO_ERROR;
            auto map = c.upper ? icu->ZOR_strToUpper : icu->ZOR_strToLower;
            map(CollectingWriter::write, &writer, PieceReader::read, &reader, "", &status);
            EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
            EXPECT_TRUE(writer.text() == c.out) << c.what << ", " << c.in.size() << " units, piece " << piece;
        }
    }
}

TEST(IcuBuildCaseMapping, AReaderThatClaimsMoreThanItWasOfferedIsHeldToTheOffer) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // Reads a text of 3000 units at most 4095 bytes at a time (so a byte of a
    // unit may wait for the next read); when it fills all it is offered, it
    // answers one byte more.
    struct Overclaiming {
        // 3000 units make 6000 bytes; 4095 is odd, so the first full read ends halfway through a
        // unit.
        PieceReader reader{repeated(u"ab", 1500), 4095};
        static uint32_t read(unsigned char* buffer, uint32_t size, void* context) {
            const uint32_t count = PieceReader::read(buffer, size, &static_cast<Overclaiming*>(context)->reader);
            // Claims one byte more only when the buffer was filled. The expected output below is
            // exactly the 3000 uppercased units, so the extra byte claimed may not add anything to
            // it.
            return count == size ? size + 1 : count;
        }
    } overclaiming;
    CollectingWriter writer;
    UErrorCode status = qxicu::U_ZERO_ERROR;
    icu->ZOR_strToUpper(CollectingWriter::write, &writer, Overclaiming::read, &overclaiming, "", &status);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    EXPECT_TRUE(writer.text() == repeated(u"AB", 1500)) << writer.text().size() << " units";
}

TEST(IcuBuildCaseMapping, AnEmptyTextWritesNothing) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // The first read returns 0, so the mapping sees end of input at once.
    PieceReader reader{u"", 8};
    CollectingWriter writer;
    UErrorCode status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &writer, PieceReader::read, &reader, "", &status), 0);
    EXPECT_EQ(status, qxicu::U_ZERO_ERROR);
    EXPECT_TRUE(writer.bytes.empty());
}

TEST(IcuBuildCaseMapping, ALoneFinalByteIsPassedOnAndReported) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    // Five bytes: "ab" and the first byte of a third unit.
    struct FiveBytes {
        static uint32_t read(unsigned char* buffer, uint32_t size, void* context) {
            auto* delivered = static_cast<bool*>(context);
            // Delivers its five bytes once, and only into a buffer of at least 5 bytes; every
            // other call returns 0 as end of input.
            if (*delivered || size < 5) {
                return 0;
            }
            // Taken low byte first, these are the units a and b followed by a single byte that has
            // no partner.
            std::memcpy(buffer, "a\0b\0c", 5);
            *delivered = true;
            return 5;
        }
    };
    bool delivered = false;
    CollectingWriter writer;
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // 5 is the four bytes of AB plus the lone byte, which is passed on unchanged and also reported
    // through U_TRUNCATED_CHAR_FOUND.
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &writer, FiveBytes::read, &delivered, "", &status), 5);
    EXPECT_EQ(status, qxicu::U_TRUNCATED_CHAR_FOUND);
    EXPECT_EQ(writer.bytes, std::string("A\0B\0c", 5));
    // A writer without room for that byte: the mapping stops with an error.
    delivered = false;
    CollectingWriter full;
    // Four bytes hold the two mapped units but not the lone byte that follows.
    full.room = 4;
    status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &full, FiveBytes::read, &delivered, "", &status), 4);
    EXPECT_EQ(status, qxicu::U_BUFFER_OVERFLOW_ERROR);
    EXPECT_EQ(full.bytes, std::string("A\0B\0", 4));
}

TEST(IcuBuildCaseMapping, WithoutAStatusAfterAFailureOrWithoutACallbackNothingIsMapped) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    PieceReader reader{u"abc", 64};
    CollectingWriter writer;
    // With no status to report into, the call returns 0.
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &writer, PieceReader::read, &reader, "", nullptr), 0);
    // A status that already holds a failure is kept as it was, and nothing is read or written
    // (offset stays 0 and the writer stays empty).
    UErrorCode status = qxicu::U_ILLEGAL_ARGUMENT_ERROR;
    EXPECT_EQ(icu->ZOR_strToLower(CollectingWriter::write, &writer, PieceReader::read, &reader, "", &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(reader.offset, 0u);
    EXPECT_TRUE(writer.bytes.empty());
    status = qxicu::U_ZERO_ERROR;
    // A missing writer or reader callback is refused with U_ILLEGAL_ARGUMENT_ERROR before anything
    // is read.
    EXPECT_EQ(icu->ZOR_strToUpper(nullptr, &writer, PieceReader::read, &reader, "", &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
    status = qxicu::U_ZERO_ERROR;
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &writer, nullptr, &reader, "", &status), 0);
    EXPECT_EQ(status, qxicu::U_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(reader.offset, 0u);
}

TEST(IcuBuildCaseMapping, AWriterThatTakesLessStopsTheMappingWithAnError) {
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    PieceReader reader{u"abcdef", 64};
    CollectingWriter writer;
    writer.room = 4;
    UErrorCode status = qxicu::U_ZERO_ERROR;
    // abcdef maps to 12 bytes; the writer takes 4 of them, the call returns those 4 and marks the
    // shortfall as U_BUFFER_OVERFLOW_ERROR.
    EXPECT_EQ(icu->ZOR_strToUpper(CollectingWriter::write, &writer, PieceReader::read, &reader, "", &status), 4);
    EXPECT_EQ(status, qxicu::U_BUFFER_OVERFLOW_ERROR);
    EXPECT_TRUE(writer.text() == u"AB");
}

}  // namespace
