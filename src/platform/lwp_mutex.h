// Light-weight process mutexes: a small non-recursive mutex over pthread.
// A zero-initialised or default-constructed lwp_mutex_t is ready to use, so
// objects built before main (and statics) need no set-up call. Debug builds
// use an error-checking mutex, so relocking or unlocking a mutex the caller
// does not hold is reported instead of deadlocking.
#pragma once

#include <pthread.h>

#ifdef NDEBUG
#define KORVA_LWP_MUTEX_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#else
#define KORVA_LWP_MUTEX_INITIALIZER PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP
#endif

struct lwp_mutex_t {
    pthread_mutex_t native = KORVA_LWP_MUTEX_INITIALIZER;
};

// Takes the mutex, waiting while another thread holds it.
// Returns 0, or an errno value (EDEADLK in debug builds when the caller holds it already).
inline int _lwp_mutex_lock(lwp_mutex_t* mutex) { return pthread_mutex_lock(&mutex->native); }

// Releases the mutex. Returns 0, or an errno value (EPERM in debug builds when
// the caller does not hold it).
inline int _lwp_mutex_unlock(lwp_mutex_t* mutex) { return pthread_mutex_unlock(&mutex->native); }

// Holds a mutex for the lifetime of a scope.
class LwpMutexLock {
public:
    explicit LwpMutexLock(lwp_mutex_t* mutex) : mutex_(mutex) { _lwp_mutex_lock(mutex_); }
    ~LwpMutexLock() { _lwp_mutex_unlock(mutex_); }
    LwpMutexLock(const LwpMutexLock&) = delete;
    LwpMutexLock& operator=(const LwpMutexLock&) = delete;

private:
    lwp_mutex_t* mutex_;
};
