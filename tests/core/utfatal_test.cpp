#include "core/utfatal.h"

#include <cstring>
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

// In a private mount namespace, a socket of ours stands in for /dev/log, so
// the child reads back exactly what reaches the system log. A process that is
// not root takes a user namespace of its own to be allowed the mounts. Answers
// the datagram, or a line starting with "skip:" when the namespace cannot be made.
std::string log_datagram_of(const char* message) {
    ChildResult child = run_in_child([message] {
        const int user_namespace = running_as_root() ? 0 : CLONE_NEWUSER;
        if (unshare(user_namespace | CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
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
