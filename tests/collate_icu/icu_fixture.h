// ICU collations for the tests: a holder switched to the ICU row "UCA" on a
// charset of the built-in tables, through the locale bound to this build
// tree's ICU build; and a binding whose slots a test fills with recording
// stand-ins, to pin what the collation asks of ICU.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "collate_icu/icu_collation.h"
#include "runtime_locale/uticu.h"

// The tailoring that ignores case and respects accents.
inline constexpr const char* CASE_IGNORED = "CaseSensitivity=Ignore;AccentSensitivity=Respect";

// A holder holding the ICU collation of "UCA" on the charset (by label) with
// the tailoring (option text such as "CaseSensitivity=Respect"); fails the
// test when the holder does not build it.
std::unique_ptr<UTCollation> icu_collation(const char* charset_label, const char* tailoring_text = "");

// The ICU collation a holder holds.
const ICUCollation& icu_of(const UTCollation& holder);

// A fresh binding with no library behind it: every slot holds its fallback
// until a test replaces it.
std::unique_ptr<UTICU> unbound_icu();

// A collator pointer that stand-ins hand out and take back; it points at no
// collator and is never read through.
UCollator* stand_in_collator();

// A collation on the charset that calls ICU only through `binding` (its real
// collator closed, a stand-in collator pointer in its place).
struct StandInCollation {
    std::unique_ptr<UTCollation> holder;
    ICUCollation* collation;
    StandInCollation(const char* charset_label, UTICU& binding);
};

// While it lives, the binding of the tests' locale closes collators through a
// stand-in that records each one before closing it (the collations built on
// that locale call it).
class CountedCollatorCloses {
public:
    CountedCollatorCloses();
    ~CountedCollatorCloses();
    CountedCollatorCloses(const CountedCollatorCloses&) = delete;
    CountedCollatorCloses& operator=(const CountedCollatorCloses&) = delete;

    std::vector<UCollator*> closed;  // in the order they were closed

private:
    static void record_and_close(UCollator* collator);

    UTICU& binding;
    UTICU::ucol_close_fn real_close;
};

// The bytes of a text, as the collation takes them.
inline const unsigned char* bytes_of(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
inline unsigned size_of(const std::string& text) { return static_cast<unsigned>(text.size()); }
inline const unsigned char* u8(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Sign of a comparison result or of memcmp: -1, 0 or 1.
inline int sign_of(int value) { return (value > 0) - (value < 0); }

// The sort key of a text in memory, in a buffer of ample size.
std::vector<unsigned char> key_of(const UTCollation& collation, const std::string& text);
