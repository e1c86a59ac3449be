/*
 * Checks the exact text write_ini_section appends for a section: a header line, one line per
 * entry, and an empty line. Each case is built by section_with. The tests also check that the
 * written length equals get_size_in_file, that existing content is kept, and that a failed
 * allocation leaves the string as it was. The last test parses the written text back with
 * parse_ini_block into a SectionCollector and compares render_sections output, showing which
 * contents survive the round trip and which the format changes.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_failure.h"
#include "config/text/ini_parse.h"
#include "config/text/ini_write.h"
#include "section_collector.h"

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>;

// The copy is taken by length, not up to the first zero, so no written byte is dropped. The call
// is expected to return 1 every time.
std::string written(const c_cfg_section_base& section) {
    UTString out;
    EXPECT_EQ(write_ini_section(section, out), 1u);
    return std::string(out.c_str(), out.length());
}

struct WriteCase {
    const char* name;
    Entries entries;
    const char* text;
};

TEST(IniWrite, SectionIsWrittenAsHeaderEntryLinesAndAnEmptyLine) {
    // A NULL name, key or value is written as empty, and '=', ';', CR and LF inside a value are
    // written as they are, with no escaping.
    const WriteCase cases[] = {
        {"s", {{"a", "1"}, {"bb", "22"}}, "[s]\na=1\nbb=22\n\n"},
        {"s", {}, "[s]\n\n"},
        {" a b ", {{" k ", " v "}}, "[ a b ]\n k = v \n\n"},
        {nullptr, {{nullptr, "v"}, {"k", nullptr}}, "[]\n=v\nk=\n\n"},
        {"s", {{"k", "a=b;c\r\nd"}}, "[s]\nk=a=b;c\r\nd\n\n"},
    };
    for (const WriteCase& c : cases) {
        auto section = section_with(c.name, c.entries);
        const std::string text = written(*section);
        EXPECT_EQ(text, c.text);
        // The first case shows the rule: "[s]\n" (4) + "a=1\n" (4) + "bb=22\n" (6) + "\n" (1)
        // gives 15 bytes, which must match get_size_in_file.
        EXPECT_EQ(static_cast<long>(text.size()), section->get_size_in_file()) << c.text;
    }
}

TEST(IniWrite, AppendsToWhatTheStringHolds) {
    UTString out("head\n");
    EXPECT_EQ(write_ini_section(*section_with("a", {{"k", "v"}}), out), 1u);
    EXPECT_EQ(write_ini_section(*section_with("b", {}), out), 1u);
    // Each call adds after what the string already holds; neither "head\n" nor the first section
    // is replaced.
    EXPECT_STREQ(out.c_str(), "head\n[a]\nk=v\n\n[b]\n\n");
}

TEST(IniWrite, StringThatCannotGrowIsLeftUnchanged) {
    UTString out("head\n");
    // The 4096-byte value makes the string grow, so the write has to allocate.
    auto section = section_with("s", {{"key", std::string(4096, 'v').c_str()}});
    FailAfterAllocations no_memory(0);
    EXPECT_EQ(write_ini_section(*section, out), 0u);
    // A failed write returns 0 and must not leave a partly written section behind.
    EXPECT_STREQ(out.c_str(), "head\n");
}

struct RoundTripCase {
    const char* what;
    const char* name;
    Entries entries;
    // This is passed to parse_ini_block; '\0' means no comment character.
    char comment_char;
    // render_sections' form: "[name]" for each section, then "<key=value>" for each of its
    // entries.
    const char* read_back;
};

TEST(IniWrite, WrittenSectionReadsBackTheSameSaveForWhatTheFormatCannotHold) {
    // A CR or LF in a value starts a new line on reading, so "a\nb=c" comes back as two entries.
    // "x\ry" keeps only "x", because the line "y" has no '='. A key starting with the comment
    // character makes its line a comment. An entry line shaped like "[t=u]" reads back as a
    // section header.
    const RoundTripCase cases[] = {
        {"plain entries", "s", {{"a", "1"}, {"A", "2"}, {"b", "x = y"}}, ';', "[s]<a=1><A=2><b=x = y>"},
        {"name keeps its spaces and brackets", " a]b ", {{"k", "v"}}, ';', "[ a]b ]<k=v>"},
        {"bytes above 0x7F", "\xff", {{"\x80", "\xa0"}}, ';', "[\xff]<\x80=\xa0>"},
        {"CR or LF breaks its line", "s", {{"k", "a\nb=c"}, {"j", "x\ry"}}, ';', "[s]<k=a><b=c><j=x>"},
        {"space around key and value is trimmed", "s", {{" k ", "\tv "}}, ';', "[s]<k=v>"},
        {"key holding '=' is split", "s", {{"k=x", "v"}}, ';', "[s]<k=x=v>"},
        {"entry line shaped like a header", "s", {{"[t", "u]"}, {"k", "v"}}, ';', "[s][t=u]<k=v>"},
        {"key starting with the comment character", "s", {{";k", "v"}, {"j", "w"}}, ';', "[s]<j=w>"},
        {"same key without comment character", "s", {{";k", "v"}}, '\0', "[s]<;k=v>"},
        {"empty and NULL keys are lost", "s", {{"", "v"}, {nullptr, "w"}, {"k", nullptr}}, ';', "[s]<k=>"},
        {"NULL name comes back empty", nullptr, {{"k", "v"}}, ';', "[]<k=v>"},
        {"'[' as comment character hides every written header", "s", {{"k", "v"}}, '[', ""},
    };
    for (const RoundTripCase& c : cases) {
        const std::string text = written(*section_with(c.name, c.entries));
        SectionCollector collector;
        // parse_ini_block must accept all of the text, even when it reads back differently.
        EXPECT_EQ(parse_ini_block(text.data(), text.size(), c.comment_char, collector), 1u);
        EXPECT_EQ(render_sections(collector.sections), c.read_back) << c.what;
    }
}

}  // namespace
