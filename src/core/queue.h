// First-in, first-out queues over intrusive links. A queue record is any
// record that begins with a_queue_link (next, then prev); the head is such a
// record too. An empty queue is a head whose links point to itself.
#pragma once

struct a_queue_link {
    a_queue_link* next;
    a_queue_link* prev;
};

// Links element directly after head.
void Q_insert(void* head, void* element);

// Unlinks and returns the element inserted longest ago (the one at head's
// prev). Returns NULL when the queue is empty or head's prev is NULL. The
// returned element's own links are left as they were.
void* Q_element(void* head);

// Unlinks element from its queue; its own links are left as they were.
void Q_remove(void* element);
