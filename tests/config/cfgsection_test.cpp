/*
 * Tests the config section model. Entries are matched by key ignoring ASCII case, and lookups,
 * updates and deletions act on the first matching entry. The tests also cover the key list and
 * on-file size a section reports, the section's own copies of names, keys and values, and what
 * happens when allocations are refused. Sections are built with section_with and read back through
 * render_section, which writes "[name]<key=value>" with "(null)" for a NULL string.
 */
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/text/cfgname.h"
#include "config/text/cfgsection.h"
#include "core/utmem.h"
#include "allocation_failure.h"
#include "section_collector.h"

namespace {

struct EqualCase {
    const char* entry_key;
    const char* argument;
    unsigned char equal;
};

// Case folding covers ASCII only: the two high bytes in the eighth case differ only by 0x20 yet
// are not equal. A NULL on either side never matches, even NULL against NULL, while two empty keys
// do.
TEST(CfgEntry, EqualIgnoresAsciiCaseOnlyAndNeverMatchesNull) {
    const EqualCase cases[] = {
        {"Key", "kEY", 1}, {"key", "key", 1},     {"k", "k2", 0},      {"k2", "k", 0}, {"k", nullptr, 0},
        {nullptr, "k", 0}, {nullptr, nullptr, 0}, {"\xc4", "\xe4", 0}, {"", "", 1},
    };
    for (const EqualCase& c : cases) {
        c_cfg_entry entry(c.entry_key, "v");
        EXPECT_EQ(entry.equal(c.argument), c.equal)
            << (c.entry_key ? c.entry_key : "NULL") << " / " << (c.argument ? c.argument : "NULL");
    }
}

TEST(CfgEntry, HoldsItsOwnCopiesAndLeavesItsSectionWhenDeleted) {
    char key[] = "k";
    auto section = section_with("s", {{"a", "1"}});
    c_cfg_entry* entry = make_entry(key, nullptr);
    ASSERT_NE(entry, nullptr);
    // Changing the caller's buffer after make_entry must not show in the entry, so the key is held
    // as a copy.
    key[0] = 'x';
    EXPECT_STREQ(entry->key, "k");
    EXPECT_EQ(entry->value, nullptr);
    section->append_entry(entry);
    EXPECT_EQ(render_section(*section), "[s]<a=1><k=(null)>");
    // Deleting an entry unlinks it from the section it was appended to, and the section keeps its
    // other entries.
    delete entry;
    EXPECT_EQ(render_section(*section), "[s]<a=1>");
}

TEST(CfgSection, LookupsAnswerTheFirstEntryWhoseKeyMatchesIgnoringCase) {
    // The entry with a NULL key is never matched, and the later "K" is hidden by the earlier "k",
    // so both spellings answer "1".
    auto section = section_with("s", {{nullptr, "n"}, {"k", "1"}, {"K", "2"}, {"other", "3"}});
    EXPECT_STREQ(section->get_value("k"), "1");
    EXPECT_STREQ(section->get_value("K"), "1");
    EXPECT_STREQ(section->find("OTHER")->value, "3");
    EXPECT_EQ(section->get_value("missing"), nullptr);
    EXPECT_EQ(section->get_value(nullptr), nullptr);
    EXPECT_EQ(section->find(nullptr), nullptr);
}

TEST(CfgSection, SetValueReplacesTheFirstMatchOrAppends) {
    auto section = section_with("s", {{"k", "1"}, {"K", "9"}});
    // The first match "k" takes the new value, and the later "K" keeps 9.
    EXPECT_EQ(section->set_value("K", "2"), 1u);
    EXPECT_EQ(section->set_value("new", "3"), 1u);
    // A NULL key never matches, so each set_value with a NULL key appends a new entry: these two
    // calls give two entries, with values 4 and 5.
    EXPECT_EQ(section->set_value(nullptr, "4"), 1u);
    EXPECT_EQ(section->set_value(nullptr, "5"), 1u);
    EXPECT_EQ(section->set_value("new", nullptr), 1u);
    EXPECT_EQ(render_section(*section), "[s]<k=2><K=9><new=(null)><(null)=4><(null)=5>");
}

TEST(CfgSection, SetValueOfANumberWritesUnsignedDecimal) {
    auto section = section_with("s", {});
    const std::pair<uint32_t, const char*> cases[] = {{0u, "0"}, {42u, "42"}, {4294967295u, "4294967295"}};
    for (const auto& [number, text] : cases) {
        // Every pass uses key "n", so each number replaces the previous value; UINT32_MAX comes
        // out as all ten digits, with no sign.
        EXPECT_EQ(section->set_value("n", number), 1u);
        EXPECT_STREQ(section->get_value("n"), text);
    }
}

TEST(CfgSection, DeleteEntryRemovesTheFirstMatchOnly) {
    auto section = section_with("s", {{"a", "1"}, {"k", "1"}, {"K", "2"}});
    section->delete_entry("k");
    section->delete_entry("missing");
    section->delete_entry(nullptr);
    EXPECT_EQ(render_section(*section), "[s]<a=1><K=2>");
}

TEST(CfgSection, GetOptionsListsTheKeysInOrderEachEndedByNul) {
    auto section = section_with("s", {{"a", "1"}, {nullptr, "x"}, {"bb", "2"}, {"a", "3"}});
    const char* options = section->get_options();
    ASSERT_NE(options, nullptr);
    // Entries with NULL keys are left out. Each key is followed by its NUL, and one more NUL ends
    // the list, so "a", "bb" and "a" take 8 bytes.
    EXPECT_EQ(std::memcmp(options, "a\0bb\0a\0\0", 8), 0);
    ut_free(const_cast<char*>(options));
    // A section with no listable keys still gets a buffer, holding only the closing NUL, and the
    // caller frees it with ut_free as before.
    auto empty = section_with("e", {{nullptr, "x"}});
    options = empty->get_options();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options[0], '\0');
    ut_free(const_cast<char*>(options));
}

TEST(CfgSection, SizeInFileCountsTheBytesTheWriterEmits) {
    // The cases fit name length plus 4 for the header and key plus value plus 2 for each entry: 5
    // + 4 + 6 = 15. With a NULL name and an entry whose key and value are NULL, both count as
    // empty: 4 + 2 = 6.
    EXPECT_EQ(section_with("s", {{"a", "1"}, {"bb", "22"}})->get_size_in_file(), 15);
    EXPECT_EQ(section_with("s", {})->get_size_in_file(), 5);
    EXPECT_EQ(section_with(nullptr, {{nullptr, nullptr}})->get_size_in_file(), 6);
}

TEST(CfgSection, NameIsAnOwnCopyAndMayBeNull) {
    char name[] = "s";
    auto section = section_with(name, {});
    name[0] = 'x';
    EXPECT_STREQ(section->get_name(), "s");
    EXPECT_EQ(section->set_name("t"), 1u);
    EXPECT_STREQ(section->get_name(), "t");
    EXPECT_EQ(section->set_name(nullptr), 1u);
    EXPECT_EQ(section->get_name(), nullptr);
    EXPECT_EQ(section_with(nullptr, {})->get_name(), nullptr);
}

TEST(CfgSection, CloneCopiesNameAndEntriesInOrderIndependently) {
    auto section = section_with("s", {{"a", "1"}, {nullptr, "n"}, {"a", nullptr}});
    std::unique_ptr<c_cfg_section> copy(section->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(render_section(*copy), "[s]<a=1><(null)=n><a=(null)>");
    copy->set_value("a", "changed");
    copy->set_name("t");
    EXPECT_EQ(render_section(*section), "[s]<a=1><(null)=n><a=(null)>");
}

TEST(CfgSection, FailedAllocationReportsAndLeavesTheSectionUnchanged) {
    auto section = section_with("s", {{"k", "1"}, {"j", "2"}});
    // With every allocation refused, each call that must copy a string reports 0 or NULL. The
    // replacing set_value keeps the old value 1, and nothing is appended.
    FailAfterAllocations no_memory(0);
    EXPECT_EQ(section->set_value("k", "new"), 0u);
    EXPECT_EQ(section->set_value("added", "v"), 0u);
    EXPECT_EQ(section->set_value("added", 7u), 0u);
    EXPECT_EQ(section->set_name("t"), 0u);
    EXPECT_EQ(section->get_options(), nullptr);
    EXPECT_EQ(section->clone(), nullptr);
    EXPECT_EQ(render_section(*section), "[s]<k=1><j=2>");
}

// Runs make with each of its allocations failing in turn, then with none
// failing: every result is NULL or whole, never a part.
template <typename Make, typename Whole>
void each_allocation_failing(Make make, Whole is_whole) {
    // successes is the number of allocations allowed to succeed. It grows by one each pass until a
    // run needs no refusal, which ends the loop.
    for (unsigned successes = 0;; ++successes) {
        FailAfterAllocations limit(successes);
        auto* made = make();
        const bool refused = limit.refused();
        const bool made_one = made != nullptr;
        if (made_one) {
            EXPECT_TRUE(is_whole(*made)) << "after " << successes << " allocations";
        }
        delete made;
        // When no allocation was refused, make ran to its end and must have produced an object.
        if (!refused) {
            EXPECT_TRUE(made_one) << "nothing was refused, yet nothing was made";
            return;
        }
        EXPECT_FALSE(made_one) << "an allocation failed, yet an object came back";
    }
}

TEST(CfgSection, CopiesThatCannotBeAllocatedGiveNoObjectRatherThanAPartOne) {
    // The NULL value and NULL key make clone copy entries with a missing string as well as whole
    // ones.
    auto section = section_with("s", {{"k", "1"}, {"j", nullptr}, {nullptr, "2"}});
    each_allocation_failing(
        [&] { return section->clone(); },
        [](const c_cfg_section& copy) { return render_section(copy) == "[s]<k=1><j=(null)><(null)=2>"; });
    each_allocation_failing([] { return make_section("s"); },
                            [](const c_cfg_section& made) { return render_section(made) == "[s]"; });
    each_allocation_failing(
        [] { return make_entry("k", "v"); },
        [](const c_cfg_entry& made) { return std::strcmp(made.key, "k") == 0 && std::strcmp(made.value, "v") == 0; });
    each_allocation_failing([] { return make_name("n"); },
                            [](const c_cfg_name& made) { return std::strcmp(made.name, "n") == 0; });
}

}  // namespace
