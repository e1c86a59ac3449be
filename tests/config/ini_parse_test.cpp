/*
 * Tests the INI text parser. It splits text into lines, passes headers and entries to a
 * c_cfg_text_sink, and then calls text_end. parse_ini_text parses a writable buffer in place,
 * parse_ini_block works from read-only bytes and parse_ini_stream from a UTIStream; all three must
 * build the same sections. The tests also check the length limit, a sink or receiver that refuses,
 * and refused allocations, each of which makes the parse return 0.
 */
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/text/ini_parse.h"
#include "core/utstream.h"
#include "allocation_failure.h"
#include "section_collector.h"

namespace {

// Parses text in place from a buffer of exactly its length and the NUL the
// parse writes, and renders the sections built.
std::string parsed(const std::string& text, char comment_char = '\0') {
    std::vector<char> buffer(text.begin(), text.end());
    // The appended 'x' gives the in-place parse room for its NUL just past the text, while the
    // length passed still excludes it.
    buffer.push_back('x');
    SectionCollector collector;
    EXPECT_EQ(parse_ini_text(buffer.data(), text.size(), comment_char, collector), 1u) << text;
    return render_sections(collector.sections);
}

struct ParseCase {
    const char* what;
    std::string text;
    char comment_char;
    const char* sections;
};

TEST(IniParse, TextBecomesSectionsAndEntriesInFileOrder) {
    using namespace std::string_literals;
    // CR, LF and runs of them end lines, while VT and FF are only space. A NUL ends a line's
    // content up to the next line end. The comment character counts only as a line's first
    // non-space byte, and entries seen before the first header are dropped.
    const ParseCase cases[] = {
        {"entry before any header is dropped", "a=b\n[s]\na=b\n", '\0', "[s]<a=b>"},
        {"key and value trimmed, inner space kept", "[s]\n  key  =  some value  \n", '\0', "[s]<key=some value>"},
        {"value may hold '='", "[s]\nk==v\n", '\0', "[s]<k==v>"},
        {"value may be empty", "[s]\nk=\n", '\0', "[s]<k=>"},
        {"empty key and no '=' are ignored", "[s]\n=v\n   =v\nno equals\n", '\0', "[s]"},
        {"header with space around it", "  [Sec]  \n", '\0', "[Sec]"},
        {"space inside the brackets belongs to the name", "[ a b ]\n", '\0', "[ a b ]"},
        {"half headers are neither headers nor entries", "[Sec\nSec]\n", '\0', ""},
        {"[x]=5 is an entry", "[s]\n[x]=5\n", '\0', "[s]<[x]=5>"},
        {"duplicate sections stay apart", "[s]\nk=1\n[s]\nk=2\n", '\0', "[s]<k=1>[s]<k=2>"},
        {"duplicate keys are kept", "[s]\nk=1\nK=2\n", '\0', "[s]<k=1><K=2>"},
        {"runs of CR LF end one line", "[s]\r\n\r\n\r\nk=v", '\0', "[s]<k=v>"},
        {"CR alone ends a line", "[s]\rk=v\rj=w\r", '\0', "[s]<k=v><j=w>"},
        {"last line without line end is kept", "[s]\nk=v", '\0', "[s]<k=v>"},
        {"comment character starts a comment", "[s]\n;k=v\n  ;j=w\n", ';', "[s]<;j=w>"},
        {"no comment character", "[s]\n;k=v\n", '\0', "[s]<;k=v>"},
        {"comment line may look like a header", "[s]\n#[t]\nk=v\n", '#', "[s]<k=v>"},
        {"NUL ends a line's content", "[s]\nk=v\0tail=x\nj=w"s, '\0', "[s]<k=v><j=w>"},
        {"NUL inside the brackets", "[s\0]\n[t]\0x\n"s, '\0', "[t]"},
        {"bytes above 0x7F are kept and never space", "[\xff\xfe]\n\x80k\xc3=\xa0v\xa0\n", '\0',
         "[\xff\xfe]<\x80k\xc3=\xa0v\xa0>"},
        {"vertical tab and form feed are space, not line ends", "[s]\n\tk\v=\fv \n", '\0', "[s]<k=v>"},
        {"section without entries", "[a]\n[b]\nk=v\n", '\0', "[a][b]<k=v>"},
        {"empty text", "", '\0', ""},
        {"only line ends", "\r\n\n\r", '\0', ""},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parsed(c.text, c.comment_char), c.sections) << c.what;
}

TEST(IniParse, LineOfMegabytesIsKeptWhole) {
    // A 3 MiB value checks that a line's length is not bounded by a fixed line buffer.
    const std::string value(3 * 1024 * 1024, 'x');
    SectionCollector collector;
    const std::string text = "[s]\nk=" + value + "\r\nj=w";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('x');
    ASSERT_EQ(parse_ini_text(buffer.data(), text.size(), '\0', collector), 1u);
    ASSERT_EQ(collector.sections.size(), 1u);
    EXPECT_EQ(std::string(collector.sections[0]->get_value("k")), value);
    EXPECT_STREQ(collector.sections[0]->get_value("j"), "w");
}

TEST(IniParse, TextOfFourGibibytesOrMoreIsRefusedUnread) {
    char text[] = "[s]\nk=v";
    // The buffer is only 8 bytes, so a length of 2^32 or more must be refused before any byte is
    // read. Both calls set EOVERFLOW, build nothing and leave the text unchanged.
    for (const size_t length : {size_t{1} << 32, (size_t{1} << 32) + 7, SIZE_MAX}) {
        SectionCollector collector;
        errno = 0;
        EXPECT_EQ(parse_ini_text(text, length, '\0', collector), 0u);
        EXPECT_EQ(errno, EOVERFLOW);
        errno = 0;
        EXPECT_EQ(parse_ini_block(text, length, '\0', collector), 0u);
        EXPECT_EQ(errno, EOVERFLOW);
        EXPECT_TRUE(collector.sections.empty());
        EXPECT_STREQ(text, "[s]\nk=v");
    }
}

TEST(IniParse, BlockWhoseCopyWithItsNulWouldReachFourGibibytesIsRefusedUnread) {
    const char text[] = "[s]\nk=v";
    SectionCollector collector;
    errno = 0;
    // UINT32_MAX bytes plus the copy's NUL come to 2^32, one more than 32 bits can count, so the
    // block is refused even though its length fits in unsigned.
    EXPECT_EQ(parse_ini_block(text, UINT32_MAX, '\0', collector), 0u);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_TRUE(collector.sections.empty());
}

// Delivers its text a few bytes per read.
class TrickleStream : public UTIStream {
public:
    explicit TrickleStream(std::string text) : text_(std::move(text)) {}
    unsigned do_get(unsigned char* buf, unsigned n) override {
        // Gives at most 3 bytes per read, fewer at the end of the text; a result of 0 ends the
        // stream.
        const size_t count = std::min<size_t>({n, 3, text_.size() - offset_});
        if (count == 0) return 0;
        std::memcpy(buf, text_.data() + offset_, count);
        offset_ += count;
        return static_cast<unsigned>(count);
    }

private:
    std::string text_;
    size_t offset_ = 0;
};

TEST(IniParse, StreamsAndBlocksGiveWhatTheInPlaceParseGives) {
    using namespace std::string_literals;
    const std::string large_value(10000, 'v');
    // The texts include a comment line, CR LF, a NUL inside a line, a 10000-byte value spread over
    // thousands of 3-byte reads, an entry before any header, "[a]b]" and "[x]=5".
    const std::string texts[] = {
        "",
        "[s]\n  a = 1 \r\n;c=d\n[t]\nb=2",
        "[s]\nk=" + large_value + "\nj=\0w\n"s,
        "k=v\n[a]b]\n[x]=5",
    };
    for (const std::string& text : texts) {
        const std::string expected = parsed(text, ';');
        SectionCollector from_stream;
        TrickleStream stream(text);
        EXPECT_EQ(parse_ini_stream(stream, ';', from_stream), 1u);
        EXPECT_EQ(render_sections(from_stream.sections), expected);
        SectionCollector from_block;
        EXPECT_EQ(parse_ini_block(text.data(), text.size(), ';', from_block), 1u);
        EXPECT_EQ(render_sections(from_block.sections), expected);
    }
}

// The block parse has to work from its own copy, since text is read-only and must compare equal to
// copy afterwards.
TEST(IniParse, BlockIsLeftUntouched) {
    const std::string text = "[s]\r\nk = v\r\n";
    const std::string copy = text;
    SectionCollector collector;
    EXPECT_EQ(parse_ini_block(text.data(), text.size(), '\0', collector), 1u);
    EXPECT_EQ(text, copy);
    EXPECT_EQ(render_sections(collector.sections), "[s]<k=v>");
}

// Records what it is told as text and refuses the entry named by stop_at_key.
class RecordingSink : public c_cfg_text_sink {
public:
    explicit RecordingSink(const char* stop_at_key) : stop_at_key_(stop_at_key) {}
    bool section_start(const char* name) override {
        events += "[" + std::string(name) + "]";
        return true;
    }
    bool entry(const char* key, const char* value) override {
        events += "<" + std::string(key) + "=" + value + ">";
        // Returning false for the key equal to stop_at_key is what ends the parse.
        return std::strcmp(key, stop_at_key_) != 0;
    }
    bool text_end() override {
        events += "end";
        return true;
    }
    std::string events;

private:
    const char* stop_at_key_;
};

TEST(IniParse, SinkHearsEveryHeaderAndEntryThenTheEnd) {
    // "x=0" comes before any header, so the sink never hears it; the "end" recorded last shows
    // that text_end was called once, after every entry.
    char text[] = "x=0\n[s]\na=1\n[t]\nb=2\n";
    RecordingSink sink("none");
    EXPECT_EQ(parse_ini_text(text, std::strlen(text), '\0', sink), 1u);
    EXPECT_EQ(sink.events, "[s]<a=1>[t]<b=2>end");
}

TEST(IniParse, SinkThatRefusesStopsTheParseAndItFails) {
    char text[] = "[s]\na=1\nb=2\nc=3\n";
    RecordingSink sink("b");
    EXPECT_EQ(parse_ini_text(text, std::strlen(text), '\0', sink), 0u);
    // After refusing b, the sink hears neither c nor the end, and the parse returns 0.
    EXPECT_EQ(sink.events, "[s]<a=1><b=2>");
}

TEST(IniParse, ModelThatCannotBeAllocatedFailsTheParseWithNothingHalfBuilt) {
    const std::string text = "[s]\na=1\n[t]\nb=2\n";
    // Each pass allows one more allocation to succeed, until a run needs no refusal; every failing
    // run must return 0 with errno set to ENOMEM.
    for (unsigned successes = 0;; ++successes) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('x');
        SectionCollector collector;
        unsigned result;
        bool refused;
        {
            FailAfterAllocations limit(successes);
            errno = 0;
            result = parse_ini_text(buffer.data(), text.size(), '\0', collector);
            refused = limit.refused();
        }
        if (!refused) {
            EXPECT_EQ(result, 1u);
            EXPECT_EQ(render_sections(collector.sections), "[s]<a=1>[t]<b=2>");
            return;
        }
        EXPECT_EQ(result, 0u) << "after " << successes << " allocations";
        EXPECT_EQ(errno, ENOMEM);
        const std::string built = render_sections(collector.sections);
        // A failure may leave nothing, or the finished first section, but never a section with
        // only some of its entries.
        EXPECT_TRUE(built == "" || built == "[s]<a=1>") << built;
    }
}

TEST(IniParse, StreamThatCannotBeHeldFailsWithNoMemory) {
    const std::string text = "[s]\na=1\n";
    SectionCollector collector;
    TrickleStream stream(text);
    // Even the first allocation is refused, so the stream text cannot be held, and the parse fails
    // before the sink hears anything.
    FailAfterAllocations no_memory(0);
    errno = 0;
    EXPECT_EQ(parse_ini_stream(stream, '\0', collector), 0u);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_TRUE(collector.sections.empty());
}

TEST(IniParse, BlockWhoseCopyCannotBeAllocatedFailsWithNoMemory) {
    const std::string text = "[s]\na=1\n";
    SectionCollector collector;
    FailAfterAllocations no_memory(0);
    errno = 0;
    EXPECT_EQ(parse_ini_block(text.data(), text.size(), '\0', collector), 0u);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_TRUE(collector.sections.empty());
}

// Refuses every section it is handed; a refused section stays the receiver's, so it deletes it.
class RefusingCollector : public SectionCollector {
protected:
    bool take_section(c_cfg_section* section) override {
        delete section;
        return false;
    }
};

TEST(IniParse, BuilderStopsWhenTheReceiverRefusesASection) {
    char text[] = "[s]\na=1\n[t]\nb=2\n";
    RefusingCollector collector;
    // Refusing the first section stops the parse with 0, so the second section is never handed
    // over and the list stays empty.
    EXPECT_EQ(parse_ini_text(text, std::strlen(text), '\0', collector), 0u);
    EXPECT_TRUE(collector.sections.empty());
}

}  // namespace
