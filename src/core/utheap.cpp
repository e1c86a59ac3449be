/*
 * Owns blocks handed over by AutoFree, which pushes each onto a mutex-guarded singly linked list;
 * the destructor walks that list, freeing blocks newest first.
 */
#include "core/utheap.h"

#include <new>

#include "core/utfatal.h"
#include "core/utmem.h"

UTHeap::~UTHeap() {
    while (head_ != nullptr) {
        Node* node = head_;
        ut_free(node->block);
        head_ = node->next;
        delete node;
    }
}

void UTHeap::AutoFree(void* block) {
    Node* node = new (std::nothrow) Node{block, nullptr};
    if (node == nullptr) {
        ut_fatal("Out of memory (UTHeap)");
        return;
    }
    // The node is allocated before locking, so the lock covers only the two-pointer push.
    LwpMutexLock lock(&mutex_);
    node->next = head_;
    head_ = node;
}
