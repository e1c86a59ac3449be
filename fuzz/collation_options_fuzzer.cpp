// Collation option texts «LABEL(options)» and tailoring option text. Oracles: the
// label copy stays within its buffer and is NUL-terminated; a tailoring the
// text set valid writes its complete options as text that reads back to the
// same tailoring (when its locale is made of locale-name characters and it
// was not set respect-only); the texts a tailoring hands out are NUL-terminated.
//
// Input: a flags byte, a label-buffer size byte, then the collation option text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "locale/utcolltailoring.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "collation_options";
constexpr const char* LOCALE_NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-@.";

bool same_tailoring(const UTCollationTailoring& a, const UTCollationTailoring& b) {
    return a.GetCaseSensitivity() == b.GetCaseSensitivity() && a.GetAccentSensitivity() == b.GetAccentSensitivity() &&
           a.GetPunctuationSensitivity() == b.GetPunctuationSensitivity() && a.GetSortType() == b.GetSortType() &&
           std::strcmp(a.GetLocale(), b.GetLocale()) == 0;
}

void check_label(const char* spec, unsigned size) {
    GuardedBuffer out(size);
    const char* bracket = reinterpret_cast<const char*>(1);
    const unsigned fitted = UTLocale::GetCollationLabel(spec, out.data(), size, &bracket);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "label copy wrote past its buffer");
    if (size > 0 && std::memchr(out.data(), '\0', size) == nullptr) fuzz_fail(TARGET_NAME, "label not terminated");
    if (bracket != nullptr && (bracket < spec || bracket >= spec + std::strlen(spec))) {
        fuzz_fail(TARGET_NAME, "bracket outside the option text");
    }
    if (fitted > 1) fuzz_fail(TARGET_NAME, "label answer neither 0 nor 1");
}

void check_tailoring_text(const char* text, unsigned respect_only) {
    UTCollationTailoring tailoring;
    if (tailoring.Set(text, respect_only) != 1) return;
    (void)std::strlen(tailoring.GetICULocale());
    (void)std::strlen(tailoring.GetTailoringOptions());
    const std::string complete = tailoring.GetCompleteTailoringOptions();
    // The options are written unquoted, so only a locale made of the characters
    // of locale names ("de_DE@currency") can read back; and respect-only text
    // takes a case option alone, so only a tailoring set without it is read back.
    const std::string locale = tailoring.GetLocale();
    if (locale.find_first_not_of(LOCALE_NAME_CHARACTERS) != std::string::npos || respect_only != 0) return;
    UTCollationTailoring again;
    if (again.Set(complete.c_str(), 0) != 1 || !same_tailoring(again, tailoring)) {
        fuzz_fail(TARGET_NAME, "complete options do not read back: " + complete);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t flags = input.byte();
    const unsigned label_size = input.byte() % 48;
    const std::string text = input.text();
    const std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    const char* spec = exact.data();

    check_label(spec, label_size);
    UTCollationTailoring tailoring;
    (void)UTLocale::GetCollationTailoring(spec, &tailoring, flags & 1);
    unsigned found = 7;
    const CollationInfo* row = UTLocale::GetCollationInfoAndTailoring(spec, &tailoring, &found);
    if (found > 1 || (row != nullptr && (found != 1 || !tailoring.is_valid()))) {
        fuzz_fail(TARGET_NAME, "row, found and valid bit disagree");
    }
    (void)UTLocale::GetCollationTailoringDefaults(spec, &tailoring);
    check_tailoring_text(spec, flags & 1);
    return 0;
}
