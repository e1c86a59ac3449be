// UTCollation: the collation object users hold. It builds exactly one
// implementation inside its own storage (a LegacyCollation for a row of type
// 'L', an ICU collation for the others, through the builder that the program
// installs with install_icu_collations()) and hands out that implementation:
//     UTCollation collation(nullptr);
//     collation.set_os_collation(CASE_IGNORE);
//     collation->trancmp(a, b);
//     unsigned bytes = collation->character_length(lead);
// Also an_mbcs_character, one character read from a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "collate/collation_implementation.h"
#include "collate/legacy_collation.h"

class UTCollation {
public:
    // Builds the first implementation: with a NULL locale the collation "C" on
    // US-ASCII, else the OS collation; case 'n', accent 'n', punctuation 'p'.
    // When that collation cannot be built, the holder holds a byte-order legacy
    // collation on the same row, so it is always usable.
    explicit UTCollation(UTLocaleBase* locale);

    // Closes the held implementation; nothing else.
    ~UTCollation();

    UTCollation(const UTCollation&) = delete;
    UTCollation& operator=(const UTCollation&) = delete;

    // Makes this holder hold a copy of other's legacy collation (the current
    // implementation is closed first). Returns 1, or 0 with this holder
    // unchanged when other holds an ICU collation, which cannot be shared.
    unsigned copy_from(const UTCollation& other);

    // Builds the implementation for collation, on charset, with order (NULL: the
    // custom row's own order, else the charset's) and tailoring; locale is
    // handed on. close_first nonzero closes the current implementation before
    // the new one is built; legacy_arg is handed to the legacy collation, which
    // ignores it. Returns 1 for a legacy collation, the exact flag for an ICU
    // collation (0 when ICU approximated the row: the ICU collation is built
    // all the same, so tell the cases apart with holds_icu_collation()), and 0
    // when nothing was built (the previous implementation stays, open): a NULL
    // row, a legacy row whose charset is NULL, is not charset or has no packed
    // order, an ICU row without a locale, without an installed ICU builder, on
    // a NULL charset, one without a packed order, or one that is neither UTF-8
    // nor a single-byte set with its byte map, or whose collator cannot be
    // opened.
    unsigned do_set_collation(unsigned close_first, UTLocaleBase* locale, const CollationInfo* collation,
                              const CharsetInfo* charset, const a_packed_collation_order* order,
                              const UTCollationTailoring& tailoring, unsigned legacy_arg);

    // Switch to the collation "C" on its own charset (US-ASCII). Forms: a whole
    // tailoring; (case, accent) with punctuation 'p'; (case) with accent 'n' when
    // case is 'n' else 'y', punctuation 'p'. Results as do_set_collation.
    unsigned set_c_collation(const UTCollationTailoring& tailoring);
    unsigned set_c_collation(a_case_sensitivity case_sensitivity, an_accent_sensitivity accent_sensitivity);
    unsigned set_c_collation(a_case_sensitivity case_sensitivity);

    // Switch to the OS collation (UTLocaleBase::FindOSCollation) on its own charset,
    // or, for a row without one, the OS charset. Forms and results as
    // set_c_collation.
    unsigned set_os_collation(const UTCollationTailoring& tailoring);
    unsigned set_os_collation(a_case_sensitivity case_sensitivity, an_accent_sensitivity accent_sensitivity);
    unsigned set_os_collation(a_case_sensitivity case_sensitivity);

    // The held implementation; never NULL.
    UTCollationImplementationBase* operator->() { return held; }
    const UTCollationImplementationBase* operator->() const { return held; }
    UTCollationImplementationBase& implementation() { return *held; }
    const UTCollationImplementationBase& implementation() const { return *held; }

    // 1 when the held implementation is an ICU collation, else 0.
    unsigned holds_icu_collation() const { return held_icu; }

    // ---- The ICU branch, handed down by the ICU collation's layer ----------

    // The holder's storage as one set operation hands it to the ICU builder.
    class ICUPlacement {
    public:
        // Closes the holder's implementation when the set operation asked for
        // it, builds an Implementation from args in the holder's storage and
        // makes it the held one, an ICU collation. Call it once, when nothing
        // can fail any more.
        template <class Implementation, class... Args>
        void emplace(Args&&... args) {
            static_assert(sizeof(Implementation) <= sizeof(UTCollation::storage) &&
                              alignof(Implementation) <= alignof(LegacyCollation),
                          "the holder's storage takes the implementation");
            if (close_first) {
                holder.close_held();
            }
            holder.held = new (holder.storage) Implementation(std::forward<Args>(args)...);
            holder.held_icu = 1;
        }

    private:
        friend class UTCollation;
        ICUPlacement(UTCollation& holder, unsigned close_first) : holder(holder), close_first(close_first) {}

        UTCollation& holder;
        unsigned close_first;
    };

    // Builds an ICU collation for a row whose type is not 'L', with a locale
    // (not NULL), and emplaces it through placement. Refuses (0, placement
    // unused) when the charset is NULL, has no packed order or is neither
    // UTF-8 nor a single-byte set whose byte map the locale has, the locale has
    // no ICU binding or the collator cannot be opened; else answers the exact flag.
    using ICUCollationBuilder = unsigned (*)(ICUPlacement& placement, UTLocaleBase* locale,
                                             const CollationInfo* collation, const CharsetInfo* charset,
                                             const UTCollationTailoring& tailoring);

    // Makes builder the one every holder calls for an ICU row (NULL: none).
    // A program that wants ICU collations installs the ICU collation's
    // builder by calling install_icu_collations() (collate_icu/) at the start
    // of main; without one, an ICU row is refused as when the locale has no
    // ICU binding.
    static void install_icu_collation_builder(ICUCollationBuilder builder);

private:
    // The choice behind the constructor and the set operations: builds for row
    // on the charset chosen by the row-or-fallback rule. Results as do_set_collation.
    unsigned build_for_row(unsigned close_first, UTLocaleBase* locale, const CollationInfo* row,
                           const CharsetInfo* fallback_charset, const UTCollationTailoring& tailoring);

    void close_held();

    alignas(LegacyCollation) unsigned char storage[sizeof(LegacyCollation)];
    UTCollationImplementationBase* held;
    unsigned held_icu;
};

// A holder of the OS collation with case ignored (a NULL-locale holder switched
// by set_os_collation(CASE_IGNORE)): the collation the locators and the INI
// file object compare and split paths with. Usable as any UTCollation.
class CaseIgnoringOSCollation : public UTCollation {
public:
    CaseIgnoringOSCollation() : UTCollation(nullptr) { set_os_collation(CASE_IGNORE); }
};

// One character read from a stream (UTIStream::do_get_mbcs), sized by the
// class table of collation when it is not NULL.
struct an_mbcs_character {
    UTCollation* collation;
    uint8_t bytes[4];
    uint8_t length;              // bytes used
    uint8_t reader_state;        // 3 when the reader sized the character by a collation, else 0
    uint8_t reader_trail_bytes;  // the trail bytes the lead byte announced

    // Replace the character by its lower (upper) case under collation: the first
    // character of the mapped bytes, at most 4 bytes and at most what the
    // mapping wrote; length 0 when it wrote nothing. Both reader fields become 0.
    // Nothing happens with a NULL collation.
    void tolower();
    void toupper();
};
