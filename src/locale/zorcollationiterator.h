// Ordering of collation rows for listing them.
#pragma once

struct ZORCollationIterator {
    // qsort comparator over two pointers to const CollationInfo: rows with the
    // lower listing flag first; then labels that begin with a digit, by their
    // leading number (saturating) and then stricmp; a label with a leading
    // digit before one without; otherwise stricmp of the labels. Returns -1, 0 or 1.
    static int compare_collations(const void* a, const void* b);
};
