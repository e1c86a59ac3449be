// The ICU binding: where it finds the build, what it binds, the fallbacks in
// every slot it cannot bind and the version-mismatch flag. The build is found
// only through KORVA17: the full build in the build's bin folder, a partial
// build (every entry point but ZOR_ucol_open) or an older build (every entry
// point but the optional ZOR_ucol_strcollUTF8) in a fixture folder, or nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/checkthread.h"
#include "runtime_locale/uticu.h"
#include "runtime_locale/uticu_fallbacks.h"
#include "support/build_bin.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// One slot of the binding: its symbol in the build, where it lives in the
// object and the fallback that must fill it when the symbol is missing.
struct a_slot {
    // The name asked of the build; it is compared by content with a case's missing name.
    const char* symbol;
    // Reads the slot's current function pointer from a binding as a void*, so slots of different
    // signatures fit one array.
    void* (*address)(UTICU& icu);
    void* fallback;
};

// SLOT uses the member name twice, once to read icu.entry and once to form fail_entry, so each
// slot's fallback is the function named after the member with a fail_ prefix; a member without
// such a function does not compile.
#define SLOT(entry, symbol)                                                                                           \
    a_slot {                                                                                                          \
        symbol, [](UTICU& icu) { return reinterpret_cast<void*>(icu.entry); }, reinterpret_cast<void*>(&fail_##entry) \
    }

// The 34 entries in the order the build is asked for them.
const a_slot SLOTS[] = {
    SLOT(ucnv_open, "ucnv_open_3_4"),
    SLOT(ucnv_resetToUnicode, "ucnv_resetToUnicode_3_4"),
    SLOT(ucnv_resetFromUnicode, "ucnv_resetFromUnicode_3_4"),
    SLOT(ucnv_close, "ucnv_close_3_4"),
    SLOT(ucnv_toUnicode, "ucnv_toUnicode_3_4"),
    SLOT(ucnv_fromUnicode, "ucnv_fromUnicode_3_4"),
    SLOT(ucnv_setFallback, "ucnv_setFallback_3_4"),
    SLOT(ucol_open, "ucol_open_3_4"),
    SLOT(ucol_close, "ucol_close_3_4"),
    SLOT(ucol_setAttribute, "ucol_setAttribute_3_4"),
    SLOT(ucol_setStrength, "ucol_setStrength_3_4"),
    SLOT(ucol_getSortKeyPrefix, "ucol_getSortKeyPrefix"),
    SLOT(ucol_getSortKeyPrefixSBCS, "ucol_getSortKeyPrefixSBCS"),
    SLOT(ucol_getSortKeyPrefixUTF8, "ucol_getSortKeyPrefixUTF8"),
    SLOT(u_isUAlphabetic, "u_isUAlphabetic_3_4"),
    SLOT(u_getIntPropertyValue, "u_getIntPropertyValue_3_4"),
    SLOT(u_isWhitespace, "u_isWhitespace_3_4"),
    SLOT(uiter_setUTF8, "uiter_setUTF8_3_4"),
    SLOT(ucol_strcoll, "ucol_strcoll_3_4"),
    SLOT(ucol_strcoll_sbcs, "ucol_strcoll_sbcs"),
    SLOT(ZOR_ucol_strcollUTF8, "ZOR_ucol_strcollUTF8"),
    SLOT(ucol_strcollIter, "ucol_strcollIter_3_4"),
    SLOT(ZOR_strToUpper, "ZOR_strToUpper"),
    SLOT(ZOR_strToLower, "ZOR_strToLower"),
    SLOT(u_strToLower, "u_strToLower_3_4"),
    SLOT(u_strToUpper, "u_strToUpper_3_4"),
    SLOT(uloc_canonicalize, "uloc_canonicalize_3_4"),
    SLOT(ZORGetICUDataset, "ZORGetICUDataset"),
    SLOT(ucnv_setFromUCallBack, "ucnv_setFromUCallBack_3_4"),
    SLOT(ucnv_setToUCallBack, "ucnv_setToUCallBack_3_4"),
    SLOT(u_isUWhiteSpace, "u_isUWhiteSpace_3_4"),
    SLOT(ZOR_ucol_open, "ZOR_ucol_open"),
    SLOT(uiter_setFragmentedSBCS, "uiter_setFragmentedSBCS"),
    SLOT(uiter_setFragmentedUTF8Simple, "uiter_setFragmentedUTF8Simple"),
};

#undef SLOT

// The real path of the shared object that holds `address`; "" when none does.
std::string object_holding(void* address) {
    // dladdr fills info from the loaded object that contains the address; a zero result or no file
    // name gives the empty string, which never equals a library path.
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    // weakly_canonical resolves symlinks and dot segments in the existing part of the path, so the
    // name dladdr reports and a path built from the bin folder compare equal when they name the
    // same file.
    return std::filesystem::weakly_canonical(info.dli_fname).string();
}

std::string canonical(const std::string& path) { return std::filesystem::weakly_canonical(path).string(); }

// Builds a binding with KORVA17 naming `root` and no other place to look.
class BindingTest : public ::testing::Test {
protected:
    // Clearing the other locale and location settings first leaves KORVA17 as the only place the
    // binding can find a build.
    void point_installation_at(const std::string& root) {
        env_.clear_locale_and_locations();
        env_.set("KORVA17", root);
    }

    EnvGuard env_;
};

// An empty folder as the installation gives no library, so every slot must hold its fallback and
// the dataset query answers 0 through fail_ZORGetICUDataset.
TEST_F(BindingTest, WithoutTheBuildEverySlotHoldsItsFallbackAndNoMismatchIsReported) {
    TempDir empty_installation;
    point_installation_at(empty_installation.path());
    UTICU icu;

    EXPECT_EQ(icu.library, nullptr);
    EXPECT_EQ(icu.version_mismatch, 0u);
    for (const a_slot& slot : SLOTS) {
        EXPECT_EQ(slot.address(icu), slot.fallback) << slot.symbol;
    }
    EXPECT_EQ(icu.ZORGetICUDataset(), 0);
    // Pins the table at 34 entries, so a slot added to or removed from the binding without the
    // table following fails here.
    EXPECT_EQ(sizeof SLOTS / sizeof SLOTS[0], 34u);
}

TEST_F(BindingTest, TheFullBuildBindsEveryEntryToTheLibraryItself) {
    point_installation_at(build_bin_folder());
    UTICU icu;

    ASSERT_NE(icu.library, nullptr);
    EXPECT_EQ(icu.version_mismatch, 0u);
    // Every slot must resolve inside this very file under the thread-safe name, not in a copy or
    // in another loaded object.
    const std::string library = canonical(build_bin_folder() + "/" + ICU_LIBRARY_THREADED);
    for (const a_slot& slot : SLOTS) {
        EXPECT_EQ(object_holding(slot.address(icu)), library) << slot.symbol;
    }
    // The real build's dataset answers at least 2, unlike the fallback's 0.
    EXPECT_GE(icu.ZORGetICUDataset(), 2);
}

TEST_F(BindingTest, ABuildWithoutAnEntryKeepsItsFallbackAndOnlyARequiredOneIsAMismatch) {
    struct Case {
        const char* folder;
        std::string missing;
        uint32_t mismatch;
    };
    // A missing ZOR_ucol_open sets version_mismatch to 1, while the optional ZOR_ucol_strcollUTF8
    // leaves it 0; in both cases only the missing slot keeps its fallback.
    const Case cases[] = {{KORVA_ICU_PARTIAL_DIR, "ZOR_ucol_open", 1},
                          {KORVA_ICU_OLDER_DIR, "ZOR_ucol_strcollUTF8", 0}};
    for (const Case& c : cases) {
        // Each case points KORVA17 at its own folder before building a fresh binding.
        point_installation_at(c.folder);
        UTICU icu;

        ASSERT_NE(icu.library, nullptr) << c.folder;
        EXPECT_EQ(icu.version_mismatch, c.mismatch) << c.missing;
        const std::string library = canonical(std::string(c.folder) + "/" + ICU_LIBRARY_THREADED);
        for (const a_slot& slot : SLOTS) {
            if (slot.symbol == c.missing) {
                EXPECT_EQ(slot.address(icu), slot.fallback) << slot.symbol;
            } else {
                EXPECT_EQ(object_holding(slot.address(icu)), library) << c.missing << ": " << slot.symbol;
            }
        }
        EXPECT_GE(icu.ZORGetICUDataset(), 2) << c.missing;
    }
}

TEST_F(BindingTest, AThreadedProcessLooksOnlyForTheThreadSafeName) {
    // The rest of the test holds only for a threaded process, so it stops here when IsThreaded
    // does not report 1.
    ASSERT_EQ(IsThreaded(), 1u) << "the test process is expected to be threaded";
    TempDir installation;
    // The threaded build is present only under the unthreaded file name, so the binding must find
    // no library and keep its fallbacks.
    std::filesystem::copy_file(build_bin_folder() + "/" + ICU_LIBRARY_THREADED,
                               installation.file(ICU_LIBRARY_UNTHREADED));
    point_installation_at(installation.path());
    UTICU icu;

    EXPECT_EQ(icu.library, nullptr);
    EXPECT_EQ(icu.ucnv_open, &fail_ucnv_open);
}

// Destroying a first binding before building the second checks that a later binding can still use
// the library: it opens a converter and decodes "ab" to U+0061, U+0062.
TEST_F(BindingTest, ABindingBuiltAfterAnotherWasDestroyedStillConverts) {
    point_installation_at(build_bin_folder());
    { UTICU first; }
    UTICU second;

    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = second.ucnv_open("ISO-8859-1", &status);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(status, U_ZERO_ERROR);
    const char text[] = "ab";
    const char* source = text;
    UChar units[4] = {};
    UChar* target = units;
    // The source covers two bytes (text + 2 leaves out the terminator) and flush is 1, so exactly
    // two units are written and target advances by 2.
    second.ucnv_toUnicode(converter, &target, units + 4, &source, text + 2, nullptr, 1, &status);
    EXPECT_EQ(status, U_ZERO_ERROR);
    EXPECT_EQ(target - units, 2);
    EXPECT_EQ(units[0], 0x61);
    EXPECT_EQ(units[1], 0x62);
    second.ucnv_close(converter);
}

// load_symbol returns the symbol's address when the library has it and otherwise the given
// fallback; a miss sets version_mismatch only when a library is loaded, so the plain name
// "ucnv_open", absent from the build, flips it to 1, while the same miss without a library leaves
// 0.
TEST_F(BindingTest, LoadSymbolGivesTheFallbackForAMissingNameAndFlagsOnlyWithALibrary) {
    int fallback = 0;
    TempDir empty_installation;
    point_installation_at(empty_installation.path());
    UTICU without_library;
    EXPECT_EQ(without_library.load_symbol("ucnv_open_3_4", &fallback), &fallback);
    EXPECT_EQ(without_library.version_mismatch, 0u);

    point_installation_at(build_bin_folder());
    UTICU with_library;
    ASSERT_EQ(with_library.version_mismatch, 0u);
    EXPECT_NE(with_library.load_symbol("ucnv_open_3_4", &fallback), &fallback);
    EXPECT_EQ(with_library.version_mismatch, 0u);
    EXPECT_EQ(with_library.load_symbol("ucnv_open", &fallback), &fallback);
    EXPECT_EQ(with_library.version_mismatch, 1u);
}

TEST(ICUFallbacks, EntriesWithAStatusReportTheMissingResourceAndProduceNothing) {
    const UChar text[] = {0x61, 0x62};
    // The output buffers start with sentinels (7s and "keep"), so the later checks can show that
    // no fallback wrote into them.
    uint8_t key[4] = {7, 7, 7, 7};
    char name[8] = "keep";
    UChar units[2] = {7, 7};
    UCharIterator a{};
    UCharIterator b{};
    // fresh resets status to U_ZERO_ERROR before each call, so each check sees only that
    // fallback's own write.
    auto fresh = [](UErrorCode& status) -> UErrorCode* {
        status = U_ZERO_ERROR;
        return &status;
    };
    UErrorCode status;

    EXPECT_EQ(fail_ucnv_open("UTF-8", fresh(status)), nullptr);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ucol_open("en", fresh(status)), nullptr);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    // status2 stays U_ZERO_ERROR: the fallback reports the failure only through its first status
    // argument.
    UErrorCode status2 = U_ZERO_ERROR;
    EXPECT_EQ(fail_ZOR_ucol_open("en", fresh(status), &status2), nullptr);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(status2, U_ZERO_ERROR);
    fail_ucol_setAttribute(nullptr, 0, 0, fresh(status));
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);

    EXPECT_EQ(fail_ucol_getSortKeyPrefix(nullptr, text, 2, key, 4, 1, fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ucol_getSortKeyPrefixSBCS(nullptr, nullptr, 0, key, 4, text, 1, fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ucol_getSortKeyPrefixUTF8(nullptr, nullptr, 0, key, 4, 1, fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(key[0], 7);

    // A failed comparison answers -1 (less than) and also sets the status.
    EXPECT_EQ(fail_ucol_strcollIter(nullptr, &a, &b, fresh(status)), -1);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ZOR_ucol_strcollUTF8(nullptr, "b", 1, "a", 1, fresh(status)), -1);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ZOR_strToUpper(nullptr, nullptr, nullptr, nullptr, "", fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_ZOR_strToLower(nullptr, nullptr, nullptr, nullptr, "", fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_u_strToLower(units, 2, text, 2, "", fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(fail_u_strToUpper(units, 2, text, 2, "", fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(units[0], 7);
    EXPECT_EQ(fail_uloc_canonicalize("de_DE", name, sizeof name, fresh(status)), 0);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_STREQ(name, "keep");
}

TEST(ICUFallbacks, ConversionsLeaveBothCursorsWhereTheyWere) {
    const char bytes[] = "ab";
    const char* source = bytes;
    UChar units[2] = {};
    UChar* target = units;
    UErrorCode status = U_ZERO_ERROR;
    // Both cursors are passed by address; the fallback leaves them at their starting values, so a
    // caller sees nothing consumed and nothing produced.
    fail_ucnv_toUnicode(nullptr, &target, units + 2, &source, bytes + 2, nullptr, 1, &status);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(source, bytes);
    EXPECT_EQ(target, units);

    const UChar* unit_source = units;
    char out[2] = {};
    char* out_cursor = out;
    status = U_ZERO_ERROR;
    fail_ucnv_fromUnicode(nullptr, &out_cursor, out + 2, &unit_source, units + 2, nullptr, 1, &status);
    EXPECT_EQ(status, U_MISSING_RESOURCE_ERROR);
    EXPECT_EQ(unit_source, units);
    EXPECT_EQ(out_cursor, out);
}

TEST(ICUFallbacks, CallbackSetUpsLeaveTheStatusAndTheOldCallbackUntouched) {
    // Starting from a warning rather than U_ZERO_ERROR shows that the set-up fallbacks neither
    // clear nor overwrite the status, and that the old-callback outputs keep their prior values.
    UErrorCode status = U_USING_FALLBACK_WARNING;
    UConverterToUCallback old_to = nullptr;
    UConverterFromUCallback old_from = nullptr;
    const void* old_context = &status;
    fail_ucnv_setToUCallBack(nullptr, nullptr, nullptr, &old_to, &old_context, &status);
    fail_ucnv_setFromUCallBack(nullptr, nullptr, nullptr, &old_from, &old_context, &status);
    EXPECT_EQ(status, U_USING_FALLBACK_WARNING);
    EXPECT_EQ(old_to, nullptr);
    EXPECT_EQ(old_from, nullptr);
    EXPECT_EQ(old_context, &status);
}

TEST(ICUFallbacks, ComparesAnswerLessAndPropertiesAnswerNothing) {
    const UChar a[] = {0x61};
    const unsigned char byte = 0x61;
    // The comparison fallbacks answer -1 even for equal inputs, and every property query answers
    // 0.
    EXPECT_EQ(fail_ucol_strcoll(nullptr, a, 1, a, 1), -1);
    EXPECT_EQ(fail_ucol_strcoll_sbcs(nullptr, nullptr, &byte, 1, &byte, 1), -1);
    EXPECT_EQ(fail_u_isUAlphabetic(0x61), 0);
    EXPECT_EQ(fail_u_isWhitespace(0x20), 0);
    EXPECT_EQ(fail_u_isUWhiteSpace(0x20), 0);
    EXPECT_EQ(fail_u_getIntPropertyValue(0x61, 0), 0);
    EXPECT_EQ(fail_ZORGetICUDataset(), 0);
}

TEST(ICUFallbacks, IteratorSetUpsLeaveTheIteratorAsItWas) {
    UCharIterator iterator{};
    // A non-default length and the zero-initialised pointers must survive all three set-ups
    // unchanged.
    iterator.length = 7;
    const unsigned char text[] = {0x61};
    fail_uiter_setUTF8(&iterator, "a", 1);
    fail_uiter_setFragmentedSBCS(&iterator, text, 1, 1, nullptr, nullptr, nullptr);
    fail_uiter_setFragmentedUTF8Simple(&iterator, text, 1, 1, nullptr, nullptr);
    EXPECT_EQ(iterator.length, 7);
    EXPECT_EQ(iterator.context, nullptr);
    EXPECT_EQ(iterator.next, nullptr);
}

TEST(ICUFallbacks, ANullStatusIsNotWrittenThrough) {
    // With a null status pointer the fallbacks still return their failure values (null, -1 and 0)
    // without writing through it.
    EXPECT_EQ(fail_ucnv_open("UTF-8", nullptr), nullptr);
    EXPECT_EQ(fail_ucol_strcollIter(nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(fail_uloc_canonicalize("en", nullptr, 0, nullptr), 0);
}

}  // namespace
