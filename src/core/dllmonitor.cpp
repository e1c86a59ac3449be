// DLLLoadingMonitor: load on the first reference, unload after the last.
#include "core/utdll.h"

// Counts users under one mutex: the first init loads, and the fini that brings the count back to
// zero unloads, clears and resets state.
DLLLoadingMonitor::DLLLoadingMonitor() : state(0), reference_count(0), mutex() { _clear(); }

DLLLoadingMonitor::~DLLLoadingMonitor() { _clear(); }

unsigned DLLLoadingMonitor::init() {
    LwpMutexLock lock(&mutex);
    ++reference_count;
    // A failed first load drops the count back to 0, so the next init tries the load again.
    if (reference_count == 1 && !_do_load()) {
        reference_count = 0;
        return 0;
    }
    return 1;
}

void DLLLoadingMonitor::fini() {
    LwpMutexLock lock(&mutex);
    // A fini without a matching init is ignored, so the count never goes below zero.
    if (reference_count == 0) return;
    if (--reference_count == 0) {
        _do_unload();
        _clear();
        state = 0;
    }
}

void DLLLoadingMonitor::_clear() {}

unsigned DLLLoadingMonitor::_do_load() { return 1; }

void DLLLoadingMonitor::_do_unload() {}
