// The library's own stat record, filled by every _posix_* and dynio64_* stat call.
#pragma once

#include <cstdint>

struct a_posix_statbuf {
    uint64_t device;
    uint64_t inode;
    uint32_t mode;   // type and permission bits, as st_mode
    uint32_t owner;  // user id
    uint32_t group;  // group id
    int64_t size;    // bytes
    // Seconds since 1970-01-01 UTC, whole seconds; 64-bit so that
    // time stamps after 2038 are kept rather than refused.
    int64_t access_time;
    int64_t modification_time;
    int64_t change_time;
    // The sub-second part of modification_time, so that two changes within
    // one second can be told apart.
    int64_t modification_nanoseconds;
};
