// The collation holder's ICU branch: builds an ICUCollation in the holder's
// storage, or refuses and leaves the holder as it was.
#include <new>
#include <utility>

#include "collate/utcollation.h"
#include "collate_icu/icu_collation.h"
#include "runtime_locale/utlocale.h"

unsigned UTCollation::build_icu_collation(unsigned close_first, UTLocaleBase* locale, const CollationInfo* collation,
                                          const CharsetInfo* charset, const UTCollationTailoring& tailoring) {
    static_assert(sizeof(ICUCollation) <= sizeof storage && alignof(ICUCollation) <= alignof(LegacyCollation),
                  "the holder's storage takes an ICU collation");
    if (charset == nullptr || charset->packed_order == nullptr) {
        return 0;
    }
    // Every locale object is a UTLocale; the base type only keeps the layers apart.
    UTLocale* runtime = static_cast<UTLocale*>(locale);
    if (runtime->icu == nullptr) {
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
    if (close_first) {
        close_held();
    }
    held = new (storage) ICUCollation(std::move(built));
    held_icu = 1;
    return exact;
}
