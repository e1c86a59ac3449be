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
    // For a device node: the number of the device it stands for, as st_rdev.
    uint64_t special_device;
    // How many names the file has (hard links).
    uint64_t link_count;
};

// Copies a system status record (struct stat or struct stat64) into the library's.
template <typename SystemRecord>
void fill_posix_statbuf(const SystemRecord& record, a_posix_statbuf* st) {
    st->device = record.st_dev;
    st->inode = record.st_ino;
    st->mode = record.st_mode;
    st->owner = record.st_uid;
    st->group = record.st_gid;
    st->size = record.st_size;
    st->access_time = record.st_atim.tv_sec;
    st->modification_time = record.st_mtim.tv_sec;
    st->change_time = record.st_ctim.tv_sec;
    st->modification_nanoseconds = record.st_mtim.tv_nsec;
    st->special_device = record.st_rdev;
    st->link_count = record.st_nlink;
}
