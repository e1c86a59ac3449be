/*
 * Exercises three containers. The first is the intrusive doubly linked list of c_utils_link nodes
 * around the sentinel of c_utils_list_base. The second is the Q_ queue over records holding an
 * a_queue_link, and the third is ut_stack of unsigned long values. FailingAllocator counts malloc
 * and realloc calls, records the last requested size and fails a set number of upcoming
 * allocations, so tests can see block sizes and growth steps. Cases that make an allocation fail
 * run in a child process, where the printed out-of-memory message is checked on stdout.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/queue.h"
#include "core/utlist.h"
#include "core/utstack.h"
#include "failing_allocator.h"
#include "support/child_process.h"

namespace {

// ---- c_utils_link / c_utils_list_base

struct NamedNode : c_utils_link {
    // Deriving from c_utils_link lets the list hold the node itself. The helpers below cast links
    // back to NamedNode, so only NamedNode objects may be appended here.
    explicit NamedNode(std::string node_name) : name(std::move(node_name)) {}
    std::string name;
};

std::string names_of(const c_utils_list_base& list) {
    std::string names;
    // The walk stops on reaching the sentinel again. The sentinel is not a NamedNode and must
    // never be cast.
    for (const c_utils_link* node = list.sentinel.next; node != &list.sentinel; node = node->next) {
        names += static_cast<const NamedNode*>(node)->name;
    }
    return names;
}

std::string names_backwards(const c_utils_list_base& list) {
    std::string names;
    // Walking prev links on their own checks that append kept both directions consistent.
    for (const c_utils_link* node = list.sentinel.prev; node != &list.sentinel; node = node->prev) {
        names += static_cast<const NamedNode*>(node)->name;
    }
    return names;
}

TEST(UtList, NewNodeAndEmptyListLinkToThemselves) {
    c_utils_link node;
    EXPECT_EQ(node.next, &node);
    EXPECT_EQ(node.prev, &node);
    c_utils_list_base list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.sentinel.next, &list.sentinel);
    EXPECT_EQ(list.sentinel.prev, &list.sentinel);
}

TEST(UtList, AppendKeepsOrderInBothDirections) {
    c_utils_list_base list;
    NamedNode a("a"), b("b"), c("c");
    list.append(&a);
    list.append(&b);
    list.append(&c);
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(names_of(list), "abc");
    EXPECT_EQ(names_backwards(list), "cba");
}

TEST(UtList, DestroyingANodeRemovesItFromItsList) {
    c_utils_list_base list;
    NamedNode a("a"), c("c");
    list.append(&a);
    {
        NamedNode b("b");
        list.append(&b);
        list.append(&c);
        EXPECT_EQ(names_of(list), "abc");
    }
    // Leaving the scope destroyed b, and its destructor joined a and c in both directions.
    EXPECT_EQ(names_of(list), "ac");
    EXPECT_EQ(names_backwards(list), "ca");
}

TEST(UtList, UnlinkLeavesTheNodeAlone) {
    c_utils_list_base list;
    NamedNode a("a"), b("b");
    list.append(&a);
    list.append(&b);
    // unlink sets the node back to pointing at itself, the same state as a new node.
    a.unlink();
    EXPECT_EQ(a.next, &a);
    EXPECT_EQ(a.prev, &a);
    EXPECT_EQ(names_of(list), "b");
    b.unlink();
    EXPECT_TRUE(list.empty());
}

TEST(UtList, CopyOfALinkedNodeIsInNoList) {
    c_utils_list_base list;
    NamedNode a("a");
    list.append(&a);
    // Neither copy construction nor assignment takes over the links, so the list still holds only
    // a.
    NamedNode copy(a);
    EXPECT_EQ(copy.next, &copy);
    EXPECT_EQ(copy.prev, &copy);
    NamedNode other("o");
    other = a;
    EXPECT_EQ(other.next, &other);
    EXPECT_EQ(names_of(list), "a");
}

TEST(UtList, HeapNodesGoThroughUtAllocAndDeleteUnlinks) {
    FailingAllocator allocator;
    c_utils_list_base* list = new c_utils_list_base;
    ASSERT_NE(list, nullptr);
    c_utils_link* first = new NamedNode("x");
    c_utils_link* second = new NamedNode("y");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // There are three allocations: the list and the two nodes, the last of exactly
    // sizeof(NamedNode).
    EXPECT_EQ(allocator.state().malloc_calls, 3u);
    EXPECT_EQ(allocator.state().last_size, sizeof(NamedNode));
    list->append(first);
    list->append(second);
    // A list that owns its elements deletes them through the virtual destructor.
    while (!list->empty()) {
        // Each delete unlinks the first element through its destructor, which moves the loop on.
        // Without that unlinking, sentinel.next would never change and the loop would not end.
        delete list->sentinel.next;
    }
    delete list;
}

TEST(UtList, FailedAllocationGivesNullWithoutConstructing) {
    ChildResult child = run_in_child([] {
        FailingAllocator allocator;
        // The next allocation fails. new then yields nullptr instead of throwing, and the
        // NamedNode constructor never runs.
        allocator.state().failures_left = 1;
        NamedNode* node = new NamedNode("never");
        return node == nullptr ? 0 : 1;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.err;
    EXPECT_EQ(child.out, "Out of memory (ut_alloc)\n");
}

// ---- queue

struct QueueRecord {
    // link is the first member, so a record and its link share one address. The tests compare
    // Q_element results with record addresses.
    a_queue_link link;
    char name;
};

TEST(Queue, EmptyHeadGivesNoElement) {
    // A head linked to itself is an empty queue, and the null-linked head below is treated as
    // empty too.
    QueueRecord head = {{&head.link, &head.link}, 'h'};
    EXPECT_EQ(Q_element(&head), nullptr);
    QueueRecord unset_head = {{nullptr, nullptr}, 'u'};
    EXPECT_EQ(Q_element(&unset_head), nullptr);
}

TEST(Queue, ElementsLeaveInTheOrderTheyCame) {
    QueueRecord head = {{&head.link, &head.link}, 'h'};
    QueueRecord a = {{nullptr, nullptr}, 'a'};
    QueueRecord b = {{nullptr, nullptr}, 'b'};
    QueueRecord c = {{nullptr, nullptr}, 'c'};
    // Q_insert links the new record right after head, and Q_element takes the one at head.prev. So
    // head.next is the newest and head.prev the oldest: after a then b, the ring runs head, b, a.
    Q_insert(&head, &a);
    Q_insert(&head, &b);
    EXPECT_EQ(head.link.next, &b.link);
    EXPECT_EQ(b.link.next, &a.link);
    EXPECT_EQ(a.link.next, &head.link);
    EXPECT_EQ(head.link.prev, &a.link);
    EXPECT_EQ(Q_element(&head), &a);
    // The taken element keeps its own links.
    EXPECT_EQ(a.link.next, &head.link);
    EXPECT_EQ(a.link.prev, &b.link);
    Q_insert(&head, &c);
    EXPECT_EQ(Q_element(&head), &b);
    EXPECT_EQ(Q_element(&head), &c);
    EXPECT_EQ(Q_element(&head), nullptr);
    EXPECT_EQ(head.link.next, &head.link);
    EXPECT_EQ(head.link.prev, &head.link);
}

TEST(Queue, RemoveUnlinksFromTheMiddle) {
    QueueRecord head = {{&head.link, &head.link}, 'h'};
    QueueRecord a = {{nullptr, nullptr}, 'a'};
    QueueRecord b = {{nullptr, nullptr}, 'b'};
    QueueRecord c = {{nullptr, nullptr}, 'c'};
    Q_insert(&head, &a);
    Q_insert(&head, &b);
    Q_insert(&head, &c);
    // Q_remove closes the gap between c and a but leaves b's own links pointing at its old
    // neighbours.
    Q_remove(&b);
    EXPECT_EQ(b.link.next, &a.link);
    EXPECT_EQ(b.link.prev, &c.link);
    EXPECT_EQ(Q_element(&head), &a);
    EXPECT_EQ(Q_element(&head), &c);
    EXPECT_EQ(Q_element(&head), nullptr);
}

// ---- ut_stack

TEST(UtStack, GrowsByFiveWhenAPushWouldFillTheBlock) {
    FailingAllocator allocator;
    // Capacity 0 takes a default block of five words.
    ut_stack stack(0);
    EXPECT_EQ(allocator.state().malloc_calls, 1u);
    EXPECT_EQ(allocator.state().last_size, 5 * sizeof(unsigned long));
    for (unsigned long value = 1; value <= 4; ++value) {
        EXPECT_EQ(stack.push(value), 1u);
    }
    EXPECT_EQ(allocator.state().realloc_calls, 0u);
    // A push grows the block when it would make the count equal the block size. The fifth value
    // into five slots grows the block to 10, and the tenth grows it to 15, each time by five.
    EXPECT_EQ(stack.push(5), 1u);
    EXPECT_EQ(allocator.state().realloc_calls, 1u);
    EXPECT_EQ(allocator.state().last_size, 10 * sizeof(unsigned long));
    for (unsigned long value = 6; value <= 9; ++value) {
        EXPECT_EQ(stack.push(value), 1u);
    }
    EXPECT_EQ(allocator.state().realloc_calls, 1u);
    EXPECT_EQ(stack.push(10), 1u);
    EXPECT_EQ(allocator.state().realloc_calls, 2u);
    EXPECT_EQ(allocator.state().last_size, 15 * sizeof(unsigned long));
    unsigned long out = 0;
    // Values come back last in, first out. top reads without removing, so each value is seen by
    // both top and pop.
    for (unsigned long expected = 10; expected >= 1; --expected) {
        EXPECT_EQ(stack.top(&out), 1u);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(stack.pop(&out), 1u);
        EXPECT_EQ(out, expected);
    }
}

TEST(UtStack, GivenCapacityIsKeptAndOneSlotStaysFree) {
    FailingAllocator allocator;
    ut_stack one(1);
    // A given capacity is used as it is, here one slot. The first push would fill that slot, so
    // the block grows to 1 + 5 = 6 slots.
    EXPECT_EQ(allocator.state().last_size, sizeof(unsigned long));
    EXPECT_EQ(one.push(0xFFFFFFFFFFFFFFFFul), 1u);
    EXPECT_EQ(allocator.state().last_size, 6 * sizeof(unsigned long));
    unsigned long out = 0;
    EXPECT_EQ(one.pop(&out), 1u);
    EXPECT_EQ(out, 0xFFFFFFFFFFFFFFFFul);
}

TEST(UtStack, EmptyStackLeavesTheOutputAlone) {
    ut_stack stack(3);
    unsigned long out = 42;
    // A pop or top that fails returns 0 and leaves out untouched.
    EXPECT_EQ(stack.pop(&out), 0u);
    EXPECT_EQ(stack.top(&out), 0u);
    EXPECT_EQ(out, 42u);
    EXPECT_EQ(stack.push(7), 1u);
    EXPECT_EQ(stack.pop(&out), 1u);
    EXPECT_EQ(stack.pop(&out), 0u);
    EXPECT_EQ(out, 7u);
}

TEST(UtStack, FailedGrowthGivesUpTheEntriesWithoutLeaking) {
    ChildResult child = run_in_child([]() -> int {
        {
            // This block ends before std::exit, which does not unwind the stack, so the stack and
            // allocator destructors run first.
            FailingAllocator allocator;
            // With capacity 2, pushing 1 leaves one slot free. Pushing 2 would fill the block and
            // needs growth, which fails.
            ut_stack stack(2);
            std::vector<unsigned> results;
            results.push_back(stack.push(1));
            allocator.state().failures_left = 1;
            results.push_back(stack.push(2));
            unsigned long out = 42;
            // After the failed growth the stack holds nothing and refuses all further work. push,
            // pop and top all give 0, printed as "10000", and out keeps 42.
            results.push_back(stack.push(3));
            results.push_back(stack.pop(&out));
            results.push_back(stack.top(&out));
            // The results go to stderr because stdout carries the out-of-memory message.
            std::fprintf(stderr, "%u%u%u%u%u out=%lu", results[0], results[1], results[2], results[3], results[4], out);
        }
        // A normal exit lets the sanitizer build's leak check see the old block.
        std::exit(0);
    });
    EXPECT_TRUE(child.exited_with(0)) << child.err;
    EXPECT_EQ(child.err, "10000 out=42");
    // A failed realloc prints the message without "(ut_alloc)", unlike a failed first block.
    EXPECT_EQ(child.out, "Out of memory\n");
}

TEST(UtStack, FailedFirstBlockMakesEveryOperationFail) {
    ChildResult child = run_in_child([] {
        FailingAllocator allocator;
        allocator.state().failures_left = 1;
        // A failed first block leaves a stack on which every operation returns 0.
        ut_stack stack(0);
        unsigned long out = 42;
        return stack.push(1) == 0 && stack.pop(&out) == 0 && stack.top(&out) == 0 && out == 42 ? 0 : 1;
    });
    EXPECT_TRUE(child.exited_with(0)) << child.err;
    EXPECT_EQ(child.out, "Out of memory (ut_alloc)\n");
}

TEST(UtStack, CapacityBeyond32BitBytesAllocatesNothing) {
    FailingAllocator allocator;
    // 2^31 slots of 8-byte unsigned long need 2^34 bytes, beyond a 32-bit byte count. So no malloc
    // is attempted and push fails.
    ut_stack stack(1ul << 31);
    unsigned long out = 0;
    EXPECT_EQ(stack.push(1), 0u);
    EXPECT_EQ(stack.pop(&out), 0u);
    EXPECT_EQ(allocator.state().malloc_calls, 0u);
}

}  // namespace
