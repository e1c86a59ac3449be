// The thread probe, and the ELF class (bitness) of a file on disk.
#pragma once

#include <cstdint>

// Decides once per process whether it may use threads: the tasks library's
// OS_IsThreadedQXTasks answer when that entry point is loaded (returned unchanged),
// else 1 when a probe thread could be created and joined, else 0. Later calls
// return the cached answer.
unsigned IsThreaded();

// The bitness of an ELF file: 32, 64, or 0 when the file is no ELF or cannot be read.
class UTFileBitnessInfo {
public:
    // Sets bitness from the class byte of the file's ELF identification; 0 when
    // the file cannot be opened or read or does not start with the ELF magic.
    void getBitnessInfo(const char* path);

    // True when bitness is the ELF class of this process (64 on x86-64): the
    // libraries this process can load.
    bool is_process_class() const;

    uint32_t bitness = 0;
};
