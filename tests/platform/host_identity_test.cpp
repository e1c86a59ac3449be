// The host id and effective user id, and the providers that tests put in their place.
#include "platform/host_identity.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

uint32_t other_host() { return 0xFEEDFACE; }
uint32_t other_user() { return 77; }

TEST(HostIdentity, AnswersAreTheSystemsIdsAsThirtyTwoBits) {
    EXPECT_EQ(current_host_id(), static_cast<uint32_t>(gethostid()));
    EXPECT_EQ(current_effective_user_id(), static_cast<uint32_t>(geteuid()));
}

TEST(HostIdentity, ProvidersReplaceTheAnswersUntilRestored) {
    set_identity_providers_for_testing(other_host, other_user);
    EXPECT_EQ(current_host_id(), 0xFEEDFACEu);
    EXPECT_EQ(current_effective_user_id(), 77u);
    set_identity_providers_for_testing(nullptr, nullptr);
    EXPECT_EQ(current_effective_user_id(), static_cast<uint32_t>(geteuid()));
}

}  // namespace
