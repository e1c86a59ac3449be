// Intrusive doubly linked lists: a node, c_utils_link, and a list head,
// c_utils_list_base, whose embedded sentinel node closes the ring. Nodes,
// heads and every class derived from them are allocated with ut_alloc.
#pragma once

#include <cstddef>

class c_utils_link {
public:
    c_utils_link() : next(this), prev(this) {}

    // A copy is a lone node: list membership is never copied.
    c_utils_link(const c_utils_link&) : next(this), prev(this) {}

    // Assignment leaves both nodes' links as they are.
    c_utils_link& operator=(const c_utils_link&) { return *this; }

    // Unlinks the node from its list; a lone node stays linked to itself.
    virtual ~c_utils_link();

    // Class-level allocation over ut_alloc/ut_free. Returns NULL when the
    // allocation fails (the object is then not constructed).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Removes the node from its ring (prev.next = next; next.prev = prev) and
    // links it to itself.
    void unlink();

    c_utils_link* next;
    c_utils_link* prev;
};

class c_utils_list_base {
public:
    c_utils_list_base() = default;

    // Leaves the elements alone; a list that owns its elements deletes them
    // first. Destroying the sentinel detaches any elements left from it.
    virtual ~c_utils_list_base();

    // Class-level allocation over ut_alloc/ut_free. Returns NULL when the
    // allocation fails (the object is then not constructed).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Links node, which must be in no list, at the tail of the list.
    void append(c_utils_link* node) {
        node->prev = sentinel.prev;
        sentinel.prev->next = node;
        node->next = &sentinel;
        sentinel.prev = node;
    }

    // True when the list holds no element.
    bool empty() const { return sentinel.next == &sentinel; }

    // The ring: the first element is sentinel.next, the last sentinel.prev;
    // iteration stops on reaching &sentinel again.
    c_utils_link sentinel;
};
