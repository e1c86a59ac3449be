// The bytes of a POSIX ACL as Linux keeps it in an extended attribute, for
// tests that serve an ACL through the seam or set one on a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/posix/posixacl.h"

// The id of the entries that name no one: the owner's, the owning group's,
// the mask and the others'.
constexpr uint32_t ACL_NO_ID = 0xffffffff;

// The attribute's value for entries (in the order the system keeps them: by
// tag, then id): version 2, then tag, permissions and id of each entry,
// little-endian.
std::string acl_attribute(const std::vector<a_posix_acl_entry>& entries);
