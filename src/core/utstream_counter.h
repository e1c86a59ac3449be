// Streams that pass bytes through to an inner stream (not owned) and count
// the bytes that went by. The buffered counters share the inner stream's
// window and bring the inner cursor up to date, and count, at each refill or
// make_room and at destruction; they can be suspended and resumed by an owner.
#pragma once

#include <cstdint>

#include "core/utstream.h"
#include "core/utsuspendable.h"

// Counts the bytes read from inner.
class UTIStreamCounter : public UTIStream {
public:
    explicit UTIStreamCounter(UTIStream& inner_stream) : inner(&inner_stream), count(0) {}

    // Reads through the inner stream and counts what it delivered; ends this
    // stream when the inner one is at its end. Returns the count delivered.
    unsigned do_get(unsigned char* buf, unsigned n) override;

    UTIStream* inner;
    uint32_t count;  // bytes delivered so far
};

// Counts the bytes written to inner.
class UTOStreamCounter : public UTOStream {
public:
    explicit UTOStreamCounter(UTOStream& inner_stream) : inner(&inner_stream), count(0) {}

    // Writes through the inner stream and counts what it took; ends this
    // stream when the inner one is at its end. Returns the count taken.
    unsigned do_put(const unsigned char* data, unsigned n) override;

    UTOStream* inner;
    uint32_t count;  // bytes written so far
};

// Counts the bytes read from a buffered inner stream, reading its window directly.
class UTBufferedIStreamCounter : public UTBufferedIStream, public UTSuspendable {
public:
    // Starts on inner's current window with count 0, not registered.
    explicit UTBufferedIStreamCounter(UTBufferedIStream& inner_stream, c_utils_list_base* owner_list = nullptr);

    // Counts the bytes consumed since the last refill and moves the inner
    // cursor past them, unless this stream's window is closed (at its end).
    ~UTBufferedIStreamCounter() override;

    // The counter's own suspendable part.
    UTSuspendable* get_suspendable() override;

    // Counts the bytes consumed, moves the inner cursor past them and refills
    // the inner stream; takes over its new window, or ends this stream when
    // the inner one is at its end.
    void refill() override;

    // Records the inner stream's window.
    void do_suspend() override;

    // Resumes a suspended inner stream (one with a suspendable part), then,
    // unless this stream is at its end, moves this window by as much as the
    // inner cursor moved since do_suspend.
    void do_resume() override;

    UTBufferedIStream* inner;
    uint32_t count;  // bytes consumed up to the last synchronisation
    const unsigned char* saved_cursor;
    const unsigned char* saved_end;

private:
    void synchronise();
};

// Counts the bytes written to a buffered inner stream, writing its window directly.
class UTBufferedOStreamCounter : public UTBufferedOStream, public UTSuspendable {
public:
    // Starts on inner's current window with count 0, not registered.
    explicit UTBufferedOStreamCounter(UTBufferedOStream& inner_stream, c_utils_list_base* owner_list = nullptr);

    // Counts the bytes written since the last make_room and moves the inner
    // cursor past them, unless this stream's window is closed (at its end).
    ~UTBufferedOStreamCounter() override;

    // The counter's own suspendable part.
    UTSuspendable* get_suspendable() override;

    // Counts the bytes written, moves the inner cursor past them and makes
    // room in the inner stream; takes over its new window, or ends this
    // stream when the inner one is at its end.
    void make_room() override;

    // Records the inner stream's window.
    void do_suspend() override;

    // As UTBufferedIStreamCounter::do_resume, for the write window.
    void do_resume() override;

    UTBufferedOStream* inner;
    uint32_t count;  // bytes written up to the last synchronisation
    unsigned char* saved_cursor;
    unsigned char* saved_end;

private:
    void synchronise();
};
