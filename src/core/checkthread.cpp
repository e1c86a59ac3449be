// The thread probe and the ELF class of a file.
#include "core/checkthread.h"

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <pthread.h>

#include "core/posix/posixio.h"
#include "core/utdll.h"

namespace {

// IsThreaded's answer, computed once. No lock: the first call comes during
// start-up, while the process has one thread.
uint32_t g_is_threaded_known = 0;
uint32_t g_is_threaded = 0;

using TasksAnswer = unsigned (*)();
using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using ThreadJoin = int (*)(pthread_t, void**);

// Body of the probe thread: returns at once.
void* ODBCThreadMain(void*) { return nullptr; }

// 1 when a thread can be created (and is joined), 0 when the thread entry
// points are not loaded or the creation fails.
unsigned probe_thread() {
    const auto create = reinterpret_cast<ThreadCreate>(UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "pthread_create"));
    const auto join = reinterpret_cast<ThreadJoin>(UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "pthread_join"));
    if (create == nullptr || join == nullptr) return 0;
    pthread_t thread;
    if (create(&thread, nullptr, ODBCThreadMain, nullptr) != 0) return 0;
    join(thread, nullptr);
    return 1;
}

// Size of a 32-bit ELF header: all the probe reads.
constexpr unsigned ELF_PROBE_SIZE = 52;

}  // namespace

unsigned IsThreaded() {
    if (g_is_threaded_known) return g_is_threaded;
    const auto tasks_answer =
        reinterpret_cast<TasksAnswer>(UTGetProcAddress(UT_DLL_ALL_LOADED_OBJECTS, "OS_IsThreadedQXTasks"));
    g_is_threaded = tasks_answer != nullptr ? tasks_answer() : probe_thread();
    g_is_threaded_known = 1;
    return g_is_threaded;
}

void UTFileBitnessInfo::getBitnessInfo(const char* path) {
    bitness = 0;
    if (path == nullptr) return;
    unsigned char* header = static_cast<unsigned char*>(std::malloc(ELF_PROBE_SIZE));
    if (header == nullptr) return;
    const int fd = _posix_open(path, O_RDONLY, 0);
    int got = -1;
    if (fd >= 0) {
        got = _posix_read(fd, header, ELF_PROBE_SIZE);
        _posix_close(fd);
    }
    if (got > EI_CLASS && std::memcmp(header, ELFMAG, SELFMAG) == 0) {
        if (header[EI_CLASS] == ELFCLASS32) bitness = 32;
        if (header[EI_CLASS] == ELFCLASS64) bitness = 64;
    }
    std::free(header);
}

bool UTFileBitnessInfo::is_process_class() const { return bitness == sizeof(void*) * 8; }
