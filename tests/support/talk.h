// A byte channel between a test and a child it forked.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

// Single bytes between the test and a child it forked, over a socket pair:
// the child reports, the test tells it to go on. Each side closes the other's
// end, so a side that ended is heard as the byte 0, and telling it something
// raises no SIGPIPE.
class Talk {
public:
    Talk() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_) != 0) std::abort();
    }
    ~Talk() {
        for (int fd : ends_)
            if (fd != -1) ::close(fd);
    }
    Talk(const Talk&) = delete;
    Talk& operator=(const Talk&) = delete;

    void become_child() { keep_only(CHILD); }
    void become_parent() { keep_only(PARENT); }
    void tell(char byte) { (void)!::send(ends_[kept_], &byte, 1, MSG_NOSIGNAL); }
    char hear() {
        char byte = 0;
        while (::recv(ends_[kept_], &byte, 1, 0) == -1 && errno == EINTR) {
        }
        return byte;
    }

private:
    static constexpr int PARENT = 0, CHILD = 1;
    void keep_only(int side) {
        ::close(ends_[1 - side]);
        ends_[1 - side] = -1;
        kept_ = side;
    }

    int ends_[2];
    int kept_ = PARENT;
};
