// The encrypted INI envelope. The harness holds its own model of the format:
// the cipher (the arithmetic table, the generator, the plaintext fed back into
// j), the two frame forms (magic, little-endian length, payload), the tags and
// check bytes, the bound header and the ids at the payload's end. Frames are
// built from the input (right or wrong magic, tag, length, signature, flags,
// host and user ids) and encrypted with the model's cipher, so that most of
// them decrypt. Oracles: decryptIniFile, IsIniDataEncrypted, CCBIRT and
// IniDecryptBlock answer what the model answers for the same bytes (kind,
// result, text, its length, a zeroed text on an id mismatch, out and size
// untouched for plain data), never writing past the output; and encrypting any
// text with any flags byte that has bit 0 set decrypts back to it, through
// both the file API and the block API.
//
// Input: a mode byte (bit 0: a frame is built; bit 1: its output has one byte
// too few). Without a frame: a flags byte, then the data (or text). With one:
// a shape byte, a header flags byte, an ids byte, a length-change byte, the
// payload's trailing byte, then the text.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "config/envelope/ini_envelope.h"
#include "config/envelope/ini_envelope_settings.h"
#include "config/envelope/inicrypt.h"
#include "core/utmem.h"
#include "fuzz_support.h"
#include "platform/host_identity.h"

namespace {

constexpr const char* TARGET_NAME = "ini_envelope";

// Fixed ids, so a run never waits on the system's host id lookup.
constexpr uint32_t HOST_ID = 0x0BADC0DE;
constexpr uint32_t USER_ID = 4242;
uint32_t fixed_host_id() { return HOST_ID; }
uint32_t fixed_effective_user_id() { return USER_ID; }

using Bytes = std::vector<unsigned char>;

// ---- The model of the format. ----

struct ModelCipher {
    unsigned char table[256];
    unsigned char i = 0;
    unsigned char j = 0;

    ModelCipher() {
        for (unsigned k = 0; k < 256; ++k)
            table[k] = static_cast<unsigned char>((INI_CIPHER_START + k * INI_CIPHER_STEP) & 0xFF);
    }

    // One byte in; encrypting feeds the input (plain) byte back, decrypting the output.
    unsigned char step(unsigned char in, bool decrypt) {
        i = static_cast<unsigned char>(i + 1);
        const unsigned char a = table[i];
        const unsigned char t = static_cast<unsigned char>(j + a);
        const unsigned char b = table[t];
        table[i] = b;
        table[t] = a;
        const unsigned char out = in ^ table[static_cast<unsigned char>(a + b)];
        j = static_cast<unsigned char>(t + (decrypt ? out : in));
        return out;
    }
};

Bytes model_encrypt(Bytes bytes) {
    ModelCipher cipher;
    for (unsigned char& byte : bytes)
        byte = cipher.step(byte, false);
    return bytes;
}

Bytes model_decrypt(Bytes bytes) {
    ModelCipher cipher;
    for (unsigned char& byte : bytes)
        byte = cipher.step(byte, true);
    return bytes;
}

// The first four ciphertext bytes of a frame that starts with magic.
Bytes encrypted_start(const char* magic) { return model_encrypt(Bytes(magic, magic + 4)); }

const Bytes SHORT_START = encrypted_start(INI_SHORT_MAGIC);
const Bytes LONG_START = encrypted_start(INI_LONG_MAGIC);

// 0 when data starts as an envelope does (a tag and its form's three check bytes), 1 when
// shorter than 7 bytes, else 2.
unsigned model_recognise(const unsigned char* data, size_t n) {
    if (n < 7) return 1;
    const Bytes* start = data[0] == INI_SHORT_TAG ? &SHORT_START : data[0] == INI_LONG_TAG ? &LONG_START : nullptr;
    if (start != nullptr && std::memcmp(data + 1, start->data() + 1, 3) == 0) return 0;
    return 2;
}

uint64_t load_le(const Bytes& bytes, size_t at, unsigned width) {
    uint64_t value = 0;
    for (unsigned k = width; k-- > 0;)
        value = value << 8 | bytes[at + k];
    return value;
}

// The payload of the envelope data, or nothing when it is none.
std::optional<Bytes> model_undo(const unsigned char* data, size_t n) {
    if (n < 7 || (data[0] != INI_SHORT_TAG && data[0] != INI_LONG_TAG)) return std::nullopt;
    Bytes frame(data, data + n);
    frame[0] = (data[0] == INI_SHORT_TAG ? SHORT_START : LONG_START)[0];
    frame = model_decrypt(frame);
    if (std::memcmp(frame.data(), INI_SHORT_MAGIC, 4) == 0 && load_le(frame, 4, 2) + 6 == n)
        return Bytes(frame.begin() + 6, frame.end());
    if (n >= 8 && std::memcmp(frame.data(), INI_LONG_MAGIC, 4) == 0 && load_le(frame, 4, 4) + 8 == n)
        return Bytes(frame.begin() + 8, frame.end());
    return std::nullopt;
}

bool model_signature(const unsigned char* data) { return std::memcmp(data + 1, INI_CRYPT_SIG + 1, 7) == 0; }

// Bytes of ids before the trailing byte. With the user bit alone the host id is
// written all the same, and this implementation takes both off.
unsigned model_id_bytes(unsigned char flags) { return (flags & 4) != 0 ? 8 : (flags & 2) != 0 ? 4 : 0; }

struct Decryption {
    unsigned result = 0;
    an_ini_file_encrypted_flag kind = INI_NOT_DECRYPTABLE;
    bool plain = false;          // size untouched
    bool out_untouched = false;  // and out as well: the data was no envelope
    bool zeroed = false;         // an id mismatch: the text is zero bytes
    std::string text;
};

Decryption model_decrypt_file(const unsigned char* data, size_t n, size_t capacity) {
    Decryption expected;
    if (capacity < n) return expected;
    unsigned char flags = 1;
    const bool headered = n >= 9 && (data[0] & 6) != 0 && model_signature(data);
    if (headered) {
        flags = data[0];
        if ((flags & 1) == 0) return expected;
        data += 8;
        n -= 8;
    }
    Decryption plain{1, INI_PLAIN, true, true, false, {}};
    if (model_recognise(data, n) != 0) return headered ? expected : plain;
    // A failed undo has used out as its work area.
    plain.out_untouched = false;
    const std::optional<Bytes> payload = model_undo(data, n);
    // A payload too short for its trailing byte and ids is a damaged envelope.
    if (!payload || payload->size() < model_id_bytes(flags) + 1) return headered ? expected : plain;
    const size_t length = payload->size() - 1 - model_id_bytes(flags);
    const size_t user_at = payload->size() - 5;
    const size_t host_at = (flags & 4) != 0 ? payload->size() - 9 : payload->size() - 5;
    const bool mismatch = ((flags & 4) != 0 && load_le(*payload, user_at, 4) != USER_ID) ||
                          ((flags & 2) != 0 && load_le(*payload, host_at, 4) != HOST_ID);
    expected.text.assign(payload->begin(), payload->begin() + static_cast<long>(length));
    if (mismatch) {
        expected.zeroed = true;
        return expected;
    }
    expected.result = 1;
    expected.kind = INI_ENCRYPTED;
    return expected;
}

bool model_recognised_header(const unsigned char* data, size_t n) {
    if (n <= 8) return false;
    const signed char flags = static_cast<signed char>(data[0]);
    return model_signature(data) && (flags & 6) != 0 && flags < 8;
}

an_ini_file_encrypted_flag model_is_encrypted(const unsigned char* data, size_t n) {
    if (model_recognised_header(data, n)) {
        data += 8;
        n -= 8;
    }
    return model_recognise(data, n) == 0 ? INI_ENCRYPTED : INI_PLAIN;
}

// What IniDecryptBlock gives for the hexadecimal text of data: nothing for NULL.
std::optional<std::string> model_decrypt_block(const Bytes& data) {
    const unsigned char* bytes = data.data();
    size_t n = data.size();
    const bool headered = model_recognised_header(bytes, n);
    if (headered || model_recognise(bytes, n) == 0) {
        if (headered && model_recognise(bytes + 8, n - 8) != 0) return std::nullopt;
        const Decryption d = model_decrypt_file(bytes, n, n);
        if (d.kind == INI_ENCRYPTED) return std::string(d.text.c_str());
        if (d.zeroed) return std::string();
        return std::nullopt;
    }
    // The legacy scramble, undone; the text ends at its own NUL.
    std::string text;
    unsigned char previous = 0;
    for (size_t k = 0; k < n; ++k) {
        text += static_cast<char>(bytes[k] ^ INI_LEGACY_KEY[k % 14] ^ previous);
        previous = bytes[k];
    }
    return std::string(text.c_str());
}

// ---- Building frames from the input. ----

void store_le(Bytes& bytes, uint64_t value, unsigned width) {
    for (unsigned k = 0; k < width; ++k)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * k)));
}

// Builds a frame from the input; sound is set when it was built without a
// fault (right magic, length, tag and signature, a trailing byte, and a header
// only with bit 0 and a binding bit in its flags).
Bytes build_frame(FuzzInput& input, bool& sound) {
    const uint8_t shape = input.byte();
    const uint8_t header_flags = input.byte();
    const uint8_t ids = input.byte();
    sound = (shape & 0xFC) == 0 && (ids & 16) == 0 &&
            ((shape & 1) == 0 || ((header_flags & 1) != 0 && (header_flags & 6) != 0));
    const int8_t length_change = static_cast<int8_t>(input.byte());
    const uint8_t trailing = input.byte();
    const bool headered = (shape & 1) != 0;
    const bool long_form = (shape & 2) != 0;
    const Bytes text = input.rest();

    Bytes payload = text;
    const unsigned char flags = headered ? header_flags : 1;
    if ((ids & 1) != 0 || (flags & 6) != 0) store_le(payload, (ids & 2) != 0 ? HOST_ID + 1 : HOST_ID, 4);
    if ((ids & 4) != 0 || (flags & 4) != 0) store_le(payload, (ids & 8) != 0 ? USER_ID ^ 0x100 : USER_ID, 4);
    if ((ids & 16) == 0) payload.push_back(trailing);

    Bytes frame(long_form ? INI_LONG_MAGIC : INI_SHORT_MAGIC, (long_form ? INI_LONG_MAGIC : INI_SHORT_MAGIC) + 4);
    if ((shape & 4) != 0) frame[shape >> 6] ^= 0x20;  // a wrong magic
    const uint64_t length = payload.size() + ((shape & 8) != 0 ? length_change : 0);
    store_le(frame, length, long_form ? 4 : 2);
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame = model_encrypt(frame);
    const uint8_t tag_choice = (shape >> 4) & 3;
    frame[0] = tag_choice == 0   ? (long_form ? INI_LONG_TAG : INI_SHORT_TAG)
               : tag_choice == 1 ? (long_form ? INI_SHORT_TAG : INI_LONG_TAG)
               : tag_choice == 2 ? trailing
                                 : frame[0];
    if (!headered) return frame;
    Bytes bound(INI_CRYPT_SIG, INI_CRYPT_SIG + 8);
    bound[0] = header_flags;
    if ((shape & 0x80) != 0 && (shape & 0x40) != 0) bound[1 + (trailing % 7)] ^= 1;  // a wrong signature
    bound.insert(bound.end(), frame.begin(), frame.end());
    return bound;
}

// ---- The checks. ----

void check_decrypt(const Bytes& data, unsigned capacity) {
    // An exact-size copy, so that reading past the data shows to the address sanitizer.
    const std::vector<char> exact(data.begin(), data.end());
    const unsigned n = static_cast<unsigned>(exact.size());
    constexpr char UNTOUCHED = 'u';
    GuardedBuffer out(capacity);
    std::memset(out.data(), UNTOUCHED, capacity);
    unsigned size = capacity;
    an_ini_file_encrypted_flag kind = INI_PLAIN;
    const unsigned result = decryptIniFile(exact.data(), n, out.data(), &size, &kind);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "decryptIniFile wrote past its output");

    const Decryption expected = model_decrypt_file(data.data(), data.size(), capacity);
    if (result != expected.result || kind != expected.kind)
        fuzz_fail(TARGET_NAME, "decryptIniFile answers result " + std::to_string(result) + " kind " +
                                   std::to_string(kind) + ", the model " + std::to_string(expected.result) + " kind " +
                                   std::to_string(expected.kind));
    if (expected.plain) {
        if (size != capacity) fuzz_fail(TARGET_NAME, "plain data changed the size");
        if (expected.out_untouched && std::string(out.data(), capacity) != std::string(capacity, UNTOUCHED))
            fuzz_fail(TARGET_NAME, "plain data touched the output");
        return;
    }
    if (expected.kind == INI_ENCRYPTED || expected.zeroed) {
        const std::string want = expected.zeroed ? std::string(expected.text.size(), '\0') : expected.text;
        if (size != want.size() || size >= capacity || std::string(out.data(), size) != want ||
            out.data()[size] != '\0')
            fuzz_fail(TARGET_NAME, expected.zeroed ? "an id mismatch did not leave a zeroed text"
                                                   : "the decrypted text differs from the model's");
    }
}

void check_recognisers(const Bytes& data) {
    const std::vector<char> exact(data.begin(), data.end());
    const unsigned n = static_cast<unsigned>(exact.size());
    // NULL data is a case of its own; empty data is not NULL.
    if (IsIniDataEncrypted(n == 0 ? "" : exact.data(), n) != model_is_encrypted(data.data(), data.size()))
        fuzz_fail(TARGET_NAME, "IsIniDataEncrypted differs from the model");
    if (CCBIRT(reinterpret_cast<const unsigned char*>(exact.data()), n) != model_recognise(data.data(), data.size()))
        fuzz_fail(TARGET_NAME, "CCBIRT differs from the model");
}

void check_block_of(const Bytes& data) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : data) {
        hex += DIGITS[byte >> 4];
        hex += DIGITS[byte & 15];
    }
    char* text = IniDecryptBlock(hex.c_str());
    const std::optional<std::string> expected = model_decrypt_block(data);
    if ((text != nullptr) != expected.has_value() || (text != nullptr && *expected != text))
        fuzz_fail(TARGET_NAME, "IniDecryptBlock differs from the model");
    ut_free(text);
}

void check_hex_block(const std::string& hex) {
    char* text = IniDecryptBlock(hex.c_str());
    if (text != nullptr) (void)std::strlen(text);
    ut_free(text);
}

void check_round_trip(const Bytes& data, uint8_t flags) {
    flags |= 1;
    const char* text = reinterpret_cast<const char*>(data.data());
    const unsigned len = static_cast<unsigned>(data.size());
    unsigned needed = 0;
    encryptIniFile(text, len, nullptr, &needed, flags);
    if (needed == 0) fuzz_fail(TARGET_NAME, "no size for an encryption");
    std::vector<char> sealed(needed);
    unsigned size = needed;
    if (encryptIniFile(text, len, sealed.data(), &size, flags) != 1 || size != needed)
        fuzz_fail(TARGET_NAME, "encryptIniFile failed with the needed size");
    std::vector<char> out(needed);
    an_ini_file_encrypted_flag kind = INI_PLAIN;
    if (decryptIniFile(sealed.data(), needed, out.data(), &size, &kind) != 1 || kind != INI_ENCRYPTED)
        fuzz_fail(TARGET_NAME, "own encryption not decrypted");
    if (size != len || (len != 0 && std::memcmp(out.data(), text, len) != 0))
        fuzz_fail(TARGET_NAME, "round trip changed the text");
}

// The block reader takes a header only when its flags byte, read as a signed
// char, is below 8; blocks written with other bound flags are not read back.
bool block_header_is_read_back(uint8_t flags) { return (flags & 6) == 0 || static_cast<signed char>(flags) < 8; }

void check_block_round_trip(const std::string& text, uint8_t flags) {
    char* hex = IniEncryptBlock(text.c_str(), flags);
    const bool refused = flags != 0 && (flags & 1) == 0;
    if ((hex == nullptr) != refused) fuzz_fail(TARGET_NAME, "IniEncryptBlock refused or accepted wrongly");
    if (hex == nullptr) return;
    if (!block_header_is_read_back(flags)) {
        ut_free(hex);
        return;
    }
    char* back = IniDecryptBlock(hex);
    if (back == nullptr || text != back) fuzz_fail(TARGET_NAME, "block round trip changed the text");
    ut_free(back);
    ut_free(hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    set_identity_providers_for_testing(fixed_host_id, fixed_effective_user_id);
    FuzzInput input(data, size);
    const uint8_t mode = input.byte();
    if ((mode & 1) != 0) {
        bool sound = false;
        const Bytes frame = build_frame(input, sound);
        // The model must open what it built soundly, or its other answers prove nothing.
        const Decryption own = model_decrypt_file(frame.data(), frame.size(), frame.size());
        if (sound && own.kind != INI_ENCRYPTED && !own.zeroed)
            fuzz_fail(TARGET_NAME, "the model cannot open its frame");
        // Mostly room for the data; sometimes one byte less.
        const unsigned length = static_cast<unsigned>(frame.size());
        const unsigned capacity = (mode & 2) != 0 ? length - 1 : length + 1;
        check_decrypt(frame, capacity);
        check_recognisers(frame);
        check_block_of(frame);
        return 0;
    }
    const uint8_t flags = input.byte();
    const Bytes rest = input.rest();
    check_decrypt(rest, static_cast<unsigned>(rest.size()));
    check_recognisers(rest);
    check_block_of(rest);
    const std::string text(rest.begin(), rest.end());
    check_hex_block(text.c_str());
    check_round_trip(rest, flags);
    check_block_round_trip(text.c_str(), flags);
    return 0;
}
