// Assertions and the debugger hooks. A failed assertion shows its text through
// a replaceable message function, then ends the process with abort().
#pragma once

// Shows message under title; when ask is non-zero asks the user. Stores 1
// (yes) or 0 (no) through answer.
typedef void (*ut_assert_message_fn)(const char* message, const char* title, unsigned ask, unsigned* answer);

// Builds the assertion text (the text formatted from fmt and the arguments when
// fmt is not empty, then the file, the line and "Aborting execution...", cut at
// 255 bytes), shows it under "Assertion Failure" and aborts. Returns only when
// the debugger hook takes the text, with its non-zero answer.
unsigned UT_AssertStrFn(const char* fmt, const char* file, int line, ...) __attribute__((format(printf, 1, 4)));

// Shows message under "Assertion Failure", asking when ask is non-zero, then
// aborts whatever the answer. Returns only when the debugger hook takes it.
void ut_assert_message_debug(const char* message, unsigned ask);

// Passes its arguments to the current message function and returns.
void ut_assert_message(const char* message, const char* title, unsigned ask, unsigned* answer);

// Makes fn (never NULL) the message function of every later assertion.
void UT_AssertSetMessageFn(ut_assert_message_fn fn);

// The default message function: writes "*** title ***" and the message to
// standard error; when ask is non-zero prompts " [Y|N|B] " and reads the
// answer from standard input (Y yes, N no, Q no and silence from then on,
// B or end of input aborts). Finally writes the answer letter and a newline.
void show_assert_message(const char* message, const char* title, unsigned ask, unsigned* answer);

// Writes text to standard error.
void write_it(const char* text);

// Debugger hooks. There is no debugger support: the first three answer 0 and
// ut_set_debugger_thread_name does nothing.
unsigned ut_debugger_present();
unsigned ut_enter_debugger(const char* message);
unsigned ut_start_debugger(const char* message);
void ut_set_debugger_thread_name(const char* format, ...);

// Raises SIGFPE in the calling thread.
void ut_throw_exception();
