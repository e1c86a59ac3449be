// Sets the process umask for the life of one test.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

class UmaskGuard {
public:
    // Sets the umask to mask; the destructor puts the previous one back.
    explicit UmaskGuard(mode_t mask) : saved_(umask(mask)) {}
    ~UmaskGuard() { umask(saved_); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t saved_;
};
