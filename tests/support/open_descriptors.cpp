/*
 * Lists /proc/self/fd and counts its entries, skipping the dot entries.
 */
#include "support/open_descriptors.h"

#include <dirent.h>

int open_descriptor_count() {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(folder);
    // Drops the descriptor opendir holds.
    return count - 1;
}
