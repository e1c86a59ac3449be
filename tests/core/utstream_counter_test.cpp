/*
 * Tests the suspendable-item links and the four stream counters, which wrap an inner stream and
 * tally the bytes that pass through it. The UTSuspendable cases call Register and Deregister
 * against an owner list and read the list back through items_of. The counter cases read or write
 * through a memory stream or a small buffer stream, then check count, eof and where the inner
 * cursor ends up. The buffered counters are also checked as suspendable parts: do_suspend saves
 * the window, and do_resume follows an inner counter that its owner has moved on.
 */
#include "core/utstream_counter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/utsuspendable.h"

namespace {

// A suspendable item that records its resumptions.
class RecordingItem : public UTSuspendable {
public:
    explicit RecordingItem(c_utils_list_base* owner_list) : UTSuspendable(owner_list) {}
    void do_suspend() override {}
    void do_resume() override { ++resumed; }
    // Raised by each do_resume call.
    int resumed = 0;
};

// The items of a list, front first.
std::string items_of(c_utils_list_base& list, const RecordingItem& a, const RecordingItem& b) {
    std::string order;
    // The list is circular through its sentinel, so the walk stops when it comes back to it, and
    // an empty list gives the empty string; any node other than a or b shows up as '?'.
    for (c_utils_link* node = list.sentinel.next; node != &list.sentinel; node = node->next) {
        order += node == &a ? "a" : node == &b ? "b" : "?";
    }
    return order;
}

TEST(UTSuspendable, RegisterLinksOnceAtTheFrontAndDeregisterUnlinks) {
    c_utils_list_base owner;
    RecordingItem a(&owner);
    RecordingItem b(&owner);
    a.Register();
    // A second Register on an item that is already linked must leave a single link and keep
    // registered at 1.
    a.Register();
    EXPECT_EQ(items_of(owner, a, b), "a");
    EXPECT_EQ(a.registered, 1);
    b.Register();
    // b is registered after a but comes first, which shows that Register links at the front.
    EXPECT_EQ(items_of(owner, a, b), "ba");
    a.Deregister();
    EXPECT_EQ(items_of(owner, a, b), "b");
    EXPECT_EQ(a.registered, 0);
    // Deregistering an item that is no longer linked leaves the list and the count as they were.
    a.Deregister();
    EXPECT_EQ(items_of(owner, a, b), "b");
}

TEST(UTSuspendable, DestroyingARegisteredItemLeavesTheOwnersListIntact) {
    c_utils_list_base owner;
    RecordingItem a(&owner);
    {
        RecordingItem b(&owner);
        a.Register();
        b.Register();
    }
    // b's destructor has unlinked it, so a is now the only node, with both sentinel links pointing
    // at it.
    EXPECT_EQ(owner.sentinel.next, &a);
    EXPECT_EQ(owner.sentinel.prev, &a);
    EXPECT_EQ(a.next, &owner.sentinel);
}

TEST(UTSuspendable, RegisterWithoutAnOwnerDoesNothing) {
    RecordingItem lone(nullptr);
    // With no owner list the item stays linked to itself and registered stays 0.
    lone.Register();
    EXPECT_EQ(lone.registered, 0);
    EXPECT_EQ(lone.next, &lone);
    EXPECT_EQ(lone.prev, &lone);
}

TEST(UTIStreamCounter, CountsEveryByteAndEndsWithTheInnerStream) {
    const char data[] = "0123456789";
    UTBufIStream inner(data, 10);
    UTIStreamCounter counter(inner);
    unsigned char piece[4];
    std::string read;
    // The loop ends only when the counter picks up the inner stream's end: for 10 bytes in reads
    // of 4 the reads get 4, 4 and 2, and the short third read ends both streams.
    while (!counter.eof) {
        const unsigned got = counter.do_get(piece, 4);
        read.append(reinterpret_cast<const char*>(piece), got);
    }
    EXPECT_EQ(read, "0123456789");
    EXPECT_EQ(counter.count, 10u);
    EXPECT_EQ(inner.eof, 1u);
}

TEST(UTOStreamCounter, CountsWhatTheInnerStreamTook) {
    unsigned char block[8] = {};
    UTBufOStream inner(block, sizeof block);
    UTOStreamCounter counter(inner);
    EXPECT_EQ(counter.do_put(reinterpret_cast<const unsigned char*>("abcde"), 5), 5u);
    EXPECT_EQ(counter.eof, 0u);
    // Only 3 of the second 5 bytes fit the 8-byte block, so the counter returns 3, counts 8 in all
    // and takes the inner stream's end.
    EXPECT_EQ(counter.do_put(reinterpret_cast<const unsigned char*>("fghij"), 5), 3u);
    EXPECT_EQ(counter.count, 8u);
    EXPECT_EQ(counter.eof, 1u);
    EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
}

TEST(UTBufferedIStreamCounter, DestroyedAfterThreeBytesMovesTheInnerCursorByThree) {
    const char data[] = "abcdefgh";
    UTBufIStream inner(data, 8);
    {
        UTBufferedIStreamCounter counter(inner);
        unsigned char three[3];
        // The three bytes come from the counter's own window, so the inner cursor stays at the
        // start until the counter's destructor moves it on by what was consumed.
        ASSERT_EQ(stream_read(counter, three, 3), 3u);
        EXPECT_EQ(inner.cursor, reinterpret_cast<const unsigned char*>(data));
    }
    EXPECT_EQ(inner.cursor, reinterpret_cast<const unsigned char*>(data) + 3);
}

TEST(UTBufferedIStreamCounter, CountsEachWindowAtItsRefillAndEndsWithTheInnerStream) {
    const char data[] = "0123456789";
    UTBufIStream source(data, 10);
    unsigned char storage[4];
    UTIStreamBuffer inner(source, storage, sizeof storage);
    UTBufferedIStreamCounter counter(inner);
    unsigned char all[16];
    EXPECT_EQ(counter.do_get(all, 7), 7u);
    // Of the 7 bytes, 4 came from the first 4-byte window and 3 from the second, but only the
    // first window has been left behind by a refill, so the count is 4.
    EXPECT_EQ(counter.count, 4u);
    // Just 3 bytes remain, so the read comes up short and ends both streams; the count then holds
    // the second window of 4 and the last of 2, which makes 10.
    EXPECT_EQ(counter.do_get(all + 7, 9), 3u);
    EXPECT_EQ(std::memcmp(all, "0123456789", 10), 0);
    EXPECT_EQ(counter.count, 10u);
    EXPECT_EQ(counter.eof, 1u);
    EXPECT_EQ(inner.eof, 1u);
}

TEST(UTBufferedIStreamCounter, DestroyedWithItsWindowClosedLeavesTheInnerStreamAlone) {
    const char data[] = "abcdefgh";
    UTBufIStream inner(data, 8);
    {
        UTBufferedIStreamCounter counter(inner);
        counter.cursor += 2;
        // Ending the counter closes its window, so its destructor has no consumed bytes to hand
        // back to the inner stream.
        counter.set_eof();
    }
    EXPECT_EQ(inner.cursor, reinterpret_cast<const unsigned char*>(data));
    EXPECT_EQ(inner.end, reinterpret_cast<const unsigned char*>(data) + 8);
    EXPECT_EQ(inner.eof, 0u);
}

TEST(UTBufferedIStreamCounter, IsSuspendableAndRegistersWithItsOwner) {
    const char data[] = "abc";
    UTBufIStream inner(data, 3);
    c_utils_list_base owner;
    {
        UTBufferedIStreamCounter counter(inner, &owner);
        UTSuspendable* part = counter.get_suspendable();
        ASSERT_EQ(part, static_cast<UTSuspendable*>(&counter));
        part->Register();
        EXPECT_EQ(owner.sentinel.next, part);
    }
    // The destroyed counter has removed itself from the owner list, while a plain memory stream
    // has no suspendable part.
    EXPECT_TRUE(owner.empty());
    EXPECT_EQ(inner.get_suspendable(), nullptr);
}

TEST(UTBufferedIStreamCounter, ResumeWakesASuspendedInnerCounterAndFollowsItsCursor) {
    const char data[] = "abcdefgh";
    UTBufIStream base(data, 6);
    UTBufferedIStreamCounter middle(base);
    UTBufferedIStreamCounter outer(static_cast<UTBufferedIStream&>(middle));
    outer.do_suspend();
    EXPECT_EQ(outer.saved_cursor, middle.cursor);
    EXPECT_EQ(outer.saved_end, middle.end);
    // The owner suspends the middle stream and moves its window on by 2.
    middle.suspended = 1;
    middle.cursor += 2;
    // do_resume must wake the middle counter, and the expected end, data + 8, lies two past the
    // 6-byte window's end, matching the 2-byte move of the middle cursor.
    outer.do_resume();
    EXPECT_EQ(middle.suspended, 0);
    EXPECT_EQ(outer.cursor, reinterpret_cast<const unsigned char*>(data) + 2);
    EXPECT_EQ(outer.end, reinterpret_cast<const unsigned char*>(data) + 8);
}

TEST(UTBufferedIStreamCounter, ResumeOverAStreamWithoutASuspendablePartDoesNothing) {
    const char data[] = "abcdefgh";
    UTBufIStream inner(data, 8);
    UTBufferedIStreamCounter counter(inner);
    counter.do_suspend();
    inner.cursor += 3;
    // The memory stream has no suspendable part to follow, so the counter keeps its own cursor
    // even though the inner one has moved by 3.
    counter.do_resume();
    EXPECT_EQ(counter.cursor, reinterpret_cast<const unsigned char*>(data));
}

TEST(UTBufferedOStreamCounter, CountsWhatItWroteAtEachMakeRoomAndAtDestruction) {
    unsigned char sink_block[16] = {};
    UTBufOStream sink(sink_block, sizeof sink_block);
    unsigned char storage[4];
    UTOStreamBuffer inner(sink, storage, sizeof storage);
    {
        UTBufferedOStreamCounter counter(inner);
        EXPECT_EQ(counter.do_put(reinterpret_cast<const unsigned char*>("0123456"), 7), 7u);
        // The 4-byte inner buffer filled once and passed its 4 bytes to the sink, and only those
        // are counted so far.
        EXPECT_EQ(counter.count, 4u);
        EXPECT_EQ(sink.cursor - sink.start, 4);
        EXPECT_EQ(counter.get_suspendable(), static_cast<UTSuspendable*>(&counter));
    }
    // The counter's destructor handed the last 3 bytes to the inner buffer's window without
    // passing them to the sink, and the explicit make_room is what delivers them.
    EXPECT_EQ(inner.cursor, storage + 3);
    inner.make_room();
    EXPECT_EQ(std::memcmp(sink_block, "0123456", 7), 0);
}

TEST(UTBufferedOStreamCounter, EndsWhenTheInnerStreamCanTakeNoMore) {
    unsigned char block[4] = {};
    UTBufOStream inner(block, sizeof block);
    UTBufferedOStreamCounter counter(inner);
    // The 4-byte block takes 4 of the 6 bytes, so the counter reports 4 and ends with the inner
    // stream.
    EXPECT_EQ(counter.do_put(reinterpret_cast<const unsigned char*>("abcdef"), 6), 4u);
    EXPECT_EQ(counter.count, 4u);
    EXPECT_EQ(counter.eof, 1u);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
}

TEST(UTBufferedOStreamCounter, ResumeFollowsASuspendedInnerCounter) {
    unsigned char block[8] = {};
    UTBufOStream base(block, 6);
    UTBufferedOStreamCounter middle(base);
    UTBufferedOStreamCounter outer(static_cast<UTBufferedOStream&>(middle));
    outer.do_suspend();
    middle.suspended = 1;
    middle.cursor += 1;
    // As in the input case, resuming wakes the middle counter and shifts cursor and end by its
    // 1-byte move, from block and block + 6 to block + 1 and block + 7.
    outer.do_resume();
    EXPECT_EQ(middle.suspended, 0);
    EXPECT_EQ(outer.cursor, block + 1);
    EXPECT_EQ(outer.end, block + 7);
}

}  // namespace
