#include "core/utfatal.h"

#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/unprivileged.h"

namespace {

TEST(UtFatal, WritesTheMessageLiterallyToStandardOutputAndReturns) {
    const struct {
        const char* message;
        const char* expected;
    } cases[] = {
        {"Out of memory", "Out of memory\n"},
        {nullptr, "Unknown error\n"},
        {"100%s done %d%n", "100%s done %d%n\n"},
        {"", "\n"},
    };
    for (const auto& c : cases) {
        ChildResult child = run_in_child([&c] {
            ut_fatal(c.message);
            return 7;  // reached only when ut_fatal returns
        });
        EXPECT_TRUE(child.exited_with(7)) << child.err;
        EXPECT_EQ(child.out, c.expected);
    }
}

// Writes text to the file at path with one write. False when that fails.
bool write_whole(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return written;
}

// Gives the process a mount namespace of its own. A process that is not root
// first takes a user namespace, keeping its user and group ids there, where it
// may mount. False when the namespaces cannot be made.
bool enter_private_mount_namespace() {
    if (running_as_root()) return unshare(CLONE_NEWNS) == 0;
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && write_whole("/proc/self/setgroups", "deny") &&
           write_whole("/proc/self/uid_map", uid + " " + uid + " 1") &&
           write_whole("/proc/self/gid_map", gid + " " + gid + " 1");
}

// In a private mount namespace, a socket of ours stands in for /dev/log, so
// the child reads back exactly what reaches the system log. Answers the datagram,
// or a line starting with "skip:" when the namespace cannot be made.
std::string log_datagram_of(const char* message) {
    ChildResult child = run_in_child([message] {
        if (!enter_private_mount_namespace() || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0) {
            std::fputs("skip: no private mount namespace", stderr);
            return 0;
        }
        int receiver = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "/dev/log");
        if (receiver < 0 || bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::fputs("skip: cannot bind /dev/log", stderr);
            return 0;
        }
        ut_fatal(message);
        char datagram[2048];
        ssize_t got = recv(receiver, datagram, sizeof datagram, MSG_DONTWAIT);
        if (got > 0) std::fwrite(datagram, 1, static_cast<size_t>(got), stderr);
        return 0;
    });
    return child.err;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(UtFatal, LogsAtUserErrorUnderKorvaneWithTheMessageNeverUsedAsFormat) {
    const std::string datagram = log_datagram_of("disk %s gone %d");
    if (datagram.rfind("skip:", 0) == 0) GTEST_SKIP() << datagram;
    // <11> is facility user (8) + level error (3).
    EXPECT_EQ(datagram.rfind("<11>", 0), 0u) << datagram;
    EXPECT_TRUE(ends_with(datagram, "Korvane: disk %s gone %d")) << datagram;
}

TEST(UtFatal, LogsUnknownErrorForANullMessage) {
    const std::string datagram = log_datagram_of(nullptr);
    if (datagram.rfind("skip:", 0) == 0) GTEST_SKIP() << datagram;
    EXPECT_TRUE(ends_with(datagram, "Korvane: Unknown error")) << datagram;
}

}  // namespace
