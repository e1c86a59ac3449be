// Host id and effective user id over gethostid(3) and geteuid(2).
#include "platform/host_identity.h"

#include <unistd.h>

namespace {

uint32_t system_host_id() { return static_cast<uint32_t>(gethostid()); }

uint32_t system_effective_user_id() { return static_cast<uint32_t>(geteuid()); }

// The current_* functions always call through these pointers, so a test override takes effect on
// the very next call.
IdentityProvider host_id_provider = system_host_id;
IdentityProvider effective_user_id_provider = system_effective_user_id;

}  // namespace

uint32_t current_host_id() { return host_id_provider(); }

uint32_t current_effective_user_id() { return effective_user_id_provider(); }

void set_identity_providers_for_testing(IdentityProvider host_id, IdentityProvider effective_user_id) {
    // A null argument restores the system source for that id only, so each id can be overridden or
    // restored on its own.
    host_id_provider = host_id != nullptr ? host_id : system_host_id;
    effective_user_id_provider = effective_user_id != nullptr ? effective_user_id : system_effective_user_id;
}
