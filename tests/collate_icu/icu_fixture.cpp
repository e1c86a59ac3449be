/*
 * Builds the ICU collations the tests use and lets a test send their ICU calls elsewhere.
 * icu_collation switches a fresh holder to the "UCA" row with a parsed tailoring and checks that
 * the holder took ICU. icu_of downcasts that holder's implementation, and StandInCollation uses it
 * to close the real collator and aim the collation at a caller's binding. CountedCollatorCloses
 * swaps the close slot of the locale's binding for a recorder while it lives, reaching it through
 * one file-level pointer, so only one may live at a time.
 */
#include "icu_fixture.h"

#include <gtest/gtest.h>

#include "runtime_locale/utlocale.h"
#include "support/builtin_locale.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

std::unique_ptr<UTCollation> icu_collation(const char* charset_label, const char* tailoring_text) {
    auto holder = std::make_unique<UTCollation>(nullptr);
    const UTCollationTailoring tailoring(tailoring_text);
    // A tailoring that fails to parse is reported, but the holder is still built with it so the
    // next check can report too.
    EXPECT_TRUE(tailoring.is_valid()) << tailoring_text;
    holder->do_set_collation(1, &locale_with_icu(), UTLocale::GetCollationInfoFromLabel("UCA"), row(charset_label),
                             nullptr, tailoring, 0);
    EXPECT_EQ(holder->holds_icu_collation(), 1u) << charset_label << " " << tailoring_text;
    return holder;
}

const ICUCollation& icu_of(const UTCollation& holder) {
    return static_cast<const ICUCollation&>(holder.implementation());
}

std::unique_ptr<UTICU> unbound_icu() {
    // The binding is built while the environment points at an empty folder, so it finds no
    // library; the guard and folder are undone only after construction.
    TempDir empty_installation;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("KORVA17", empty_installation.path());
    return std::make_unique<UTICU>();
}

UCollator* stand_in_collator() {
    // What the pointer points at; never read.
    static int stand_in;
    return reinterpret_cast<UCollator*>(&stand_in);
}

StandInCollation::StandInCollation(const char* charset_label, UTICU& binding)
    : holder(icu_collation(charset_label)), collation(const_cast<ICUCollation*>(&icu_of(*holder))) {
    // The real collator is closed through its own binding before the fields are replaced, so it is
    // neither leaked nor closed through the caller's binding.
    collation->close();
    collation->icu = &binding;
    collation->collator = stand_in_collator();
}

namespace {

// The recorder the stand-in feeds; one at a time.
CountedCollatorCloses* active_recorder = nullptr;

}  // namespace

CountedCollatorCloses::CountedCollatorCloses()
    : binding(*locale_with_icu().icu), real_close(locale_with_icu().icu->ucol_close) {
    active_recorder = this;
    // The real close is saved before the slot is replaced, so each recorded close still frees its
    // collator.
    binding.ucol_close = record_and_close;
}

CountedCollatorCloses::~CountedCollatorCloses() {
    // The slot is restored before the pointer is cleared, so a close during teardown never reaches
    // a null recorder.
    binding.ucol_close = real_close;
    active_recorder = nullptr;
}

void CountedCollatorCloses::record_and_close(UCollator* collator) {
    active_recorder->closed.push_back(collator);
    active_recorder->real_close(collator);
}

std::vector<unsigned char> key_of(const UTCollation& collation, const std::string& text) {
    // Four bytes per text byte plus 4096 spare: a 10-byte text gets a 4136-byte buffer, and it is
    // then cut to the length written.
    std::vector<unsigned char> key(4 * text.size() + 4096);
    key.resize(collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), bytes_of(text), size_of(text)));
    return key;
}
