/*
 * Checks the assertion support. UT_AssertStrFn formats a message, passes it with the title
 * "Assertion Failure" to the current message function and then aborts, and UT_AssertSetMessageFn
 * swaps that function while nullptr restores show_assert_message. The default writes a banner and
 * the text to standard error and, when it asks a question, reads a Y, N, B or Q answer from
 * standard input. Most cases run in a child process because they abort, read prepared input or
 * change process-wide state such as the message function or the silence after Q.
 */
#include "core/utassert.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace {

// Message function that records its call on standard error, for children that
// check what an assertion hands over.
void report_message(const char* message, const char* title, unsigned ask, unsigned* answer) {
    // Printing the length as well as the text shows the exact text passed, with no trailing
    // newline.
    std::fprintf(stderr, "title=%s ask=%u length=%zu text=%s", title, ask, std::strlen(message), message);
    *answer = 1;
}

TEST(UtAssert, FailedAssertionWritesTitleTextAndYThenAborts) {
    ChildResult child = run_in_child([] {
        UT_AssertStrFn("strcollIter failed", "src/collate/icu_compare.cpp", 599);
        return 0;
    });
    // The default writer answers Y without reading input, since an assertion does not ask, and the
    // process aborts anyway.
    EXPECT_EQ(child.signal, SIGABRT);
    EXPECT_EQ(child.err,
              "*** Assertion Failure ***\n"
              "strcollIter failed\n"
              "File 'src/collate/icu_compare.cpp' at line #599\n"
              "Aborting execution...\n"
              "Y\n");
    EXPECT_EQ(child.out, "");
}

TEST(UtAssert, AssertionTextFormatsArgumentsAndOmitsAnEmptyFormat) {
    const struct {
        const char* fmt;
        const char* expected;
    } cases[] = {
        {"bad %s %d", "bad key -3\nFile 'f.cpp' at line #-12\nAborting execution..."},
        {"", "File 'f.cpp' at line #-12\nAborting execution..."},
        {nullptr, "File 'f.cpp' at line #-12\nAborting execution..."},
    };
    for (const auto& c : cases) {
        ChildResult child = run_in_child([&c] {
            UT_AssertSetMessageFn(report_message);
            UT_AssertStrFn(c.fmt, "f.cpp", -12, "key", -3);
            return 0;
        });
        EXPECT_EQ(child.signal, SIGABRT);
        EXPECT_EQ(child.err, "title=Assertion Failure ask=0 length=" + std::to_string(std::strlen(c.expected)) +
                                 " text=" + c.expected);
    }
}

TEST(UtAssert, MissingFileNameLeavesTheMessageAndAnEmptyName) {
    ChildResult child = run_in_child([] {
        UT_AssertSetMessageFn(report_message);
        UT_AssertStrFn("boom", nullptr, 5);
        return 0;
    });
    // A null file name becomes the empty name between the quotes.
    const std::string expected = "boom\nFile '' at line #5\nAborting execution...";
    EXPECT_EQ(child.signal, SIGABRT);
    EXPECT_EQ(child.err,
              "title=Assertion Failure ask=0 length=" + std::to_string(expected.size()) + " text=" + expected);
}

TEST(UtAssert, AssertionTextIsCutAt255Bytes) {
    const std::string long_text(300, 'm');
    ChildResult child = run_in_child([&long_text] {
        UT_AssertSetMessageFn(report_message);
        UT_AssertStrFn("%s", "f.cpp", 1, long_text.c_str());
        return 0;
    });
    EXPECT_EQ(child.signal, SIGABRT);
    // The whole text is cut to 255 bytes, so the file line and the abort line after it are lost
    // too.
    EXPECT_EQ(child.err, "title=Assertion Failure ask=0 length=255 text=" + std::string(255, 'm'));
}

TEST(UtAssert, MessageDebugShowsAndAbortsWhateverTheAnswer) {
    ChildResult child = run_in_child(
        [] {
            ut_assert_message_debug("index out of range", 1);
            return 0;
        },
        "n\n");
    EXPECT_EQ(child.signal, SIGABRT);
    // This asks and reads "n", echoing it as N, but aborts whatever the answer.
    EXPECT_EQ(child.err, "*** Assertion Failure ***\nindex out of range [Y|N|B] N\n");
}

unsigned recorded_calls = 0;
std::string recorded;

void record_message(const char* message, const char* title, unsigned ask, unsigned* answer) {
    ++recorded_calls;
    // Keeps the last call so the test can check the arguments were passed through unchanged.
    // Answering 0 shows the answer comes from the replaced function.
    recorded = std::string(message) + "|" + title + "|" + std::to_string(ask);
    *answer = 0;
}

TEST(UtAssert, AssertMessagePassesThroughTheReplacedFunctionAndReturns) {
    recorded_calls = 0;
    UT_AssertSetMessageFn(record_message);
    unsigned answer = 9;
    ut_assert_message("text", "Title", 1, &answer);
    // This test runs in the test process itself, so the default is put back for the tests that
    // follow.
    UT_AssertSetMessageFn(show_assert_message);
    EXPECT_EQ(recorded_calls, 1u);
    EXPECT_EQ(recorded, "text|Title|1");
    EXPECT_EQ(answer, 0u);
}

TEST(UtAssert, NullMessageFunctionRestoresTheDefault) {
    ChildResult child = run_in_child([] {
        UT_AssertSetMessageFn(record_message);
        UT_AssertSetMessageFn(nullptr);
        unsigned answer = 0;
        ut_assert_message("m", "T", 0, &answer);
        return static_cast<int>(answer);
    });
    EXPECT_TRUE(child.exited_with(1));
    // The default, called with ask 0, writes Y and stores 1 as the answer, which is the exit code.
    EXPECT_EQ(child.err, "*** T ***\nm\nY\n");
}

// Runs the default message function with ask set against stdin_text; the exit
// code is the stored answer.
ChildResult ask_in_child(const std::string& stdin_text) {
    return run_in_child(
        [] {
            // Starting at 7 shows whether the function stored an answer at all.
            unsigned answer = 7;
            show_assert_message("Continue?", "Question", 1, &answer);
            return static_cast<int>(answer);
        },
        stdin_text);
}

TEST(UtAssert, PromptReadsTheFirstNonBlankLetter) {
    const struct {
        const char* input;
        int answer;
        const char* letter;
    } cases[] = {
        {"y\n", 1, "Y"}, {"Y", 1, "Y"}, {" \t\r\n  n\n", 0, "N"}, {"N", 0, "N"}, {"q\n", 0, "Q"},
    };
    for (const auto& c : cases) {
        ChildResult child = ask_in_child(c.input);
        EXPECT_TRUE(child.exited_with(c.answer)) << c.input;
        EXPECT_EQ(child.err, std::string("*** Question ***\nContinue? [Y|N|B] ") + c.letter + "\n") << c.input;
    }
}

TEST(UtAssert, PromptAsksAgainAfterAnUnknownLetter) {
    // An unknown letter prints a complaint and the whole prompt again before the next letter is
    // read.
    ChildResult child = ask_in_child("x\ny\n");
    EXPECT_TRUE(child.exited_with(1));
    EXPECT_EQ(child.err,
              "*** Question ***\nContinue? [Y|N|B] "
              "Huh? Please try again; answer one of Y or N ...\n"
              "*** Question ***\nContinue? [Y|N|B] "
              "Y\n");
}

TEST(UtAssert, PromptAbortsOnBreakOrEndOfInput) {
    // B, empty input and input of blanks only all abort after the prompt, with nothing echoed.
    for (const char* input : {"b\n", "", "   \n"}) {
        ChildResult child = ask_in_child(input);
        EXPECT_EQ(child.signal, SIGABRT) << input;
        EXPECT_EQ(child.err, "*** Question ***\nContinue? [Y|N|B] ") << input;
    }
}

TEST(UtAssert, AnswerQSilencesEveryLaterMessage) {
    ChildResult child = run_in_child(
        [] {
            unsigned first = 7;
            unsigned second = 7;
            unsigned third = 7;
            show_assert_message("one", "T", 1, &first);
            show_assert_message("two", "T", 1, &second);
            show_assert_message("three", "T", 0, &third);
            return first == 0 && second == 0 && third == 0 ? 0 : 1;
        },
        "q\ny\n");
    EXPECT_TRUE(child.exited_with(0));
    // After Q, later calls print nothing and answer 0, even the one that does not ask.
    EXPECT_EQ(child.err, "*** T ***\none [Y|N|B] Q\n");
}

TEST(UtAssert, WithoutAQuestionNothingIsReadAndTheAnswerIsYes) {
    ChildResult child = run_in_child(
        [] {
            unsigned answer = 7;
            show_assert_message("note", "T", 0, &answer);
            char byte = 0;
            // The input stays unread for the caller.
            return answer == 1 && std::fread(&byte, 1, 1, stdin) == 1 && byte == 'n' ? 0 : 1;
        },
        "n");
    EXPECT_TRUE(child.exited_with(0));
    EXPECT_EQ(child.err, "*** T ***\nnote\nY\n");
}

TEST(UtAssert, DebuggerHooksAnswerNoAndThrowRaisesSigfpe) {
    // Each debugger hook answers 0, and naming the thread only has to return.
    EXPECT_EQ(ut_debugger_present(), 0u);
    EXPECT_EQ(ut_enter_debugger("m"), 0u);
    EXPECT_EQ(ut_start_debugger("m"), 0u);
    ut_set_debugger_thread_name("worker %d", 3);
    ChildResult child = run_in_child([] {
        std::signal(SIGFPE, SIG_DFL);  // the sanitizer build installs its own handler
        ut_throw_exception();
        return 0;
    });
    EXPECT_EQ(child.signal, SIGFPE);
}

}  // namespace
