// A pool that takes ownership of separately allocated blocks and frees them
// all together when it is destroyed. Every UTString embeds one, so blocks tied
// to a string's lifetime can be handed to the string's heap.
#pragma once

#include "platform/lwp_mutex.h"

class UTHeap {
public:
    // An empty heap with an unlocked mutex.
    UTHeap() = default;

    // Frees every registered block with ut_free, the most recently registered
    // first. Takes no lock: no AutoFree may run while the heap is destroyed.
    ~UTHeap();

    UTHeap(const UTHeap&) = delete;
    UTHeap& operator=(const UTHeap&) = delete;

    // Takes ownership of a block from ut_alloc/ut_realloc; it is freed when the
    // heap is destroyed. NULL is accepted and freeing it later does nothing.
    // Safe to call from several threads at once. When no bookkeeping node can be
    // allocated, "Out of memory (UTHeap)" goes to ut_fatal and the block stays the caller's.
    void AutoFree(void* block);

private:
    struct Node {
        void* block;
        Node* next;
    };

    lwp_mutex_t mutex_;
    Node* head_ = nullptr;
};
