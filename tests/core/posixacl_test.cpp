// The access ACL through the seam: reading it (absent, unreadable, not of the
// layout Linux keeps, out of memory), giving it to another file or taking
// every ACL from it, and the retries of interrupted attribute calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/posix/posixacl.h"
#include "core/posix/posixsyscalls.h"
#include "core/utmem.h"
#include "failing_allocator.h"

namespace {

constexpr int FROM_FD = 41;
constexpr int TO_FD = 42;

// An ACL as Linux keeps it: version 2, then per entry tag, permissions and id
// (little-endian): the owner rw, user 1000 r, the group r, the mask rw, others nothing.
const std::string FIVE_ENTRIES(
    "\x02\0\0\0"
    "\x01\0\x06\0\xff\xff\xff\xff"
    "\x02\0\x04\0\xe8\x03\0\0"
    "\x04\0\x04\0\xff\xff\xff\xff"
    "\x10\0\x06\0\xff\xff\xff\xff"
    "\x20\0\0\0\xff\xff\xff\xff",
    44);

// The access ACL the stand-ins keep for the file open on FROM_FD, the faults
// they give, and what they were asked to do to the file open on TO_FD.
struct Attributes {
    std::optional<std::string> acl;          // the attribute's value; none: no such attribute
    // Served only to reads with a nonzero size, so a value that changes between the size query and
    // the read can be faked.
    std::optional<std::string> acl_at_read;  // the value the read finds, when it changed since the size query
    int size_error = 0;                      // errno of the size query
    int read_error = 0;                      // errno of the read of the value
    int set_error = 0;                       // errno of the set
    int remove_error = 0;                    // errno of the removal
    // One counter for get, set and remove alike: each call takes one and fails with EINTR until
    // the counter reaches zero.
    int interruptions = 0;                   // calls that fail with EINTR first, of every kind
    // When set, a successful read of the value arms the allocator to fail its next allocation, one
    // made after the attribute's bytes were allocated and read.
    FailingAllocatorState* fail_allocation_after_read = nullptr;
    std::vector<std::string> calls;  // "get <fd> <name>", "set <fd> <name> <flags>", "remove <fd> <name>"
    std::string value_set;
};

Attributes attributes;

bool interrupted() {
    if (attributes.interruptions == 0) return false;
    --attributes.interruptions;
    errno = EINTR;
    return true;
}

ssize_t fail_with(int error) {
    errno = error;
    return -1;
}

// A size of 0 is a size query, as with the real call. It meets size_error and always the original
// value, while a nonzero size meets read_error and acl_at_read when that is set. An absent value
// gives ENODATA, and a buffer too small gives ERANGE.
ssize_t fgetxattr_stand_in(int fd, const char* name, void* value, size_t size) {
    attributes.calls.push_back("get " + std::to_string(fd) + " " + name);
    if (interrupted()) return -1;
    const int error = size == 0 ? attributes.size_error : attributes.read_error;
    if (error != 0) return fail_with(error);
    const std::optional<std::string>& acl =
        size == 0 || !attributes.acl_at_read ? attributes.acl : attributes.acl_at_read;
    if (!acl) return fail_with(ENODATA);
    if (size == 0) return static_cast<ssize_t>(acl->size());
    if (size < acl->size()) return fail_with(ERANGE);
    std::memcpy(value, acl->data(), acl->size());
    // Armed only after the copy, so the allocation that fails is one made after the read, not the
    // buffer's.
    if (attributes.fail_allocation_after_read != nullptr) attributes.fail_allocation_after_read->failures_left = 1;
    return static_cast<ssize_t>(acl->size());
}

int fsetxattr_stand_in(int fd, const char* name, const void* value, size_t size, int flags) {
    // The flags are logged so a copy can be seen to pass 0, a set that neither requires nor
    // forbids an existing attribute.
    attributes.calls.push_back("set " + std::to_string(fd) + " " + name + " " + std::to_string(flags));
    if (interrupted()) return -1;
    if (attributes.set_error != 0) return static_cast<int>(fail_with(attributes.set_error));
    attributes.value_set.assign(static_cast<const char*>(value), size);
    return 0;
}

int fremovexattr_stand_in(int fd, const char* name) {
    attributes.calls.push_back("remove " + std::to_string(fd) + " " + name);
    if (interrupted()) return -1;
    return attributes.remove_error != 0 ? static_cast<int>(fail_with(attributes.remove_error)) : 0;
}

class PosixAcl : public ::testing::Test {
protected:
    PosixAcl() { attributes = Attributes(); }

    // Reads the ACL of FROM_FD; the entries, or none, go to entries.
    int read_acl() {
        // Both start as values the call must overwrite. A read that finds no ACL has to leave list
        // null and count 0, or got_list turns true and the loop reads 99 entries.
        a_posix_acl_entry* list = reinterpret_cast<a_posix_acl_entry*>(1);
        unsigned count = 99;
        errno = 0;
        const int result = _posix_read_access_acl(FROM_FD, &list, &count);
        error = errno;
        got_list = list != nullptr;
        entries.clear();
        for (unsigned k = 0; k < count; ++k)
            entries.emplace_back(list[k].tag, list[k].permissions, list[k].id);
        // The caller owns the returned list and frees it with ut_free.
        ut_free(list);
        return result;
    }

    ScopedOverride<decltype(posix_syscalls.fgetxattr)> get{posix_syscalls.fgetxattr, &fgetxattr_stand_in};
    ScopedOverride<decltype(posix_syscalls.fsetxattr)> set{posix_syscalls.fsetxattr, &fsetxattr_stand_in};
    ScopedOverride<decltype(posix_syscalls.fremovexattr)> remove{posix_syscalls.fremovexattr, &fremovexattr_stand_in};
    std::vector<std::tuple<unsigned, unsigned, uint32_t>> entries;  // tag, permissions, id
    bool got_list = false;
    int error = 0;
};

TEST_F(PosixAcl, ReadsTheEntriesOfTheAccessAclInTheSystemsOrder) {
    attributes.acl = FIVE_ENTRIES;
    // Both interrupted gets are retried, so the log holds four: the two EINTR attempts, then the
    // size query and the read.
    attributes.interruptions = 2;
    ASSERT_EQ(read_acl(), 0);
    EXPECT_EQ(entries, (decltype(entries){{POSIX_ACL_USER_OBJ, 6, 0xFFFFFFFF},
                                          {POSIX_ACL_USER, 4, 1000},
                                          {POSIX_ACL_GROUP_OBJ, 4, 0xFFFFFFFF},
                                          {POSIX_ACL_MASK, 6, 0xFFFFFFFF},
                                          {POSIX_ACL_OTHER, 0, 0xFFFFFFFF}}));
    EXPECT_EQ(attributes.calls, std::vector<std::string>(4, "get 41 system.posix_acl_access"));
}

// An attribute that is absent, unsupported or empty, or one that vanished or emptied between the
// two calls, means no ACL: 0 with no list. A failure in either call gives -1 with its errno. A
// value that grew from 44 to 52 bytes no longer fits the buffer sized by the first query, so the
// read's ERANGE is returned.
TEST_F(PosixAcl, AFileWithoutAnAclHasNoneAndAFailureToReadItIsAnError) {
    const struct {
        const char* what;
        std::optional<std::string> acl;
        std::optional<std::string> acl_at_read;
        int size_error;
        int read_error;
        int result;
        int error;
    } cases[] = {
        {"no attribute", std::nullopt, std::nullopt, 0, 0, 0, 0},
        {"a file system without ACLs", std::nullopt, std::nullopt, ENOTSUP, 0, 0, 0},
        {"an empty attribute", std::string(), std::nullopt, 0, 0, 0, 0},
        {"the attribute went between the calls", FIVE_ENTRIES, std::nullopt, 0, ENODATA, 0, 0},
        {"the attribute emptied between the calls", FIVE_ENTRIES, std::string(), 0, 0, 0, 0},
        {"the size cannot be read", FIVE_ENTRIES, std::nullopt, EIO, 0, -1, EIO},
        {"the value cannot be read", FIVE_ENTRIES, std::nullopt, 0, EIO, -1, EIO},
        {"the attribute grew between the calls", FIVE_ENTRIES, FIVE_ENTRIES + std::string(8, '\0'), 0, 0, -1, ERANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attributes.acl = c.acl;
        attributes.acl_at_read = c.acl_at_read;
        attributes.size_error = c.size_error;
        attributes.read_error = c.read_error;
        EXPECT_EQ(read_acl(), c.result);
        if (c.result != 0) {
            EXPECT_EQ(error, c.error);
        }
        // Every case, failing or not, must leave the list null and no entries.
        EXPECT_FALSE(got_list);
        EXPECT_TRUE(entries.empty());
    }
}

TEST_F(PosixAcl, AnAttributeOfAnotherLayoutIsRefused) {
    const struct {
        const char* what;
        std::string acl;
        unsigned entries;
    } cases[] = {
        {"the version alone", std::string("\x02\0\0\0", 4), 0},
        {"one entry", FIVE_ENTRIES.substr(0, 12), 1},
        {"shorter than the version", std::string("\x02\0\0", 3), 0},
        {"a part entry", FIVE_ENTRIES.substr(0, 11), 0},
        {"an entry and a part", FIVE_ENTRIES.substr(0, 13), 0},
        {"version 1", std::string("\x01\0\0\0", 4) + FIVE_ENTRIES.substr(4, 8), 0},
        {"version 3", std::string("\x03\0\0\0", 4) + FIVE_ENTRIES.substr(4, 8), 0},
        {"version 2 in its high byte", std::string("\0\0\0\x02", 4) + FIVE_ENTRIES.substr(4, 8), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        attributes.acl = c.acl;
        // Accepted means at least the 4-byte version, a whole number of 8-byte entries, and byte 0
        // equal to 2 with byte 3 zero. For example, 12 bytes give one entry, while 11 and 13 leave
        // 7 and 1 stray bytes and are refused.
        const bool accepted = c.acl.size() >= 4 && (c.acl.size() - 4) % 8 == 0 && c.acl[0] == 2 && c.acl[3] == 0;
        EXPECT_EQ(read_acl(), accepted ? 0 : -1);
        if (!accepted) {
            EXPECT_EQ(error, EINVAL);
        }
        EXPECT_EQ(entries.size(), c.entries);
        // A list comes back only when there are entries, so the version alone reads as success
        // with none.
        EXPECT_EQ(got_list, c.entries > 0);
    }
}

TEST_F(PosixAcl, WithoutMemoryTheReadFailsWithEnomem) {
    attributes.acl = FIVE_ENTRIES;
    // false fails the first allocation, the buffer for the attribute's bytes; true lets it succeed
    // and fails the one after the read, for the entries' array.
    for (const bool entries_fail : {false, true}) {
        SCOPED_TRACE(entries_fail ? "the entries' array" : "the attribute's bytes");
        FailingAllocator allocator;
        if (entries_fail) {
            attributes.fail_allocation_after_read = &allocator.state();
        } else {
            allocator.state().failures_left = 1;
        }
        EXPECT_EQ(read_acl(), -1);
        EXPECT_EQ(error, ENOMEM);
        EXPECT_FALSE(got_list);
        // The allocator lives only for this pass, so the pointer to its state is cleared before it
        // would dangle.
        attributes.fail_allocation_after_read = nullptr;
    }
}

// A copy reads the source's ACL and sets the same bytes on the target with flags 0. With no ACL
// the target's is removed, and a removal that finds none (ENODATA) or no ACL support (ENOTSUP)
// still succeeds. A failure to read stops before any set.
TEST_F(PosixAcl, CopyGivesTheOtherFileTheSameAclOrTakesItsOwnAway) {
    const struct {
        const char* what;
        std::optional<std::string> acl;
        int read_error;
        int set_error;
        int remove_error;
        int result;
        int error;
        std::vector<std::string> calls;
    } cases[] = {
        {"an ACL is copied",
         FIVE_ENTRIES,
         0,
         0,
         0,
         0,
         0,
         {"get 41 system.posix_acl_access", "get 41 system.posix_acl_access", "set 42 system.posix_acl_access 0"}},
        {"an ACL that cannot be set", FIVE_ENTRIES, 0, EPERM, 0, -1, EPERM, {}},
        {"no ACL takes the other file's",
         std::nullopt,
         0,
         0,
         0,
         0,
         0,
         {"get 41 system.posix_acl_access", "remove 42 system.posix_acl_access"}},
        {"no ACL and the other file has none", std::nullopt, 0, 0, ENODATA, 0, 0, {}},
        {"no ACL on a file system without", std::nullopt, 0, 0, ENOTSUP, 0, 0, {}},
        {"no ACL and the other file's cannot be removed", std::nullopt, 0, 0, EPERM, -1, EPERM, {}},
        {"an ACL that cannot be read",
         FIVE_ENTRIES,
         EIO,
         0,
         0,
         -1,
         EIO,
         {"get 41 system.posix_acl_access", "get 41 system.posix_acl_access"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, which also empties the call log and value_set.
        attributes = Attributes();
        attributes.acl = c.acl;
        attributes.read_error = c.read_error;
        attributes.set_error = c.set_error;
        attributes.remove_error = c.remove_error;
        errno = 0;
        EXPECT_EQ(_posix_copy_access_acl(FROM_FD, TO_FD), c.result);
        if (c.result != 0) {
            EXPECT_EQ(errno, c.error);
        }
        // Only rows with a listed sequence check the calls.
        if (!c.calls.empty()) {
            EXPECT_EQ(attributes.calls, c.calls);
        }
        EXPECT_EQ(attributes.value_set, c.acl && c.set_error == 0 && c.read_error == 0 ? *c.acl : "");
    }
}

// With one interruption armed before each call, set and remove each appear twice in the log: the
// EINTR attempt and its retry.
TEST_F(PosixAcl, InterruptedSetsAndRemovalsAreRetried) {
    attributes.acl = FIVE_ENTRIES;
    attributes.interruptions = 1;
    EXPECT_EQ(_posix_fsetxattr(TO_FD, "user.x", "ab", 2, 0), 0);
    EXPECT_EQ(attributes.value_set, "ab");
    attributes.interruptions = 1;
    EXPECT_EQ(_posix_fremovexattr(TO_FD, "user.x"), 0);
    EXPECT_EQ(attributes.calls,
              (std::vector<std::string>{"set 42 user.x 0", "set 42 user.x 0", "remove 42 user.x", "remove 42 user.x"}));
}

}  // namespace
