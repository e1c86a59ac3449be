// The machine's host id and the process's effective user id, as the 32-bit
// values that bound files carry. Tests may replace either source.
#pragma once

#include <cstdint>

using IdentityProvider = uint32_t (*)();

// The low 32 bits of gethostid(), or the answer of the provider set for tests.
uint32_t current_host_id();

// geteuid(), or the answer of the provider set for tests.
uint32_t current_effective_user_id();

// Makes current_host_id and current_effective_user_id answer the given
// providers; NULL restores the system's answer. For tests only.
void set_identity_providers_for_testing(IdentityProvider host_id, IdentityProvider effective_user_id);
