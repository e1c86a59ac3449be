/*
 * Keeps each reported wait in a fixed array of slots claimed through an atomic counter, so note
 * takes no lock. The constructor clears the slots and hooks observe into lwp_wait_observer, and
 * the destructor unhooks it. count reads the counter and scans the slots, and await polls count
 * each millisecond.
 */
#include "support/wait_watch.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/lwp_mutex.h"

namespace {

// The waits noted, without a lock: a thread may note while another forks.
constexpr int KEPT_WAITS = 256;
std::atomic<const void*> waits_on[KEPT_WAITS];
std::atomic<int> waits_begun{0};

void observe(const void* waited_for) { WaitWatch::note(waited_for); }

}  // namespace

WaitWatch::WaitWatch() {
    for (std::atomic<const void*>& what : waits_on)
        what = nullptr;
    waits_begun = 0;
    lwp_wait_observer = observe;
}

WaitWatch::~WaitWatch() { lwp_wait_observer = nullptr; }

void WaitWatch::note(const void* what) {
    // fetch_add gives each caller its own slot. Past KEPT_WAITS a wait is still counted but not
    // kept, so count(nullptr) keeps rising while count(what) sees only the first 256.
    const int slot = waits_begun.fetch_add(1);
    if (slot < KEPT_WAITS) waits_on[slot] = what;
}

int WaitWatch::count(const void* what) const {
    const int begun = waits_begun.load();
    if (what == nullptr) return begun;
    int matching = 0;
    for (int slot = 0; slot < begun && slot < KEPT_WAITS; ++slot)
        if (waits_on[slot].load() == what) ++matching;
    return matching;
}

bool WaitWatch::await(int count_wanted, const void* what) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count(what) < count_wanted) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
