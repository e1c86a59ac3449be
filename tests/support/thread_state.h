// What a thread of the test process is doing, as the kernel shows it: for a
// test that must wait until another thread blocks (on a mutex, say) before it
// goes on.
#pragma once

#include <sys/types.h>

// True when the thread tid of this process is asleep (state S), false when
// it runs, or when it has ended.
bool thread_is_asleep(pid_t tid);
