/*
 * Tests ParseKeyValueString, which splits ';'-separated key=value text into an a_string_parms
 * record by matching keys against a map of names, short names and alternates, together with the
 * step functions it is built from: next key, next value and bracketed header. The parse helper
 * prepares a record with one value slot per row and an error-text slot after them, runs the parse,
 * then collects every slot, the error text and the order array up to -1. FailNthAllocation swaps
 * in a backend that fails one chosen allocation, which reaches the out-of-memory paths. Each map
 * row sets its own rules: Opt keeps ';' inside brackets, and Norm passes its value through a
 * normaliser.
 */
#include "core/keyvalue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/stringparms.h"
#include "core/utmem.h"

namespace {

// "yes" becomes "Y", "empty" becomes "", "bad" is rejected; anything else is kept.
const char* normalize_test_word(char* value) {
    if (std::strcmp(value, "yes") == 0) return "Y";
    if (std::strcmp(value, "empty") == 0) return "";
    if (std::strcmp(value, "bad") == 0) return nullptr;
    return value;
}

// Alternate names for KEY, ended by nullptr; matching ignores case, as "ALTKEY=1" shows.
const char* const KEY_ALTERNATES[] = {"Other1", "AltKey", nullptr};

// Row indices follow MAP's order; ROWS is the row count and also the index of the error-text slot
// that follows the values.
enum Row : unsigned { KEY, OTHER, OPT, START_LINE, SERVER_NAME, NORM, ROWS };

// Row fields are name, short name, alternates, normaliser, and a flag that lets Opt's value keep
// ';' inside balanced brackets; the all-null row closes the map.
const a_key_value_map MAP[] = {
    {"KEY", "K", KEY_ALTERNATES, nullptr, 0},     {"Other", nullptr, nullptr, nullptr, 0},
    {"Opt", nullptr, nullptr, nullptr, 1},        {"StartLine", nullptr, nullptr, nullptr, 0},
    {"ServerName", nullptr, nullptr, nullptr, 0}, {"Norm", nullptr, nullptr, normalize_test_word, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Makes exactly the nth allocation beneath the ut_alloc family fail (1 is the next one).
class FailNthAllocation {
public:
    // The count is static and shared by every instance; it is set before the backend goes in, so
    // the very next allocation is call 1.
    explicit FailNthAllocation(unsigned n) : previous_(nullptr) {
        calls_left = n;
        previous_ = ut_set_memory_backend(&BACKEND);
    }
    ~FailNthAllocation() { ut_set_memory_backend(previous_); }
    FailNthAllocation(const FailNthAllocation&) = delete;
    FailNthAllocation& operator=(const FailNthAllocation&) = delete;

private:
    // Counts down only while nonzero: n=2 lets the first allocation through (2 to 1) and fails the
    // second (1 to 0), and later calls see 0 and succeed.
    static bool fails_now() { return calls_left != 0 && --calls_left == 0; }
    static void* malloc_fn(std::size_t size) { return fails_now() ? nullptr : std::malloc(size); }
    static void* realloc_fn(void* block, std::size_t size) { return fails_now() ? nullptr : std::realloc(block, size); }
    // The out-of-memory hook answers 0 every time.
    static unsigned no_retry() { return 0; }

    static inline unsigned calls_left = 0;
    static inline const a_utmem_backend BACKEND = {malloc_fn, realloc_fn, no_retry};
    const a_utmem_backend* previous_;
};

using Values = std::vector<std::optional<std::string>>;

// Aggregate order matters: {conn_keys, keep_first, allow_unknown}, so {0, 0, 1} turns on only
// allow_unknown.
struct Options {
    unsigned conn_keys = 0;
    unsigned keep_first = 0;
    unsigned allow_unknown = 0;
};

struct Outcome {
    a_parse_ret ret;
    Values values;
    std::string error_text;
    std::vector<long> order;
};

// A slots value below ROWS shrinks the record, so later rows have no slot and are reported as
// absent.
Outcome parse(const char* text, Options options = {}, unsigned short slots = ROWS) {
    a_string_parms parms{};
    EXPECT_EQ(1u, InitSizedStringParms(&parms, slots));
    long order[16];
    // 99 marks entries the parser never wrote, so collection stops at the first unwritten entry or
    // right after -1.
    std::fill(std::begin(order), std::end(order), 99);
    Outcome outcome;
    outcome.ret =
        ParseKeyValueString(text, &parms, MAP, options.conn_keys, options.keep_first, options.allow_unknown, order);
    for (unsigned i = 0; i < ROWS; ++i) {
        outcome.values.push_back(i < slots && parms.values[i] != nullptr ? std::optional<std::string>(parms.values[i])
                                                                         : std::nullopt);
    }
    // The error-text slot sits just after the last value slot, at index slots.
    outcome.error_text = parms.values[slots];
    for (long entry : order) {
        if (entry == 99) break;
        outcome.order.push_back(entry);
        if (entry == -1) break;
    }
    FreeStringParms(&parms);
    return outcome;
}

// Builds the expected values: every row absent except the ones listed.
Values only(std::initializer_list<std::pair<Row, std::string>> stored) {
    Values values(ROWS);
    for (const auto& [row, text] : stored)
        values[row] = text;
    return values;
}

struct KeyValueParseCase {
    const char* name;
    const char* text;
    Options options;
    a_parse_ret ret;
    Values values;
    std::string error_text;
};

TEST(KeyValueParse, TextsParseToTheirValuesOrFailWithTheOffendingText) {
    // A 300-byte key, so the error text must be cut to 255 bytes.
    const std::string long_key(300, 'z');
    const std::string long_key_text = long_key + "=1";
    // With conn_keys on, StartLine keeps ';' inside the brackets or quotes that follow a -x, -xs
    // or -ec switch.
    const Options conn{1, 0, 0};
    // On failure the error text is mostly the key, but a normaliser's rejection gives the value,
    // and a missing separator gives the text where the next key was sought ("; Junk", or "b)" once
    // "(a" has been stored).
    const KeyValueParseCase cases[] = {
        {"empty text", "", {}, PARSE_OK, only({}), ""},
        {"blank text", " \t\r\n ", {}, PARSE_OK, only({}), ""},
        {"runs of ';' and blanks between pairs",
         "KEY=1;;  ;Other=2",
         {},
         PARSE_OK,
         only({{KEY, "1"}, {OTHER, "2"}}),
         ""},
        {"'#' separates like '='", "KEY#value", {}, PARSE_OK, only({{KEY, "value"}}), ""},
        {"key and value are trimmed", "  KEY  =  value  ;", {}, PARSE_OK, only({{KEY, "value"}}), ""},
        {"only spaces and tabs are trimmed", "KEY=a\v", {}, PARSE_OK, only({{KEY, "a\v"}}), ""},
        {"quoted value keeps its blanks", "KEY=' value '", {}, PARSE_OK, only({{KEY, " value "}}), ""},
        {"doubled apostrophe", "KEY='it''s'", {}, PARSE_OK, only({{KEY, "it's"}}), ""},
        {"doubled double quotes",
         "KEY=\"say \"\"hi\"\"\";Other=x",
         {},
         PARSE_OK,
         only({{KEY, "say \"hi\""}, {OTHER, "x"}}),
         ""},
        {"other quote inside quotes", "KEY=\"it's\"", {}, PARSE_OK, only({{KEY, "it's"}}), ""},
        {"quoted ';'", "KEY='a;b';Other=1", {}, PARSE_OK, only({{KEY, "a;b"}, {OTHER, "1"}}), ""},
        {"unclosed quote", "KEY='abc", {}, PARSE_UNCLOSED_QUOTE, only({}), "KEY"},
        {"text after closing quote", "KEY='abc' x", {}, PARSE_BAD_VALUE, only({}), "KEY"},
        {"blanks after closing quote", "KEY='abc' ;Other=1", {}, PARSE_OK, only({{KEY, "abc"}, {OTHER, "1"}}), ""},
        {"key alone", "KEY", {}, PARSE_NO_SEPARATOR, only({}), "KEY"},
        {"missing separator after a pair", "KEY=1;; Junk", {}, PARSE_NO_SEPARATOR, only({{KEY, "1"}}), "; Junk"},
        {"name in another case", "key=1", {}, PARSE_OK, only({{KEY, "1"}}), ""},
        {"short name", "k=1", {}, PARSE_OK, only({{KEY, "1"}}), ""},
        {"alternate name in another case", "ALTKEY=1", {}, PARSE_OK, only({{KEY, "1"}}), ""},
        {"unknown key", "Other=1;Nope=2", {}, PARSE_UNKNOWN_KEY, only({{OTHER, "1"}}), "Nope"},
        {"empty key", "=1", {}, PARSE_UNKNOWN_KEY, only({}), ""},
        {"empty value keeps the earlier one", "KEY=1;KEY=", {}, PARSE_OK, only({{KEY, "1"}}), ""},
        {"empty quoted value is skipped", "KEY=''", {}, PARSE_OK, only({}), ""},
        {"high bytes are ordinary", "KEY=\xC3\xA9t\xC3\xA9", {}, PARSE_OK, only({{KEY, "\xC3\xA9t\xC3\xA9"}}), ""},
        {"bracket row keeps ';' inside", "Opt=(a;b);Other=1", {}, PARSE_OK, only({{OPT, "(a;b)"}, {OTHER, "1"}}), ""},
        {"bracket row nests one kind", "Opt={a(b;c};Other=1", {}, PARSE_OK, only({{OPT, "{a(b;c}"}, {OTHER, "1"}}), ""},
        {"bracket row nesting", "Opt=((a;b);c)x", {}, PARSE_OK, only({{OPT, "((a;b);c)x"}}), ""},
        {"bracket row unclosed", "Opt=(a", {}, PARSE_UNBALANCED, only({}), "Opt"},
        {"plain row ends at ';' inside brackets", "Other=(a;b)", {}, PARSE_NO_SEPARATOR, only({{OTHER, "(a"}}), "b)"},
        {"normaliser replaces the value", "Norm=yes", {}, PARSE_OK, only({{NORM, "Y"}}), ""},
        {"normaliser rejects: the value is the error text", "Norm=bad", {}, PARSE_BAD_VALUE, only({}), "bad"},
        {"normaliser gives empty: nothing stored", "Norm=x;Norm=empty", {}, PARSE_OK, only({{NORM, "x"}}), ""},
        {"error text is cut to 255 bytes",
         long_key_text.c_str(),
         {},
         PARSE_UNKNOWN_KEY,
         only({}),
         long_key.substr(0, 255)},
        {"allow_unknown skips a bracketed unknown value",
         "Nope=(a;b);KEY=1",
         {0, 0, 1},
         PARSE_OK,
         only({{KEY, "1"}}),
         ""},
        {"start line keeps ';' in a switch list", "StartLine=prog -x opt(a=1;b=2) -n x;Other=1", conn, PARSE_OK,
         only({{START_LINE, "prog -x opt(a=1;b=2) -n x"}, {OTHER, "1"}}), ""},
        {"start line: -xs and braces", "StartLine=p -XS {a;b};Other=1", conn, PARSE_OK,
         only({{START_LINE, "p -XS {a;b}"}, {OTHER, "1"}}), ""},
        {"start line: -ec with blanks after it", "StartLine=p -eC  (a;b)", conn, PARSE_OK,
         only({{START_LINE, "p -eC  (a;b)"}}), ""},
        {"start line: ';' inside quotes", "StartLine=p \"a;b\" c;Other=1", conn, PARSE_OK,
         only({{START_LINE, "p \"a;b\" c"}, {OTHER, "1"}}), ""},
        {"start line: brackets without a switch are ordinary", "StartLine=p (a;b)", conn, PARSE_NO_SEPARATOR,
         only({{START_LINE, "p (a"}}), "b)"},
        {"start line: '-' of another switch is ordinary", "StartLine=p -n (a;b)", conn, PARSE_NO_SEPARATOR,
         only({{START_LINE, "p -n (a"}}), "b)"},
        {"start line: space inside open brackets", "StartLine=prog -x opt(a b)", conn, PARSE_UNBALANCED, only({}),
         "StartLine"},
        {"start line: space inside quoted brackets", "StartLine=p -x \"(a b)\"", conn, PARSE_OK,
         only({{START_LINE, "p -x \"(a b)\""}}), ""},
        {"start line: mismatched brackets", "StartLine=p -x (a}", conn, PARSE_UNBALANCED, only({}), "StartLine"},
        {"start line: closing bracket never opened", "StartLine=p -x a)", conn, PARSE_UNBALANCED, only({}),
         "StartLine"},
        {"start line: other quote inside quotes", "StartLine=p 'a\"b'", conn, PARSE_UNBALANCED, only({}), "StartLine"},
        {"start line: unclosed quote", "StartLine=p \"a", conn, PARSE_UNBALANCED, only({}), "StartLine"},
        {"start line: quoted value", "StartLine='a;b'", conn, PARSE_OK, only({{START_LINE, "a;b"}}), ""},
        {"start line without conn_keys is plain",
         "StartLine=prog -x opt(a=1;b=2)",
         {},
         PARSE_UNKNOWN_KEY,
         only({{START_LINE, "prog -x opt(a=1"}}),
         "b"},
    };
    for (const KeyValueParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = parse(c.text, c.options);
        EXPECT_EQ(c.ret, outcome.ret);
        // Values stored before a failure remain, as the unknown-key and missing-separator cases
        // show.
        EXPECT_EQ(c.values, outcome.values);
        EXPECT_EQ(c.error_text, outcome.error_text);
    }
}

TEST(KeyValueParse, OrderListsStoredRowsThenMinusOne) {
    EXPECT_EQ((std::vector<long>{-1}), parse("  ").order);
    // A skipped empty value (KEY=) and a value normalised to empty (Norm=empty) add no order
    // entry.
    EXPECT_EQ((std::vector<long>{OTHER, KEY, -1}), parse("Other=1;KEY=2;Norm=empty;KEY=").order);
    // Rows stored before a failure are still listed, then -1.
    EXPECT_EQ((std::vector<long>{KEY, -1}), parse("KEY=1;Nope=2").order);
}

TEST(KeyValueParse, RepeatedKeyLastWinsUnlessKeepFirst) {
    const Outcome last = parse("KEY=1;k=2");
    EXPECT_EQ(only({{KEY, "2"}}), last.values);
    // Both stores are listed, so the order can name a row twice.
    EXPECT_EQ((std::vector<long>{KEY, KEY, -1}), last.order);

    const Outcome first = parse("KEY=1;k=2", {0, 1, 0});
    EXPECT_EQ(only({{KEY, "1"}}), first.values);
    // With keep_first the second key is dropped and gets no order entry.
    EXPECT_EQ((std::vector<long>{KEY, -1}), first.order);
}

TEST(KeyValueParse, ServerNameIsCutTo250BytesOnlyWithConnKeys) {
    const std::string name(300, 's');
    const std::string text = "ServerName=" + name;
    // Only with conn_keys is ServerName cut: 300 bytes become 250.
    EXPECT_EQ(only({{SERVER_NAME, name.substr(0, 250)}}), parse(text.c_str(), {1, 0, 0}).values);
    EXPECT_EQ(only({{SERVER_NAME, name}}), parse(text.c_str()).values);
}

TEST(KeyValueParse, NullTextTouchesNothing) {
    a_string_parms parms{};
    ASSERT_EQ(1u, InitSizedStringParms(&parms, ROWS));
    // The error slot and the order array are prefilled so the test can see that a null text writes
    // neither.
    std::strcpy(parms.values[ROWS], "earlier");
    long order[2] = {7, 7};
    EXPECT_EQ(PARSE_OK, ParseKeyValueString(nullptr, &parms, MAP, 0, 0, 0, order));
    EXPECT_EQ(7, order[0]);
    EXPECT_STREQ("earlier", parms.values[ROWS]);
    FreeStringParms(&parms);
}

TEST(KeyValueParse, RowsBeyondTheRecordsSlotsCountAsUnknown) {
    // With two slots, Opt (row 2) has none and counts as unknown, leaving Other stored and "Opt"
    // as the error text; allow_unknown then skips it.
    const Outcome outcome = parse("Other=1;Opt=2", {}, 2);
    EXPECT_EQ(PARSE_UNKNOWN_KEY, outcome.ret);
    EXPECT_EQ(only({{OTHER, "1"}}), outcome.values);
    EXPECT_EQ("Opt", outcome.error_text);
    EXPECT_EQ(PARSE_OK, parse("Other=1;Opt=2", {0, 0, 1}, 2).ret);
}

TEST(KeyValueParse, UnpreparedRecordOrFailedCopyIsOutOfMemory) {
    a_string_parms unprepared{};
    // A record never initialised has no values array and reports out of memory; no order array is
    // passed.
    EXPECT_EQ(PARSE_NO_MEMORY, ParseKeyValueString("KEY=1", &unprepared, MAP, 0, 0, 0, nullptr));

    a_string_parms parms{};
    ASSERT_EQ(1u, InitSizedStringParms(&parms, ROWS));
    {
        // The first allocation is the working copy of the text.
        FailNthAllocation working_copy_fails(1);
        EXPECT_EQ(PARSE_NO_MEMORY, ParseKeyValueString("KEY=1", &parms, MAP, 0, 0, 0, nullptr));
    }
    EXPECT_EQ(PARSE_OK, ParseKeyValueString("KEY=1", &parms, MAP, 0, 0, 0, nullptr));
    {
        // The working copy succeeds and the second allocation, the copy of the new value, fails.
        FailNthAllocation value_copy_fails(2);
        EXPECT_EQ(PARSE_NO_MEMORY, ParseKeyValueString("KEY=2", &parms, MAP, 0, 0, 0, nullptr));
    }
    EXPECT_STREQ("1", parms.values[KEY]) << "a value that could not be replaced stays";
    EXPECT_STREQ("", parms.values[ROWS]) << "no error text for out of memory";
    FreeStringParms(&parms);
}

TEST(StringParms, InitFailureLeavesNoArrayAndFreeIsIdempotent) {
    // Failing the first or the second allocation both make init return 0.
    for (unsigned failing_call = 1; failing_call <= 2; ++failing_call) {
        a_string_parms parms{};
        // A non-null pointer is planted so the test shows that a failed init sets values to
        // nullptr rather than leaving it as it was.
        parms.values = reinterpret_cast<char**>(&parms);
        FailNthAllocation allocation_fails(failing_call);
        EXPECT_EQ(0u, InitSizedStringParms(&parms, 3));
        EXPECT_EQ(nullptr, parms.values);
    }

    a_string_parms parms{};
    parms.flags = 0xFF;
    ASSERT_EQ(1u, InitSizedStringParms(&parms, 3));
    EXPECT_EQ(3, parms.count);
    // Init clears only the lowest flag bit: 0xFF becomes 0xFE.
    EXPECT_EQ(0xFE, parms.flags);
    EXPECT_EQ(nullptr, parms.values[0]);
    EXPECT_EQ(nullptr, parms.values[2]);
    // The slot at index count holds the empty error text, while the value slots start null.
    EXPECT_STREQ("", parms.values[3]);
    FreeStringParms(&parms);
    // Free nulls the array but keeps count, and calling it a second time is allowed.
    EXPECT_EQ(nullptr, parms.values);
    EXPECT_EQ(3, parms.count);
    FreeStringParms(&parms);
}

struct StepText {
    // A writable copy with its terminator, because the step functions cut keys and values in
    // place; cursor starts at the first byte.
    explicit StepText(const char* text) : bytes(text, text + std::strlen(text) + 1), cursor(bytes.data()) {}
    std::string rest() const { return cursor; }
    std::vector<char> bytes;
    char* cursor;
};

TEST(KeyValueSteps, NextKeySkipsSeparatorsAndStopsAtTheEnd) {
    StepText text(" ;; name \t= v");
    char* key = nullptr;
    // The key is cut out and trimmed, and the cursor moves past '=' to the blanks before the
    // value.
    EXPECT_EQ(PARSE_OK, ParseKeyValueNextKey(&text.cursor, &key));
    EXPECT_STREQ("name", key);
    EXPECT_EQ(" v", text.rest());

    StepText end("  ;\t;");
    key = end.cursor;
    // Only separators and blanks remain: the key becomes nullptr with PARSE_OK, which means the
    // end.
    EXPECT_EQ(PARSE_OK, ParseKeyValueNextKey(&end.cursor, &key));
    EXPECT_EQ(nullptr, key);

    StepText bare("  word");
    char* const before = bare.cursor;
    // A word with no '=' or '#' fails, leaving the cursor where it was and the key null.
    EXPECT_EQ(PARSE_NO_SEPARATOR, ParseKeyValueNextKey(&bare.cursor, &key));
    EXPECT_EQ(before, bare.cursor);
    EXPECT_EQ(nullptr, key);
}

TEST(KeyValueSteps, NextValueRulesAndCursor) {
    struct Case {
        const char* text;
        unsigned brackets;
        unsigned start_line;
        a_parse_ret ret;
        const char* value;
        const char* rest;
    };
    const Case cases[] = {
        {"  a b  ;next", 0, 0, PARSE_OK, "a b", "next"},
        {"a", 0, 0, PARSE_OK, "a", ""},
        {"(a;b);next", 1, 0, PARSE_OK, "(a;b)", "next"},
        {"(a;b);next", 1, 1, PARSE_OK, "(a", "b);next"},  // the switch-list rule takes precedence
        {" 'q' ; next", 0, 0, PARSE_OK, "q", " next"},
        {"'q'x", 0, 0, PARSE_BAD_VALUE, nullptr, nullptr},
        {"-x (a", 0, 1, PARSE_UNBALANCED, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StepText text(c.text);
        char* const before = text.cursor;
        char* value = text.cursor;
        // On success the cursor passes the ';' after the value; on failure value is nullptr and
        // the cursor stays put.
        EXPECT_EQ(c.ret, ParseKeyValueNextValue(&text.cursor, &value, c.brackets, c.start_line));
        if (c.value == nullptr) {
            EXPECT_EQ(nullptr, value);
            EXPECT_EQ(before, text.cursor);
        } else {
            EXPECT_STREQ(c.value, value);
            EXPECT_EQ(c.rest, text.rest());
        }
    }
}

TEST(KeyValueSteps, SwitchListScanReportsAStackThatCannotGrow) {
    for (unsigned failing_call = 1; failing_call <= 2; ++failing_call) {
        SCOPED_TRACE(failing_call);  // 1: the stack's first block, 2: its growth
        StepText text("-x ((((((a))))))");
        char* value = nullptr;
        FailNthAllocation allocation_fails(failing_call);
        EXPECT_EQ(PARSE_NO_MEMORY, ParseKeyValueNextValue(&text.cursor, &value, 0, 1));
    }
    StepText text("-x ((((((a))))));next");
    char* value = nullptr;
    // Without a failing allocation, the same nesting depth parses.
    EXPECT_EQ(PARSE_OK, ParseKeyValueNextValue(&text.cursor, &value, 0, 1));
    EXPECT_STREQ("-x ((((((a))))))", value);
}

TEST(KeyValueSteps, HeaderSplitsNameAndBracketedContent) {
    struct Case {
        const char* text;
        a_parse_ret ret;
        const char* name;     // nullptr: no name
        const char* content;  // what the cursor points at afterwards; nullptr: not checked
    };
    const Case cases[] = {
        {"Name ( a=1 ) ", PARSE_OK, "Name", " a=1 "},
        {"  Name{x=(1)}\t", PARSE_OK, "Name", "x=(1)"},
        {"(a=1)", PARSE_OK, "", "a=1"},
        {"Name = 1", PARSE_OK, nullptr, "Name = 1"},
        {" Name#1", PARSE_OK, nullptr, "Name#1"},
        {"  Name  ", PARSE_OK, "Name", ""},
        {"   ", PARSE_OK, nullptr, ""},
        {"Name x", PARSE_BAD_HEADER, nullptr, nullptr},
        {"Name(a", PARSE_UNBALANCED, nullptr, nullptr},
        {"Name(", PARSE_UNBALANCED, nullptr, nullptr},
        {"Name(a}", PARSE_UNBALANCED, nullptr, nullptr},
        {"Name(a)\n", PARSE_UNBALANCED, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StepText text(c.text);
        char* name = text.cursor;
        // A name followed by bracketed content gives the name and a cursor at the content; text
        // holding '=' or '#' is no header, giving a null name and a cursor at its first non-blank;
        // anything after the closing bracket other than spaces and tabs fails.
        EXPECT_EQ(c.ret, ParseKeyValueHeader(&text.cursor, &name));
        if (c.name == nullptr) {
            EXPECT_EQ(nullptr, name);
        } else {
            EXPECT_STREQ(c.name, name);
        }
        if (c.content != nullptr) {
            EXPECT_EQ(c.content, text.rest());
        }
    }
}

}  // namespace
