// A host id and an effective user id that the INI binding tests choose, and
// the golden encrypted files written for them.
#pragma once

#include <cstdint>
#include <string>

// The identity the envelope tests present; the golden encrypted files were
// written for it (tools/write_ini_envelope_fixtures.py).
constexpr uint32_t TEST_HOST_ID = 0x12345678;
constexpr uint32_t TEST_USER_ID = 1000;

// The path of the golden encrypted file `name` in the INI fixtures folder.
std::string golden_file_path(const char* name);

// Makes the library see host_id and effective_user_id while it lives; the
// system's answers come back when it ends.
class PresentedIdentity {
public:
    PresentedIdentity(uint32_t host_id, uint32_t effective_user_id);
    ~PresentedIdentity();
    PresentedIdentity(const PresentedIdentity&) = delete;
    PresentedIdentity& operator=(const PresentedIdentity&) = delete;
};
