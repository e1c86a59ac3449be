// Registration of suspendable items with their owner.
#include "core/utsuspendable.h"

UTSuspendable::~UTSuspendable() {
    // Only an item with an owner can ever be registered.
    if (owner != nullptr) {
        Deregister();
    }
}

void UTSuspendable::Register() {
    if (registered != 0 || owner == nullptr) {
        return;
    }
    // Inserting right after the sentinel: the old front item's prev is set before sentinel.next is
    // overwritten.
    c_utils_link& sentinel = owner->sentinel;
    next = sentinel.next;
    sentinel.next->prev = this;
    prev = &sentinel;
    sentinel.next = this;
    registered = 1;
}

void UTSuspendable::Deregister() {
    if (registered == 0) {
        return;
    }
    unlink();
    registered = 0;
}
