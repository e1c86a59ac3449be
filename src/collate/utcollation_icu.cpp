// The holder's ICU branch. This library does not yet carry the ICU collation,
// so every row that would need one is refused and the holder keeps what it
// holds.
#include "collate/utcollation.h"

unsigned UTCollation::build_icu_collation(unsigned, UTLocaleBase*, const CollationInfo*, const CharsetInfo*,
                                          const UTCollationTailoring&) {
    return 0;
}
