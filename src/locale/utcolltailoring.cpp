// Collation tailoring: the option words, the option table the key=value
// parser reads option text with, and the texts written back.
#include "locale/utcolltailoring.h"

#include <cstring>

#include "core/keyvalue.h"
#include "core/stricmp.h"
#include "core/stringparms.h"

namespace {

// Row indexes of MapCollationOptionTable, and so of the parsed values.
enum a_tailoring_row : unsigned short {
    ROW_LOCALE = 0,
    ROW_CASE = 1,
    ROW_ACCENT = 2,
    ROW_PUNCTUATION = 3,
    ROW_SORT_TYPE = 4,
    ROW_COUNT = 5,
};

const char* const YesStrings[] = {"respect", "yes", "on", "1", "true", nullptr};
const char* const NoStrings[] = {"ignore", "no", "off", "0", "false", nullptr};
const char* const FrenchStrings[] = {"French", "f", nullptr};

struct a_sort_type_name {
    const char* name;
    a_sort_type value;
};

const a_sort_type_name SortTypes[] = {
    {"phonebook", SORT_TYPE_PHONEBOOK}, {"traditional", SORT_TYPE_TRADITIONAL}, {"standard", SORT_TYPE_STANDARD},
    {"pinyin", SORT_TYPE_PINYIN},       {"stroke", SORT_TYPE_STROKE},           {"direct", SORT_TYPE_DIRECT},
    {"posix", SORT_TYPE_POSIX},         {"big5han", SORT_TYPE_BIG5HAN},         {"gb2312han", SORT_TYPE_GB2312HAN},
    {nullptr, SORT_TYPE_NONE},
};

// 1 when a non-NULL text equals a word of the list, ignoring ASCII case.
unsigned in_list(const char* text, const char* const* list) {
    if (text == nullptr) return 0;
    for (; *list != nullptr; ++list) {
        if (stricmp(text, *list) == 0) return 1;
    }
    return 0;
}

// A yes word: *yes = 1; a no word: *yes = 0; either returns 1. Else 0.
unsigned post_process_respect_ignore(const char* text, unsigned* yes) {
    if (in_list(text, YesStrings)) {
        *yes = 1;
        return 1;
    }
    if (in_list(text, NoStrings)) {
        *yes = 0;
        return 1;
    }
    return 0;
}

// Case word to value; *name receives the canonical name, NULL for an unknown word.
a_case_sensitivity GetCaseType(const char* text, const char** name) {
    *name = nullptr;
    if (text == nullptr) return CASE_IGNORE;
    if (std::strcmp(text, "Aa") == 0 || stricmp(text, "CapsFirst") == 0 || stricmp(text, "UpperFirst") == 0) {
        *name = "UpperFirst";
        return CASE_UPPER_FIRST;
    }
    if (std::strcmp(text, "aA") == 0 || stricmp(text, "LowerFirst") == 0) {
        *name = "LowerFirst";
        return CASE_LOWER_FIRST;
    }
    unsigned yes = 0;
    if (post_process_respect_ignore(text, &yes)) {
        *name = yes ? "Respect" : "Ignore";
        return yes ? CASE_UPPER_FIRST : CASE_IGNORE;
    }
    return CASE_IGNORE;
}

// Accent word to value; *name as GetCaseType.
an_accent_sensitivity GetAccentType(const char* text, const char** name) {
    *name = nullptr;
    if (in_list(text, FrenchStrings)) {
        *name = "French";
        return ACCENT_FRENCH;
    }
    unsigned yes = 0;
    if (post_process_respect_ignore(text, &yes)) {
        *name = yes ? "Respect" : "Ignore";
        return yes ? ACCENT_RESPECT : ACCENT_IGNORE;
    }
    return ACCENT_IGNORE;
}

// Punctuation word to value (a yes word is not accepted); *name as GetCaseType.
a_punctuation_sensitivity GetPunctuationType(const char* text, const char** name) {
    *name = nullptr;
    if (in_list(text, NoStrings)) {
        *name = "Ignore";
        return PUNCTUATION_IGNORE;
    }
    if (text != nullptr && stricmp(text, "Primary") == 0) {
        *name = "Primary";
        return PUNCTUATION_PRIMARY;
    }
    if (text != nullptr && stricmp(text, "Quaternary") == 0) {
        *name = "Quaternary";
        return PUNCTUATION_QUATERNARY;
    }
    return PUNCTUATION_IGNORE;
}

// The value normalisers of the option table: the canonical name of the word,
// or NULL to reject it.
const char* NormalizeCaseSensitivity(char* value) {
    const char* name = nullptr;
    GetCaseType(value, &name);
    return name;
}

const char* NormalizeAccentSensitivity(char* value) {
    const char* name = nullptr;
    GetAccentType(value, &name);
    return name;
}

const char* NormalizePunctuationSensitivity(char* value) {
    const char* name = nullptr;
    GetPunctuationType(value, &name);
    return name;
}

const char* NormalizeSortType(char* value) {
    const char* name = nullptr;
    GetSortType(value, &name);
    return name;
}

const char* const CaseSensitivityList[] = {"Case", "CaseSensitive", nullptr};
const char* const AccentSensitivityList[] = {"Accent", "AccentSensitive", nullptr};
const char* const PunctuationSensitivityList[] = {"Punct", "PunctuationSensitive", nullptr};

const a_key_value_map MapCollationOptionTable[] = {
    {"Locale", nullptr, nullptr, nullptr, 0},
    {"CaseSensitivity", nullptr, CaseSensitivityList, NormalizeCaseSensitivity, 0},
    {"AccentSensitivity", nullptr, AccentSensitivityList, NormalizeAccentSensitivity, 0},
    {"PunctuationSensitivity", nullptr, PunctuationSensitivityList, NormalizePunctuationSensitivity, 0},
    {"SortType", nullptr, nullptr, NormalizeSortType, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// The row's short name unless full is set or it has none; else its name.
const char* get_key_name(unsigned row, unsigned full) {
    const a_key_value_map& entry = MapCollationOptionTable[row];
    return (full || entry.short_name == nullptr) ? entry.name : entry.short_name;
}

// Appends text; false (the string unchanged) when it could not grow.
bool append_text(UTString& string, const char* text) {
    const unsigned before = string.length();
    const std::size_t count = std::strlen(text);
    string.append(text, static_cast<unsigned>(count));
    return string.length() == before + count;
}

// When value is not NULL, appends "@" when no keyword is started yet (";"
// once one is) and key=value, and sets *started. False when the string could
// not grow.
bool append_icu_option(UTString& string, const char* key, const char* value, unsigned* started) {
    if (value == nullptr) return true;
    const bool appended = append_text(string, *started ? ";" : "@") && append_text(string, key) &&
                          append_text(string, "=") && append_text(string, value);
    *started = 1;
    return appended;
}

// When value is not NULL, appends ";" (unless the text is empty) and
// key=value with the row's key name. False when the string could not grow.
bool append_option(UTString& string, unsigned row, const char* value, unsigned full) {
    if (value == nullptr) return true;
    return (string.length() == 0 || append_text(string, ";")) && append_text(string, get_key_name(row, full)) &&
           append_text(string, "=") && append_text(string, value);
}

}  // namespace

const char* GetCaseTypeName(a_case_sensitivity value, unsigned respect_only) {
    if (value == CASE_UPPER_FIRST) return respect_only ? "Respect" : "UpperFirst";
    if (value == CASE_LOWER_FIRST) return respect_only ? "Respect" : "LowerFirst";
    return "Ignore";
}

const char* GetAccentTypeName(an_accent_sensitivity value) {
    if (value == ACCENT_FRENCH) return "French";
    if (value == ACCENT_RESPECT) return "Respect";
    return "Ignore";
}

const char* GetPunctuationTypeName(a_punctuation_sensitivity value) {
    if (value == PUNCTUATION_PRIMARY) return "Primary";
    if (value == PUNCTUATION_QUATERNARY) return "Quaternary";
    return "Ignore";
}

a_sort_type GetSortType(const char* text, const char** name) {
    if (name != nullptr) *name = nullptr;
    if (text == nullptr) return SORT_TYPE_NONE;
    for (const a_sort_type_name* row = SortTypes; row->name != nullptr; ++row) {
        if (stricmp(text, row->name) == 0) {
            if (name != nullptr) *name = row->name;
            return row->value;
        }
    }
    return SORT_TYPE_NONE;
}

const char* GetSortTypeName(a_sort_type value) {
    for (const a_sort_type_name* row = SortTypes; row->name != nullptr; ++row) {
        if (row->value == value) return row->name;
    }
    return nullptr;
}

UTCollationTailoring::UTCollationTailoring()
    : case_sensitivity(CASE_IGNORE),
      accent_sensitivity(ACCENT_IGNORE),
      punctuation_sensitivity(PUNCTUATION_PRIMARY),
      sort_type(SORT_TYPE_NONE),
      flags(0) {}

UTCollationTailoring::UTCollationTailoring(a_case_sensitivity case_value, an_accent_sensitivity accent_value,
                                           a_punctuation_sensitivity punctuation_value)
    : UTCollationTailoring() {
    case_sensitivity = case_value;
    accent_sensitivity = accent_value;
    punctuation_sensitivity = punctuation_value;
}

UTCollationTailoring::UTCollationTailoring(a_case_sensitivity case_value) : UTCollationTailoring() {
    case_sensitivity = case_value;
    accent_sensitivity = case_value == CASE_IGNORE ? ACCENT_IGNORE : ACCENT_RESPECT;
}

UTCollationTailoring::UTCollationTailoring(const char* text) : UTCollationTailoring() { Set(text, 0); }

void UTCollationTailoring::initialize() {
    case_sensitivity = CASE_IGNORE;
    accent_sensitivity = ACCENT_IGNORE;
    punctuation_sensitivity = PUNCTUATION_PRIMARY;
    sort_type = SORT_TYPE_NONE;
    locale.clear();
    invalidate_tailoring_strings();
    flags &= ~(TAILORING_VALID | TAILORING_RESPECT_ONLY | TAILORING_STRINGS_CACHED);
}

void UTCollationTailoring::SetCaseSensitivity(a_case_sensitivity value) {
    if (value == case_sensitivity) return;
    invalidate_tailoring_strings();
    case_sensitivity = value;
}

void UTCollationTailoring::SetAccentSensitivity(an_accent_sensitivity value) {
    if (value == accent_sensitivity) return;
    invalidate_tailoring_strings();
    accent_sensitivity = value;
}

void UTCollationTailoring::SetPunctuationSensitivity(a_punctuation_sensitivity value) {
    if (value == punctuation_sensitivity) return;
    invalidate_tailoring_strings();
    punctuation_sensitivity = value;
}

void UTCollationTailoring::SetSortType(a_sort_type value) {
    if (value == sort_type) return;
    invalidate_tailoring_strings();
    sort_type = value;
}

namespace {

// In respect-only mode only a case value of "Respect" or "Ignore" may be given.
bool acceptable_when_respect_only(char* const* values) {
    const char* case_value = values[ROW_CASE];
    const bool case_acceptable =
        case_value == nullptr || std::strcmp(case_value, "Respect") == 0 || std::strcmp(case_value, "Ignore") == 0;
    return case_acceptable && values[ROW_LOCALE] == nullptr && values[ROW_ACCENT] == nullptr &&
           values[ROW_PUNCTUATION] == nullptr && values[ROW_SORT_TYPE] == nullptr;
}

}  // namespace

unsigned UTCollationTailoring::Set(const char* text, unsigned respect_only) {
    flags &= ~TAILORING_VALID;
    invalidate_tailoring_strings();
    if (respect_only) flags |= TAILORING_RESPECT_ONLY;
    if (text == nullptr || *text == '\0') {
        flags |= TAILORING_VALID;
        return 1;
    }

    a_string_parms parms{};
    if (!InitSizedStringParms(&parms, ROW_COUNT)) return 0;
    const unsigned accepted =
        ParseKeyValueString(text, &parms, MapCollationOptionTable, 0, 0, 0, nullptr) == PARSE_OK &&
        (!respect_only || acceptable_when_respect_only(parms.values)) && apply_parsed_options(parms.values);
    FreeStringParms(&parms);
    if (accepted) flags |= TAILORING_VALID;
    return accepted;
}

// Assigns the parsed values (canonical names) in row order. Returns 0 when the
// locale cannot be stored, or when punctuation ends up quaternary while case
// or accent is ignored; fields assigned before that keep their new values.
unsigned UTCollationTailoring::apply_parsed_options(char* const* values) {
    const char* name = nullptr;
    if (values[ROW_LOCALE] != nullptr) {
        locale = values[ROW_LOCALE];
        if (!locale.has_buffer()) return 0;
    }
    if (values[ROW_CASE] != nullptr) case_sensitivity = GetCaseType(values[ROW_CASE], &name);
    if (values[ROW_ACCENT] != nullptr) accent_sensitivity = GetAccentType(values[ROW_ACCENT], &name);
    if (values[ROW_PUNCTUATION] != nullptr) {
        punctuation_sensitivity = GetPunctuationType(values[ROW_PUNCTUATION], &name);
    }
    if (punctuation_sensitivity == PUNCTUATION_QUATERNARY &&
        (case_sensitivity == CASE_IGNORE || accent_sensitivity == ACCENT_IGNORE)) {
        return 0;
    }
    if (values[ROW_SORT_TYPE] != nullptr) sort_type = ::GetSortType(values[ROW_SORT_TYPE], nullptr);
    return 1;
}

void UTCollationTailoring::invalidate_tailoring_strings() const {
    flags &= ~TAILORING_STRINGS_CACHED;
    icu_locale.clear();
    tailoring_options.clear();
    complete_options.clear();
}

// Builds the three texts from the fields and sets the cached bit; when a text
// cannot be allocated, leaves all three empty and the bit clear.
bool UTCollationTailoring::rebuild_tailoring_strings() const {
    invalidate_tailoring_strings();
    const char* locale_value = locale.length() != 0 ? locale.c_str() : nullptr;
    const char* sort_type_name = GetSortTypeName(sort_type);
    // A locale such as "de@collation=standard" already holds its "@".
    unsigned started = std::strchr(locale.c_str(), '@') != nullptr ? 1 : 0;
    const bool built =
        append_text(icu_locale, locale.c_str()) &&
        append_icu_option(icu_locale, "collation", sort_type_name, &started) &&
        append_option(tailoring_options, ROW_LOCALE, locale_value, 0) &&
        append_option(complete_options, ROW_LOCALE, locale_value, 1) &&
        append_option(complete_options, ROW_CASE,
                      GetCaseTypeName(case_sensitivity, (flags & TAILORING_RESPECT_ONLY) != 0), 1) &&
        append_option(complete_options, ROW_ACCENT, GetAccentTypeName(accent_sensitivity), 1) &&
        append_option(complete_options, ROW_PUNCTUATION, GetPunctuationTypeName(punctuation_sensitivity), 1) &&
        append_option(complete_options, ROW_SORT_TYPE, sort_type_name, 1);
    if (!built) {
        invalidate_tailoring_strings();
        return false;
    }
    flags |= TAILORING_STRINGS_CACHED;
    return true;
}

const char* UTCollationTailoring::cached_text(const UTString& text) const {
    if ((flags & TAILORING_STRINGS_CACHED) == 0 && !rebuild_tailoring_strings()) return "";
    return text.c_str();
}

const char* UTCollationTailoring::GetICULocale() const { return cached_text(icu_locale); }

const char* UTCollationTailoring::GetTailoringOptions() const { return cached_text(tailoring_options); }

const char* UTCollationTailoring::GetCompleteTailoringOptions() const { return cached_text(complete_options); }
