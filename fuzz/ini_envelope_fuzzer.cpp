// The encrypted INI envelope. Oracles: decrypting, recognising and reading as
// a hexadecimal block any bytes stays inside the data and the output buffer,
// and a decrypted text is NUL-terminated within it; encrypting any text with
// any flags byte that has bit 0 set and decrypting the result gives the text
// back with kind 1, and so does the block API for the flags its reader takes.
//
// Input: a flags byte, then the data (or text).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/ini_envelope.h"
#include "config/inicrypt.h"
#include "core/utmem.h"
#include "fuzz_support.h"
#include "platform/host_identity.h"

namespace {

constexpr const char* TARGET_NAME = "ini_envelope";

// Fixed ids, so a run never waits on the system's host id lookup.
uint32_t fixed_host_id() { return 0x0BADC0DE; }
uint32_t fixed_effective_user_id() { return 4242; }

void check_decrypt(const std::vector<unsigned char>& data) {
    // An exact-size copy, so that reading past the data shows to the address sanitizer.
    const std::vector<char> exact(data.begin(), data.end());
    const unsigned n = static_cast<unsigned>(exact.size());
    GuardedBuffer out(n);
    unsigned size = n;
    an_ini_file_encrypted_flag kind = INI_PLAIN;
    const unsigned result = decryptIniFile(exact.data(), n, out.data(), &size, &kind);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "decryptIniFile wrote past its output");
    if (result != (kind != INI_NOT_DECRYPTABLE ? 1u : 0u)) fuzz_fail(TARGET_NAME, "result disagrees with kind");
    if (kind == INI_ENCRYPTED && (size >= n || out.data()[size] != '\0'))
        fuzz_fail(TARGET_NAME, "decrypted text not NUL-terminated within the output");
    if (kind == INI_PLAIN && size != n) fuzz_fail(TARGET_NAME, "plain data changed the size");
    (void)IsIniDataEncrypted(exact.data(), n);
    (void)CCBIRT(reinterpret_cast<const unsigned char*>(exact.data()), n);
}

void check_hex_block(const std::string& hex) {
    char* text = IniDecryptBlock(hex.c_str());
    if (text != nullptr) (void)std::strlen(text);
    ut_free(text);
}

void check_round_trip(const std::vector<unsigned char>& data, uint8_t flags) {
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
    const uint8_t flags = input.byte();
    const std::vector<unsigned char> rest = input.rest();
    check_decrypt(rest);
    const std::string text(rest.begin(), rest.end());
    check_hex_block(text.c_str());
    check_round_trip(rest, flags);
    check_block_round_trip(text.c_str(), flags);
    return 0;
}
