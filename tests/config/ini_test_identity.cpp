/*
 * Stores the host and user ids given to a PresentedIdentity in file-local globals, and registers
 * two functions that return them as the library's identity providers.
 */
#include "ini_test_identity.h"

#include "platform/host_identity.h"

namespace {

uint32_t presented_host_id = 0;
uint32_t presented_effective_user_id = 0;

uint32_t host_id() { return presented_host_id; }
uint32_t effective_user_id() { return presented_effective_user_id; }

}  // namespace

PresentedIdentity::PresentedIdentity(uint32_t host, uint32_t user) {
    presented_host_id = host;
    presented_effective_user_id = user;
    set_identity_providers_for_testing(host_id, effective_user_id);
}

// Both providers go back to nullptr even while another PresentedIdentity still lives.
PresentedIdentity::~PresentedIdentity() { set_identity_providers_for_testing(nullptr, nullptr); }

std::string golden_file_path(const char* name) { return std::string(KORVA_INI_FIXTURES) + "/" + name; }
