// FIFO queues over records that begin with a next and a prev pointer.
#include "core/queue.h"

namespace {

a_queue_link* as_link(void* record) { return static_cast<a_queue_link*>(record); }

// Detaches link from its neighbours; its own links stay as they were.
void detach(a_queue_link* link) {
    link->next->prev = link->prev;
    link->prev->next = link->next;
}

}  // namespace

void Q_insert(void* head, void* element) {
    a_queue_link* head_link = as_link(head);
    a_queue_link* new_link = as_link(element);
    new_link->next = head_link->next;
    new_link->prev = head_link;
    head_link->next->prev = new_link;
    head_link->next = new_link;
}

void* Q_element(void* head) {
    a_queue_link* head_link = as_link(head);
    a_queue_link* oldest = head_link->prev;
    if (oldest == nullptr || oldest == head_link) {
        return nullptr;
    }
    detach(oldest);
    return oldest;
}

void Q_remove(void* element) { detach(as_link(element)); }
