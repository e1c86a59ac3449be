/*
 * Picks a converter for a pair with native UTF-16 on one side by constructing candidate classes in
 * a fixed order inside one caller-provided block and keeping the first that marks itself valid.
 * Each rejected candidate is destroyed in place before the next is constructed, so the block holds
 * at most one object at a time. The ICU candidate also receives the locale's ICU handle. The
 * last-resort converter is built only on request and is returned without a validity check.
 */
#include "convert/csconv_halves.h"

#include <new>

#include "convert/csconv_locale_access.h"

namespace {

// Builds Converter in storage; keeps it when valid, else destroys it.
template <class Converter, class... Extra>
CharsetConverterBase* try_candidate(void* storage, UTLocale* locale, const CharsetInfo* target,
                                    const CharsetInfo* source, Extra... extra) {
    // Placement construction, so the storage must be large and aligned enough for Converter; the
    // halves' size constants provide that.
    auto* candidate = new (storage) Converter(locale, target, source, extra...);
    if (candidate->valid) {
        return candidate;
    }
    // The destructor is called explicitly because the object was placed, not allocated; it
    // releases what the constructor acquired even when it ended not valid.
    candidate->~Converter();
    return nullptr;
}

}  // namespace

CharsetConverterBase* create_to_utf16_half(UTLocale* locale, void* storage, const CharsetInfo* target,
                                           const CharsetInfo* source, unsigned last_resort) {
    // The first valid candidate wins, so this order decides which class serves a pair that several
    // could handle.
    CharsetConverterBase* made = try_candidate<SBCSToUTF16MapCharsetConverter>(storage, locale, target, source);
    if (made == nullptr) made = try_candidate<UTF8ToUTF16CharsetConverter>(storage, locale, target, source);
    if (made == nullptr) made = try_candidate<CESU8ToUTF16CharsetConverter>(storage, locale, target, source);
    if (made == nullptr) made = try_candidate<UTF16SwapEndianCharsetConverter>(storage, locale, target, source);
    if (made == nullptr) {
        made = try_candidate<ToUTF16ICUCharsetConverter>(storage, locale, target, source, locale_icu(locale));
    }
    if (made == nullptr && last_resort) {
        // Kept without testing valid: the caller gets a converter even when the result is not
        // valid.
        made = new (storage) ToUTF16LastResortCharsetConverter(locale, target, source);
    }
    return made;
}

CharsetConverterBase* create_from_utf16_half(UTLocale* locale, void* storage, const CharsetInfo* target,
                                             const CharsetInfo* source, unsigned last_resort) {
    // This direction has no single-byte map candidate; the chain starts at UTF-8.
    CharsetConverterBase* made = try_candidate<UTF16ToUTF8CharsetConverter>(storage, locale, target, source);
    if (made == nullptr) made = try_candidate<UTF16ToCESU8CharsetConverter>(storage, locale, target, source);
    if (made == nullptr) made = try_candidate<UTF16SwapEndianCharsetConverter>(storage, locale, target, source);
    if (made == nullptr) {
        made = try_candidate<FromUTF16ICUCharsetConverter>(storage, locale, target, source, locale_icu(locale));
    }
    if (made == nullptr && last_resort) {
        made = new (storage) FromUTF16LastResortCharsetConverter(locale, target, source);
    }
    return made;
}
