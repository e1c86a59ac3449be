// Light-weight process mutexes and conditions: a small non-recursive mutex
// and a condition over pthread. A zero-initialised or default-constructed
// lwp_mutex_t or lwp_cond_t is ready to use, so objects built before main (and
// statics) need no set-up call. Debug builds use an error-checking mutex, so
// relocking or unlocking a mutex the caller does not hold is reported instead
// of deadlocking.
#pragma once

#include <cerrno>
#include <pthread.h>

#ifdef NDEBUG
#define KORVA_LWP_MUTEX_INITIALIZER PTHREAD_MUTEX_INITIALIZER
#else
#define KORVA_LWP_MUTEX_INITIALIZER PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP
#endif

struct lwp_mutex_t {
    pthread_mutex_t native = KORVA_LWP_MUTEX_INITIALIZER;
};

struct lwp_cond_t {
    pthread_cond_t native = PTHREAD_COND_INITIALIZER;
};

// The seam of the waits: when set, called by a thread about to wait, with what
// it waits for (the mutex another thread holds, or the condition). Tests set it
// to learn that a thread has begun to wait; it is NULL otherwise.
extern void (*lwp_wait_observer)(const void* waited_for);

// Takes the mutex, waiting while another thread holds it.
// Returns 0, or an errno value (EDEADLK in debug builds when the caller holds it already).
inline int _lwp_mutex_lock(lwp_mutex_t* mutex) {
    if (lwp_wait_observer != nullptr) {
        const int tried = pthread_mutex_trylock(&mutex->native);
        if (tried != EBUSY) return tried;
        lwp_wait_observer(mutex);
    }
    return pthread_mutex_lock(&mutex->native);
}

// Releases the mutex. Returns 0, or an errno value (EPERM in debug builds when
// the caller does not hold it).
inline int _lwp_mutex_unlock(lwp_mutex_t* mutex) { return pthread_mutex_unlock(&mutex->native); }

// Waits on the condition, letting go of mutex (which the caller holds) until
// woken, then taking it again. A wake may come without a broadcast: the caller
// tests its condition again. Returns 0, or an errno value.
inline int _lwp_cond_wait(lwp_cond_t* cond, lwp_mutex_t* mutex) {
    if (lwp_wait_observer != nullptr) lwp_wait_observer(cond);
    return pthread_cond_wait(&cond->native, &mutex->native);
}

// Wakes every thread waiting on the condition. Returns 0, or an errno value.
inline int _lwp_cond_broadcast(lwp_cond_t* cond) { return pthread_cond_broadcast(&cond->native); }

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
