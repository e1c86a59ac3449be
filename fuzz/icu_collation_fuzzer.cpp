// The ICU collation on arbitrary bytes, valid in its charset or not.
// Oracles: comparisons are antisymmetric signs; memcmp of two sort keys has
// the sign of the comparison; comparing or keying the texts in pieces cut
// anywhere gives what the whole texts give, also from buffered streams that
// hold more bytes after the text (which stay unread); a key cut at a smaller
// size is the full key's start; case mapping and the classifications never
// write outside their buffers.
//
// Input: charset, tailoring, a seed for the cuts, then text a up to a zero
// byte and text b (the rest).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "collate_icu/split_streams.h"
#include "collate_icu/utcollation_icu.h"
#include "fuzz_support.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "icu_collation";

// UTF-8 and single-byte sets: the only ones an ICU collation reads.
const char* const CHARSETS[] = {"UTF-8", "ISO_8859-1:1987", "windows-1252", "ISO_8859-7:1987"};

const char* const TAILORINGS[] = {
    "",
    "CaseSensitivity=Ignore;AccentSensitivity=Respect",
    "CaseSensitivity=UpperFirst;AccentSensitivity=Respect;PunctuationSensitivity=Quaternary",
    "CaseSensitivity=LowerFirst;AccentSensitivity=French;PunctuationSensitivity=Ignore",
};

constexpr size_t CHARSET_COUNT = std::size(CHARSETS);
constexpr size_t TAILORING_COUNT = std::size(TAILORINGS);

// The locale and one holder per charset and tailoring, opened once; the
// holders are closed before the locale goes. The ICU build is found through
// KORVA17 (the replay test and scripts/fuzz.sh point it at the build's bin folder).
struct FuzzCollations {
    UTLocale locale;
    std::unique_ptr<UTCollation> holders[CHARSET_COUNT][TAILORING_COUNT];
};

// The holder for a charset and tailoring; NULL when ICU is missing.
UTCollation* collation_for(size_t charset, size_t tailoring) {
    static FuzzCollations collations;
    std::unique_ptr<UTCollation>& holder = collations.holders[charset][tailoring];
    if (holder == nullptr) {
        holder = std::make_unique<UTCollation>(nullptr);
        holder->do_set_collation(1, &collations.locale, UTLocale::GetCollationInfoFromLabel("UCA"),
                                 UTLocale::GetCharsetInfoFromLabel(CHARSETS[charset], CS_LABEL_ALL_KINDS), nullptr,
                                 UTCollationTailoring(TAILORINGS[tailoring]), 0);
    }
    return holder->holds_icu_collation() ? holder.get() : nullptr;
}

class Cuts {
public:
    explicit Cuts(uint64_t seed) : state_(seed | 1) {}
    size_t below(size_t limit) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return limit == 0 ? 0 : static_cast<size_t>((state_ * 0x2545F4914F6CDD1DULL) % limit);
    }
    std::vector<size_t> in(size_t size) {
        std::vector<size_t> cuts(below(5));
        for (size_t& cut : cuts)
            cut = below(size + 1);
        return cuts;
    }

private:
    uint64_t state_;
};

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned size_of(const std::string& text) { return static_cast<unsigned>(text.size()); }
int sign_of(int value) { return (value > 0) - (value < 0); }

// True when what the stream still gives ends with `more`.
bool still_holds(UTIStream& stream, const std::string& more) {
    std::string rest;
    unsigned char piece[512];
    for (unsigned got; (got = stream_read(stream, piece, sizeof piece)) > 0;)
        rest.append(reinterpret_cast<const char*>(piece), got);
    return rest.size() >= more.size() && rest.compare(rest.size() - more.size(), more.size(), more) == 0;
}

std::vector<unsigned char> key_of(const UTCollation& collation, const std::string& text) {
    std::vector<unsigned char> key(4 * text.size() + 4096);
    key.resize(collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), bytes_of(text), size_of(text)));
    return key;
}

void check(bool holds, const std::string& what) {
    if (!holds) fuzz_fail(TARGET_NAME, what);
}

void check_order_and_keys(const UTCollation& collation, const std::string& a, const std::string& b, Cuts& cuts) {
    const int order = collation->trancmp(bytes_of(a), size_of(a), bytes_of(b), size_of(b));
    check(order == -1 || order == 0 || order == 1, "a comparison answered more than a sign");
    check(collation->trancmp(bytes_of(b), size_of(b), bytes_of(a), size_of(a)) == -order, "not antisymmetric");
    const std::vector<unsigned char> a_key = key_of(collation, a);
    const std::vector<unsigned char> b_key = key_of(collation, b);
    check((a_key < b_key ? -1 : (b_key < a_key ? 1 : 0)) == order, "keys order otherwise than the comparison");

    PiecesIStream a_stream(a, cuts.in(a.size()));
    PiecesBufferedIStream b_stream(b, cuts.in(b.size()));
    check(sign_of(collation->trancmp(a_stream, b_stream)) == order, "streams in pieces compare otherwise");
    // Each buffered stream holds the other text after its own.
    PiecesBufferedIStream a_window(a + b, cuts.in(a.size() + b.size()));
    PiecesBufferedIStream b_window(b + a, cuts.in(a.size() + b.size()));
    check(sign_of(collation->trancmp(a_window, size_of(a), b_window, size_of(b))) == order,
          "buffered streams compare otherwise");
    check(still_holds(a_window, b) && still_holds(b_window, a), "a comparison read past its text");

    std::vector<unsigned char> key(a_key.size() + 8);
    PiecesIStream unbuffered(a, cuts.in(a.size()));
    key.resize(collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), unbuffered));
    check(key == a_key, "the stream key differs");
    key.assign(a_key.size() + 8, 0);
    PiecesBufferedIStream buffered(a + b, cuts.in(a.size() + b.size()));
    key.resize(collation->sortkey_prefix(key.data(), static_cast<unsigned>(key.size()), buffered, size_of(a)));
    check(key == a_key, "the buffered stream key differs");
    check(still_holds(buffered, b), "a key read past its text");

    const unsigned small = static_cast<unsigned>(cuts.below(a_key.size() + 1));
    GuardedBuffer cut_key(small);
    const unsigned cut_length =
        collation->sortkey_prefix(reinterpret_cast<unsigned char*>(cut_key.data()), small, bytes_of(a), size_of(a));
    check(cut_length == small && cut_key.guard_intact() &&
              std::equal(a_key.begin(), a_key.begin() + small, reinterpret_cast<unsigned char*>(cut_key.data())),
          "a cut key is not the full key's start");
}

void exercise_characters(const UTCollation& collation, const std::string& a, const std::string& b, Cuts& cuts) {
    const size_t room = cuts.below(3 * a.size() + 8);
    GuardedBuffer mapped(room);
    auto* out = reinterpret_cast<unsigned char*>(mapped.data());
    collation->str_toupper(out, static_cast<unsigned>(room), bytes_of(a), size_of(a));
    collation->str_tolower(out, static_cast<unsigned>(room), bytes_of(a), size_of(a));
    collation->char_toupper(out, static_cast<unsigned>(room), bytes_of(a), size_of(a));
    check(mapped.guard_intact(), "case mapping wrote past its buffer");
    collation->do_is_alphanum(bytes_of(a), size_of(a));
    collation->do_is_space(bytes_of(a), size_of(a));
    const unsigned char* rest = nullptr;
    collation->is_prefix(bytes_of(a), bytes_of(a) + a.size(), bytes_of(b), bytes_of(b) + b.size(), &rest);
    collation->id_hash(bytes_of(a), size_of(a));
    collation->hist_hash(bytes_of(a), size_of(a), 0, 8);
}

}  // namespace

// The program's set-up, before the first input: ICU collations.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    install_icu_collations();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t charset = input.byte() % CHARSET_COUNT;
    const size_t tailoring = input.byte() % TAILORING_COUNT;
    Cuts cuts(input.u64());
    const std::string a = input.text();
    const std::vector<unsigned char> rest = input.rest();
    const std::string b(rest.begin(), rest.end());
    const UTCollation* collation = collation_for(charset, tailoring);
    if (collation == nullptr) {
        return 0;
    }
    check_order_and_keys(*collation, a, b, cuts);
    exercise_characters(*collation, a, b, cuts);
    return 0;
}
