// The collation holder's ICU branch: the builder that install_icu_collations()
// hands the holder. It builds an ICUCollation in the holder's storage, or
// refuses and leaves the holder as it was.
#include "collate_icu/utcollation_icu.h"

#include "collate/utcollation.h"
#include "collate_icu/icu_collation.h"
#include "runtime_locale/utlocale.h"

namespace {

// UTCollation::ICUCollationBuilder for the ICU collation.
unsigned build_icu_collation(UTCollation::ICUPlacement& placement, UTLocaleBase* locale, const CollationInfo* collation,
                             const CharsetInfo* charset, const UTCollationTailoring& tailoring) {
    if (charset == nullptr || charset->packed_order == nullptr) {
        return 0;
    }
    // The ICU binding and the byte maps belong to the locale object; a locale
    // of any other kind has neither.
    UTLocale* runtime = dynamic_cast<UTLocale*>(locale);
    if (runtime == nullptr || runtime->icu == nullptr) {
        return 0;
    }
    // The collation reads text through a single-byte set's byte map or as
    // UTF-8; any other set (Shift_JIS, CESU-8, ...) it would misread.
    if (charset->id != CHARSET_ID_UTF8 && runtime->FindOrLoadSBCSToUTF16(charset) == nullptr) {
        return 0;
    }
    unsigned exact = 0;
    ICUCollation built(runtime, collation, charset, tailoring, &exact);
    if (built.collator == nullptr) {
        return 0;
    }
    placement.emplace<ICUCollation>(std::move(built));
    return exact;
}

}  // namespace

void install_icu_collations() { UTCollation::install_icu_collation_builder(build_icu_collation); }
