// Counting streams. The two buffered counters share their logic through the
// templates below; they differ only in the window's direction.
#include "core/utstream_counter.h"

#include <cstdint>

namespace {

// Counts the bytes the counter's cursor is ahead of the inner cursor and
// moves the inner cursor there. A closed window (the counter at its end) has
// nothing to hand on and leaves the inner stream alone.
template <typename Counter>
void synchronise_into_inner(Counter& counter) {
    if (counter.cursor == nullptr) {
        return;
    }
    counter.count += static_cast<uint32_t>(counter.cursor - counter.inner->cursor);
    counter.inner->cursor = counter.cursor;
}

// After the inner stream refilled or made room: its window, or the end.
template <typename Counter>
void take_inner_window(Counter& counter) {
    if (counter.inner->eof) {
        counter.set_eof();
        return;
    }
    counter.cursor = counter.inner->cursor;
    counter.end = counter.inner->end;
}

// Moves pointer by distance bytes as an address, without assuming that the
// old and new windows lie in one array.
template <typename Byte>
Byte* moved_by(Byte* pointer, intptr_t distance) {
    return reinterpret_cast<Byte*>(reinterpret_cast<intptr_t>(pointer) + distance);
}

template <typename Counter>
void resume_counter(Counter& counter) {
    UTSuspendable* inner_part = counter.inner->get_suspendable();
    if (inner_part == nullptr) {
        return;
    }
    if (inner_part->suspended != 0) {
        inner_part->suspended = 0;
        inner_part->do_resume();
    }
    if (counter.eof) {
        return;
    }
    const intptr_t distance =
        reinterpret_cast<intptr_t>(counter.inner->cursor) - reinterpret_cast<intptr_t>(counter.saved_cursor);
    counter.cursor = moved_by(counter.cursor, distance);
    counter.end = moved_by(counter.end, distance);
}

}  // namespace

unsigned UTIStreamCounter::do_get(unsigned char* buf, unsigned n) {
    const unsigned delivered = inner->do_get(buf, n);
    count += delivered;
    if (inner->eof) {
        set_eof();
    }
    return delivered;
}

unsigned UTOStreamCounter::do_put(const unsigned char* data, unsigned n) {
    const unsigned taken = inner->do_put(data, n);
    count += taken;
    if (inner->eof) {
        set_eof();
    }
    return taken;
}

UTBufferedIStreamCounter::UTBufferedIStreamCounter(UTBufferedIStream& inner_stream, c_utils_list_base* owner_list)
    : UTBufferedIStream(inner_stream.cursor, inner_stream.end),
      UTSuspendable(owner_list),
      inner(&inner_stream),
      count(0),
      saved_cursor(nullptr),
      saved_end(nullptr) {}

UTBufferedIStreamCounter::~UTBufferedIStreamCounter() { synchronise(); }

UTSuspendable* UTBufferedIStreamCounter::get_suspendable() { return this; }

void UTBufferedIStreamCounter::refill() {
    synchronise();
    inner->refill();
    take_inner_window(*this);
}

void UTBufferedIStreamCounter::do_suspend() {
    saved_cursor = inner->cursor;
    saved_end = inner->end;
}

void UTBufferedIStreamCounter::do_resume() { resume_counter(*this); }

void UTBufferedIStreamCounter::synchronise() { synchronise_into_inner(*this); }

UTBufferedOStreamCounter::UTBufferedOStreamCounter(UTBufferedOStream& inner_stream, c_utils_list_base* owner_list)
    : UTBufferedOStream(inner_stream.cursor, inner_stream.end),
      UTSuspendable(owner_list),
      inner(&inner_stream),
      count(0),
      saved_cursor(nullptr),
      saved_end(nullptr) {}

UTBufferedOStreamCounter::~UTBufferedOStreamCounter() { synchronise(); }

UTSuspendable* UTBufferedOStreamCounter::get_suspendable() { return this; }

void UTBufferedOStreamCounter::make_room() {
    synchronise();
    inner->make_room();
    take_inner_window(*this);
}

void UTBufferedOStreamCounter::do_suspend() {
    saved_cursor = inner->cursor;
    saved_end = inner->end;
}

void UTBufferedOStreamCounter::do_resume() { resume_counter(*this); }

void UTBufferedOStreamCounter::synchronise() { synchronise_into_inner(*this); }
