// Assertions: the assertion text, the replaceable message function and its
// default, which talks to the user on the standard streams.
#include "core/utassert.h"

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/native32.h"
#include "core/posix/posixio.h"
#include "core/utstr.h"
#include "platform/ascii.h"

namespace {

const char ASSERTION_TITLE[] = "Assertion Failure";

ut_assert_message_fn ut_assert_msg_fn = show_assert_message;

// Set when the user answers Q: every later message is suppressed with answer 0.
unsigned hit_q = 0;

void write_title_and_message(const char* title, const char* message) {
    write_it("*** ");
    write_it(title);
    write_it(" ***\n");
    write_it(message);
}

// The next answer letter from standard input, upper-cased; blanks and line
// ends are skipped. End of input or a read error counts as 'B'.
char read_answer_letter() {
    for (;;) {
        unsigned char byte = 0;
        if (_posix_read(0, &byte, 1) < 1) {
            return 'B';
        }
        if (byte != ' ' && byte != '\n' && byte != '\r' && byte != '\t') {
            return static_cast<char>(upper_ascii(byte));
        }
    }
}

// Prompts until the user gives a known letter; stores the answer and returns
// the letter. 'B' ends the process at once.
char ask_user(const char* title, const char* message, unsigned* answer) {
    for (;;) {
        write_it(" [Y|N|B] ");
        const char letter = read_answer_letter();
        switch (letter) {
            case 'Y':
                *answer = 1;
                return letter;
            case 'N':
                *answer = 0;
                return letter;
            case 'Q':
                *answer = 0;
                hit_q = 1;
                return letter;
            case 'B':
                *answer = 0;
                std::abort();
            default:
                write_it("Huh? Please try again; answer one of Y or N ...\n");
                write_title_and_message(title, message);
        }
    }
}

}  // namespace

void write_it(const char* text) {
    if (text != nullptr) {
        _posix_write(2, text, static_cast<unsigned>(std::strlen(text)));
    }
}

void show_assert_message(const char* message, const char* title, unsigned ask, unsigned* answer) {
    if (hit_q != 0) {
        *answer = 0;
        return;
    }
    write_title_and_message(title, message);
    char letter = 'Y';
    if (ask == 0) {
        write_it("\n");
        *answer = 1;
    } else {
        letter = ask_user(title, message, answer);
    }
    const char letter_text[2] = {letter, '\0'};
    write_it(letter_text);
    write_it("\n");
}

void UT_AssertSetMessageFn(ut_assert_message_fn fn) { ut_assert_msg_fn = fn != nullptr ? fn : show_assert_message; }

void ut_assert_message(const char* message, const char* title, unsigned ask, unsigned* answer) {
    ut_assert_msg_fn(message, title, ask, answer);
}

void ut_assert_message_debug(const char* message, unsigned ask) {
    if (ut_enter_debugger(message) != 0) {
        return;
    }
    unsigned answer = 0;
    ut_assert_msg_fn(message, ASSERTION_TITLE, ask, &answer);
    std::abort();
}

unsigned UT_AssertStrFn(const char* fmt, const char* file, int line, ...) {
    char text[ASSERTION_TEXT_SIZE] = "";
    if (fmt != nullptr && fmt[0] != '\0') {
        va_list args;
        va_start(args, line);
        ut_vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
        ut_strcat(text, sizeof text, "\n");
    }
    char line_text[16];
    i32toa(line, line_text, 10);
    ut_strcat(text, sizeof text, "File '");
    // ut_strcat empties the text for a NULL source: a missing name is left blank.
    ut_strcat(text, sizeof text, file != nullptr ? file : "");
    ut_strcat(text, sizeof text, "' at line #");
    ut_strcat(text, sizeof text, line_text);
    ut_strcat(text, sizeof text, "\n");
    ut_strcat(text, sizeof text, "Aborting execution...");

    const unsigned debugger_answer = ut_enter_debugger(text);
    if (debugger_answer != 0) {
        return debugger_answer;
    }
    unsigned answer = 0;
    ut_assert_msg_fn(text, ASSERTION_TITLE, 0, &answer);
    std::abort();
}

unsigned ut_debugger_present() { return 0; }

unsigned ut_enter_debugger(const char* /*message*/) { return 0; }

unsigned ut_start_debugger(const char* /*message*/) { return 0; }

void ut_set_debugger_thread_name(const char* /*format*/, ...) {}

void ut_throw_exception() { std::raise(SIGFPE); }
