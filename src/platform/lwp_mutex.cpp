// The seam of the waits (see lwp_mutex.h).
#include "platform/lwp_mutex.h"

void (*lwp_wait_observer)(const void* waited_for) = nullptr;
