// ICUCollation: the collation implementation that orders text with the ICU
// build loaded at run time, reached through the binding of the locale it was
// built with. Texts are single-byte (read through the locale's byte-to-UTF-16
// map of the charset) or UTF-8.
//
// The 1024-byte rule shapes every comparison and sort key: ICU sees at most
// the first 1024 bytes of a text (cut back to a character boundary). When ICU
// finds those equal, two texts that both fit are equal, a longer text is
// greater than one that fits, and two longer texts compare as plain bytes.
// A sort key is ICU's key of the visible bytes, then for a longer text 0x01
// and an order-preserving encoding of the whole text, then 0x00.
#pragma once

#include <cstdint>

#include "collate/collation_implementation.h"
#include "runtime_locale/uticu_types.h"

class UTICU;
class UTLocale;

class ICUCollation final : public UTCollationImplementationBase {
public:
    UTICU* icu;                      // the locale's binding, not owned
    UCollator* collator;             // NULL after close, or when ICU opened none
    const unsigned short* sbcs_map;  // byte to UTF-16 of a single-byte charset; NULL: UTF-8 text
    uint32_t used_default;           // 1 when ICU served a fallback or default locale

    // Opens the collator of the tailoring's ICU locale through the locale's
    // binding (locale must not be NULL; charset must not be NULL), applies the
    // tailoring and takes the charset's byte map from the locale. Stores
    // through exact 1 when the tailoring maps onto ICU exactly, else 0. The
    // collation is built even when no collator opens (collator NULL).
    ICUCollation(UTLocale* locale, const CollationInfo* collation, const CharsetInfo* charset,
                 const UTCollationTailoring& tailoring, unsigned* exact);

    // Takes over other's collator; other is left closed.
    ICUCollation(ICUCollation&& other) noexcept;

    ICUCollation(const ICUCollation&) = delete;

    // Sets the strength and attributes of an open collator for the tailoring's
    // case, accent and punctuation values. Returns 1 when they map onto ICU
    // exactly, 0 when quaternary punctuation forced case or accent to count.
    static unsigned apply_tailoring(UTICU& icu, UCollator* collator, const UTCollationTailoring& tailoring);

    // The number of leading bytes of (text, len) that ICU is to see: len when
    // it is at most 1024, else 1024 cut back so that no character straddles
    // the mark.
    unsigned trimmed_prefix_len(const unsigned char* text, unsigned len) const;

    // Decodes the first character of (text, len) into ch and returns its byte
    // count; 0 (ch unchanged) when the text holds no complete character.
    unsigned GetUChar32(const unsigned char* text, unsigned len, uint32_t& ch) const;

    // The length-and-bytes rule for two texts that ICU found equal: -1, 0 or 1.
    static int binary_compare(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len);

    // Orders two single-byte texts in memory in one ICU call, then by the
    // length-and-bytes rule.
    int do_contig_sbcs_compare(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const;

    // Orders two UTF-8 texts in memory: ICU's UTF-8 compare over the visible
    // bytes in one call (ICU's UTF-8 iterators when the build lacks that
    // entry), then the length-and-bytes rule. An ill-formed sequence counts as
    // U+FFFD, as through the fragmented iterators. An ICU failure raises the
    // assertion "strcollIter failed".
    int do_contig_utf8_compare(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const;

    // ICU's order of two whole UTF-8 texts through ICU's UTF-8 iterators, set
    // up on the stack (the ICU build compares two of them whole, with no
    // allocation); fails as collate_iterators does.
    int collate_utf8_iterators(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const;

    // ICU's order of the texts of two iterators set up through the binding:
    // -1, 0 or 1. Without a collator, with an iterator left unset (no ICU
    // build) or on an ICU error, raises the assertion "strcollIter failed",
    // which ends the process.
    int collate_iterators(UCharIterator* a, UCharIterator* b) const;

    // Writes the lower (upper when upper is non-zero) case of the rest of in
    // to out, through UTF-16. Returns the bytes converted into out.
    unsigned convert_stream_case(UTOStream& out, UTIStream& in, unsigned upper) const;

    // Writes the order-preserving encoding of (in, in_len) into (out,
    // out_size), cut at out_size: bytes below 0xFD as b + 2, 0xFD to 0xFF as
    // 0xFF then b. Returns the bytes written.
    static unsigned binary_encode(unsigned char* out, unsigned out_size, const unsigned char* in, unsigned in_len);

    // The sort key of (text, len) without its terminator. complete 0 says more
    // text may follow: when ICU needs it, *incomplete becomes 1 and the ICU
    // part is returned without tail; otherwise *incomplete is 0.
    unsigned do_sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text, unsigned len,
                               unsigned complete, unsigned* incomplete) const;

    void close() override;
    unsigned char do_is_alpha(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_num(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_alphanum(const unsigned char* text, unsigned len) const override;
    unsigned char do_is_space(const unsigned char* text, unsigned len) const override;
    int trancmp(const unsigned char* a, const unsigned char* b) const override;
    int trancmp(UTIStream& a, UTIStream& b) const override;
    int trancmp(UTBufferedIStream& a, unsigned a_len, UTBufferedIStream& b, unsigned b_len) const override;
    int trancmp(const unsigned char* a, unsigned a_len, const unsigned char* b, unsigned b_len) const override;
    int tranncmp(const unsigned char* a, const unsigned char* b, unsigned n) const override;
    unsigned char_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                          unsigned src_len) const override;
    unsigned char_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                          unsigned src_len) const override;
    unsigned str_tolower(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                         unsigned src_len) const override;
    unsigned str_toupper(unsigned char* dst, unsigned dst_size, const unsigned char* src,
                         unsigned src_len) const override;
    unsigned str_tolower(UTOStream& out, UTIStream& in) const override;
    unsigned str_toupper(UTOStream& out, UTIStream& in) const override;
    int compare_character(const unsigned char* a, const unsigned char* a_end, const unsigned char** a_next,
                          const unsigned char* b, const unsigned char* b_end,
                          const unsigned char** b_next) const override;
    unsigned is_prefix(const unsigned char* p, const unsigned char* p_end, const unsigned char* s,
                       const unsigned char* s_end, const unsigned char** rest) const override;
    unsigned case_translation_preserves_sort_order() const override;
    double hist_hash(const unsigned char* text, unsigned len, uint32_t extra, unsigned width) const override;
    void hist_unhash(double value, unsigned char* out, unsigned, unsigned, unsigned width) const override;
    uint32_t id_hash(const unsigned char* text, unsigned len) const override;
    unsigned suggested_sortkey_length(unsigned len) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, const unsigned char* text,
                            unsigned len) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTIStream& in) const override;
    unsigned sortkey_prefix(unsigned char* key, unsigned key_size, UTBufferedIStream& in, unsigned len) const override;
    unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTIStream& in) const override;
    unsigned sortkey_prefix_brenik(unsigned char* key, unsigned key_size, UTBufferedIStream& in,
                                   unsigned len) const override;
    unsigned sortkey_bound(a_sortkey_bound_type type, unsigned char* out, unsigned out_size, const unsigned char* key,
                           unsigned key_len) const override;
    unsigned from_default() const override;

    // The locale the collation was built with.
    UTLocale* runtime_locale() const;

private:
    // The sort key of the next len bytes of in (fewer when it ends first), read
    // through a local buffer of 1025 bytes; returns its length.
    unsigned stream_sortkey(unsigned char* key, unsigned key_size, UTIStream& in, uint64_t len) const;

    // The ICU part of a key over the first t bytes of text: key bytes written,
    // ICU's status through status.
    unsigned icu_key_prefix(unsigned char* key, unsigned key_size, const unsigned char* text, unsigned t,
                            unsigned complete, UErrorCode* status) const;

    // The buffer forms of the case mapping (upper non-zero: upper case).
    unsigned map_buffer_case(unsigned char* dst, unsigned dst_size, const unsigned char* src, unsigned src_len,
                             unsigned upper) const;

    // The stream mapping behind convert_stream_case; stores through fitted
    // (when not NULL) whether out took the whole result.
    unsigned map_stream_case(UTOStream& out, UTIStream& in, unsigned upper, bool* fitted) const;
};
