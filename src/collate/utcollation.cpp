// UTCollation: choosing the collation row, charset and tailoring, and building
// the implementation in the holder's storage.
#include "collate/utcollation.h"

#include <new>

#include "locale/utlocale_base.h"

namespace {

constexpr const char C_COLLATION_LABEL[] = "C";
constexpr const char C_CHARSET_LABEL[] = "US-ASCII";
constexpr uint32_t ANY_LABEL_KIND = 0xFFFFFFFFu;

// The charset is looked up by label on each call.
const CharsetInfo* us_ascii_charset() { return UTLocaleBase::GetCharsetInfoFromLabel(C_CHARSET_LABEL, ANY_LABEL_KIND); }

// The charset a row is built on: its own, else the one the caller falls back to.
const CharsetInfo* charset_for(const CollationInfo* row, const CharsetInfo* fallback) {
    // row must not be null.
    return row->charset != nullptr ? row->charset : fallback;
}

// The builder of ICU collations; none until the program installs one.
constinit UTCollation::ICUCollationBuilder icu_collation_builder = nullptr;

}  // namespace

// A later call replaces the builder, and a null builder makes every non-legacy row fail.
void UTCollation::install_icu_collation_builder(ICUCollationBuilder builder) { icu_collation_builder = builder; }

// With a locale, the OS collation row is built, on the locale's os_charset_no_env when the row has
// no charset. Without a locale, the "C" row is built on US-ASCII. Nothing is held yet, so
// build_for_row is told not to close first.
UTCollation::UTCollation(UTLocaleBase* locale) : storage{}, held(nullptr), held_icu(0) {
    const UTCollationTailoring tailoring;
    const CollationInfo* row = nullptr;
    if (locale != nullptr) {
        row = UTLocaleBase::FindOSCollation();
        if (row != nullptr) {
            build_for_row(0, locale, row, charset_for(row, locale->os_charset_no_env), tailoring);
        }
    } else {
        row = UTLocaleBase::GetCollationInfoFromLabel(C_COLLATION_LABEL);
        if (row != nullptr) {
            build_for_row(0, locale, row, charset_for(row, us_ascii_charset()), tailoring);
        }
    }
    // A missing row or any failure above leaves a byte-order LegacyCollation, so held is never
    // null after construction. row may be null here; then no charset reaches the collation and it
    // works in single-byte mode.
    if (held == nullptr) {
        held = new (storage) LegacyCollation(locale, row, &byte_order_collation_order(), tailoring, 0);
        held_icu = 0;
    }
}

// The held object lives in storage and is only closed here, not deleted.
UTCollation::~UTCollation() { close_held(); }

void UTCollation::close_held() {
    if (held != nullptr) {
        held->close();
    }
}

unsigned UTCollation::copy_from(const UTCollation& other) {
    // A held ICU collation is not copied: 0 is returned and this object is left unchanged.
    if (other.held_icu) {
        return 0;
    }
    // Copying from itself succeeds without touching storage, which would otherwise be closed
    // before being read.
    if (&other == this) {
        return 1;
    }
    close_held();
    // Whenever held_icu is 0 the held object is taken to be a LegacyCollation. It is
    // copy-constructed into this storage over the old one.
    held = new (storage) LegacyCollation(static_cast<const LegacyCollation&>(*other.held));
    held_icu = 0;
    return 1;
}

unsigned UTCollation::build_for_row(unsigned close_first, UTLocaleBase* locale, const CollationInfo* row,
                                    const CharsetInfo* charset, const UTCollationTailoring& tailoring) {
    // A null row fails with 0. Otherwise order is passed as null, so the row's own tables are
    // used.
    if (row == nullptr) {
        return 0;
    }
    return do_set_collation(close_first, locale, row, charset, nullptr, tailoring, 0);
}

unsigned UTCollation::do_set_collation(unsigned close_first, UTLocaleBase* locale, const CollationInfo* collation,
                                       const CharsetInfo* charset, const a_packed_collation_order* order,
                                       const UTCollationTailoring& tailoring, unsigned legacy_arg) {
    if (collation == nullptr) {
        return 0;
    }
    // A non-legacy row needs both a locale and an installed builder, and the builder's result is
    // returned as is.
    if (collation->type != COLLATION_TYPE_LEGACY) {
        // The ICU collation reaches its binding through the locale.
        if (locale == nullptr || icu_collation_builder == nullptr) {
            return 0;
        }
        ICUPlacement placement(*this, close_first);
        return icu_collation_builder(placement, locale, collation, charset, tailoring);
    }
    // A legacy row must be built on its own charset, so a fallback from charset_for only reaches
    // rows of other types. A legacy row with no charset always fails here.
    if (charset == nullptr || charset != collation->charset) {
        return 0;
    }
    // Custom rows supply their own order; others take the charset's packed order.
    if (order == nullptr) {
        order = collation->custom ? collation->get_packed_collation_for_custom_collation() : charset->packed_order;
    }
    if (order == nullptr) {
        return 0;
    }
    // The old implementation is closed only after every check has passed, so a failed call leaves
    // it in place.
    if (close_first) {
        close_held();
    }
    held = new (storage) LegacyCollation(locale, collation, order, tailoring, legacy_arg);
    held_icu = 0;
    return 1;
}

// The C row is built with no locale, so it succeeds only if it is a legacy row.
unsigned UTCollation::set_c_collation(const UTCollationTailoring& tailoring) {
    const CollationInfo* row = UTLocaleBase::GetCollationInfoFromLabel(C_COLLATION_LABEL);
    if (row == nullptr) {
        return 0;
    }
    return build_for_row(1, nullptr, row, charset_for(row, us_ascii_charset()), tailoring);
}

// Punctuation is always PUNCTUATION_PRIMARY in this form.
unsigned UTCollation::set_c_collation(a_case_sensitivity case_sensitivity, an_accent_sensitivity accent_sensitivity) {
    return set_c_collation(UTCollationTailoring(case_sensitivity, accent_sensitivity, PUNCTUATION_PRIMARY));
}

unsigned UTCollation::set_c_collation(a_case_sensitivity case_sensitivity) {
    return set_c_collation(UTCollationTailoring(case_sensitivity));
}

// As with the C collation, no locale is passed, so only a legacy OS row can be built.
unsigned UTCollation::set_os_collation(const UTCollationTailoring& tailoring) {
    const CollationInfo* row = UTLocaleBase::FindOSCollation();
    if (row == nullptr) {
        return 0;
    }
    return build_for_row(1, nullptr, row, charset_for(row, UTLocaleBase::FindOSCharset(1)), tailoring);
}

unsigned UTCollation::set_os_collation(a_case_sensitivity case_sensitivity, an_accent_sensitivity accent_sensitivity) {
    return set_os_collation(UTCollationTailoring(case_sensitivity, accent_sensitivity, PUNCTUATION_PRIMARY));
}

unsigned UTCollation::set_os_collation(a_case_sensitivity case_sensitivity) {
    return set_os_collation(UTCollationTailoring(case_sensitivity));
}
