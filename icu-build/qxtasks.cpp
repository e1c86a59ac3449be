// The tasks library that both programs link. Of it the utility library needs
// only OS_IsThreadedQXTasks, which the thread probe finds by name at run time.

// Non-zero: the process runs threaded. Programs of this build always use POSIX
// threads, so the answer is always 1.
extern "C" __attribute__((visibility("default"))) unsigned OS_IsThreadedQXTasks(void) { return 1; }
