// The permission bits of files the programs under test leave behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

// The permission bits (07777) of the file at path; 0 and a failed test when
// it cannot be read.
inline mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}
