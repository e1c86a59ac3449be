// A host id and an effective user id that the INI binding tests choose.
#pragma once

#include <cstdint>

// Makes the library see host_id and effective_user_id while it lives; the
// system's answers come back when it ends.
class PresentedIdentity {
public:
    PresentedIdentity(uint32_t host_id, uint32_t effective_user_id);
    ~PresentedIdentity();
    PresentedIdentity(const PresentedIdentity&) = delete;
    PresentedIdentity& operator=(const PresentedIdentity&) = delete;
};
