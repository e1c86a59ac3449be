// UTCollationTailoring: the options that adjust a collation (case, accent and
// punctuation weighting, an alternative sort order, a locale for ICU
// collations), read from option text such as
// "CaseSensitivity=Respect;SortType=phonebook" and written back as text.
#pragma once

#include <cstdint>

#include "core/utstring.h"

enum a_case_sensitivity : uint32_t {
    CASE_IGNORE = 'n',
    CASE_UPPER_FIRST = 'A',
    CASE_LOWER_FIRST = 'a',
};

enum an_accent_sensitivity : uint32_t {
    ACCENT_IGNORE = 'n',
    ACCENT_RESPECT = 'y',
    ACCENT_FRENCH = 'f',
};

enum a_punctuation_sensitivity : uint32_t {
    PUNCTUATION_PRIMARY = 'p',
    PUNCTUATION_IGNORE = 'i',
    PUNCTUATION_QUATERNARY = 'q',
};

enum a_sort_type : uint32_t {
    SORT_TYPE_NONE = 0,
    SORT_TYPE_PHONEBOOK = 1,
    SORT_TYPE_TRADITIONAL = 2,
    SORT_TYPE_STANDARD = 3,
    SORT_TYPE_PINYIN = 4,
    SORT_TYPE_STROKE = 5,
    SORT_TYPE_DIRECT = 6,
    SORT_TYPE_POSIX = 7,
    SORT_TYPE_BIG5HAN = 8,
    SORT_TYPE_GB2312HAN = 9,
};

// Bits of UTCollationTailoring's flags.
inline constexpr uint32_t TAILORING_VALID = 0x1;           // set by a successful Set
inline constexpr uint32_t TAILORING_RESPECT_ONLY = 0x2;    // case is named "Respect", not Upper/LowerFirst
inline constexpr uint32_t TAILORING_STRINGS_CACHED = 0x4;  // the three cached texts are current

class UTCollationTailoring {
public:
    // Defaults: case 'n', accent 'n', punctuation 'p', no sort type, no
    // locale, flags 0 (not valid).
    UTCollationTailoring();

    // The three values as passed (unchecked), the other defaults; not valid.
    UTCollationTailoring(a_case_sensitivity case_sensitivity, an_accent_sensitivity accent_sensitivity,
                         a_punctuation_sensitivity punctuation_sensitivity);

    // Case as passed; accent 'n' when case is 'n', else 'y'; not valid.
    explicit UTCollationTailoring(a_case_sensitivity case_sensitivity);

    // The defaults, then Set(text, 0); is_valid() tells whether the text was accepted.
    explicit UTCollationTailoring(const char* text);

    // Back to the defaults: strings emptied, valid, respect-only and cached bits cleared.
    void initialize();

    // Each stores its value unchecked; a value that differs from the stored one
    // first clears the cached texts.
    void SetCaseSensitivity(a_case_sensitivity value);
    void SetAccentSensitivity(an_accent_sensitivity value);
    void SetPunctuationSensitivity(a_punctuation_sensitivity value);
    void SetSortType(a_sort_type value);

    // Merges option text (keys "Locale", "CaseSensitivity", "AccentSensitivity",
    // "PunctuationSensitivity", "SortType" and their alternate names) into the
    // tailoring; options the text does not name keep their values. With
    // respect_only 1 only a Respect/Ignore case value is accepted and the
    // respect-only bit is set. Returns 1 and sets the valid bit, or 0 with it
    // clear: a parse error, a rejected word, no memory, or quaternary
    // punctuation with case or accent ignored (fields assigned before that
    // check keep their new values). NULL or "" gives 1 and changes nothing.
    unsigned Set(const char* text, unsigned respect_only);

    // The ICU locale name: the locale, then "@collation=<name>" when the sort
    // type has a name. Points into a cache valid until the tailoring changes;
    // "" when empty or when the text could not be allocated, never NULL.
    const char* GetICULocale() const;

    // "Locale=<locale>" when a locale is set, else "". Pointer as GetICULocale.
    const char* GetTailoringOptions() const;

    // Every option as text joined by ';': "Locale=..." (when set),
    // "CaseSensitivity=...", "AccentSensitivity=...", "PunctuationSensitivity=...",
    // "SortType=..." (when named). Pointer as GetICULocale.
    const char* GetCompleteTailoringOptions() const;

    // Clears the cached-texts bit and empties the three cached texts.
    void invalidate_tailoring_strings() const;

    a_case_sensitivity GetCaseSensitivity() const { return case_sensitivity; }
    an_accent_sensitivity GetAccentSensitivity() const { return accent_sensitivity; }
    a_punctuation_sensitivity GetPunctuationSensitivity() const { return punctuation_sensitivity; }
    a_sort_type GetSortType() const { return sort_type; }
    // The locale given with the key "Locale"; "" when none.
    const char* GetLocale() const { return locale.c_str(); }
    uint32_t GetFlags() const { return flags; }
    bool is_valid() const { return (flags & TAILORING_VALID) != 0; }
    bool is_respect_only() const { return (flags & TAILORING_RESPECT_ONLY) != 0; }
    // Clears the valid bit alone, so that a later failure cannot pass for success.
    void clear_valid() { flags &= ~TAILORING_VALID; }

private:
    unsigned apply_parsed_options(char* const* values);
    bool rebuild_tailoring_strings() const;
    const char* cached_text(const UTString& text) const;

    a_case_sensitivity case_sensitivity;
    an_accent_sensitivity accent_sensitivity;
    a_punctuation_sensitivity punctuation_sensitivity;
    a_sort_type sort_type;
    mutable uint32_t flags;
    UTString locale;
    mutable UTString icu_locale;
    mutable UTString tailoring_options;
    mutable UTString complete_options;
};

// "UpperFirst" for 'A', "LowerFirst" for 'a' (both "Respect" when
// respect_only is nonzero), "Ignore" for any other value.
const char* GetCaseTypeName(a_case_sensitivity value, unsigned respect_only);

// "French" for 'f', "Respect" for 'y', "Ignore" for any other value.
const char* GetAccentTypeName(an_accent_sensitivity value);

// "Primary" for 'p', "Quaternary" for 'q', "Ignore" for any other value.
const char* GetPunctuationTypeName(a_punctuation_sensitivity value);

// The sort type named by text (ASCII case ignored), and its canonical name in
// *name when name is not NULL; SORT_TYPE_NONE and NULL for a NULL text or an
// unknown name.
a_sort_type GetSortType(const char* text, const char** name);

// The canonical name of a sort type ("phonebook", ...); NULL for
// SORT_TYPE_NONE or a value not in the table.
const char* GetSortTypeName(a_sort_type value);
