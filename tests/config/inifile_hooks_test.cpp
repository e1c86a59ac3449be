// The INI file object's hook discipline: every public operation on the
// descriptor or the cache takes mutexGet and gives mutexGive exactly once, in
// that order, on every path; the others take neither, so a caller holding the
// hooks around them never has them taken again, even when they fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "allocation_failure.h"
#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "journal_test_helpers.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

// Stands in for posix_syscalls.lockf in both tests below: every lock attempt fails at once with
// EDEADLK, and the lock test checks that exact errno.
int lockf_fails(int, int, off_t) {
    errno = EDEADLK;
    return -1;
}

// The object's state before the call; JOURNAL_LEFT: closed, beside the
// journal of a rewrite that was stopped part-way.
enum class State { CLOSED, OPEN_READ_WRITE, OPEN_READ_ONLY, CHANGED_SINCE_OPEN, OPEN_WITHOUT_LOCK, JOURNAL_LEFT };
// UNDER_MISSING_FOLDER points the object at dir/missing/app.ini, whose folder is never created, so
// the case's open fails there unless it falls back elsewhere.
enum class Path { GOOD, UNDER_MISSING_FOLDER };

// One call and the object state it starts from; hooks is how many times mutexGet and mutexGive
// must each be called, 1 for calls that take the hooks themselves and 0 for calls whose callers
// must hold them.
struct Case {
    const char* what;
    State state;
    Path path;
    bool failing_lock;
    std::function<void(IniFileProbe&)> operation;
    int hooks;
};

// The result is dropped because this table checks only the hook counts, not whether the write
// succeeded.
void write_a(IniFileProbe& file) { file.write_section(make_test_section("a", {{"k", "2"}}).get()); }

// The cases cover success paths and early exits of each call, such as a closed or read-only
// object, a NULL section or a missing folder, because a hook taken on entry must be given on each
// of those returns too.
const Case CASES[] = {
    {"open", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open failing", State::CLOSED, Path::UNDER_MISSING_FOLDER, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open when open", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open failing to lock", State::CLOSED, Path::GOOD, true, [](IniFileProbe& f) { f.open(); }, 1},
    {"open falling back", State::CLOSED, Path::UNDER_MISSING_FOLDER, false,
     [](IniFileProbe& f) {
         // HOME was set to a folder inside the TempDir before the loop, so whatever this open
         // reaches through the environment stays in the test's folder.
         f.set_fallback_to_user_data();
         f.open();
     },
     1},
    {"open_read_only", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_read_only(); }, 1},
    {"open_read_only failing", State::CLOSED, Path::UNDER_MISSING_FOLDER, false,
     [](IniFileProbe& f) { f.open_read_only(); }, 1},
    {"open_no_create", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_no_create(); }, 1},
    {"open_no_create failing to lock", State::CLOSED, Path::GOOD, true, [](IniFileProbe& f) { f.open_no_create(); }, 1},
    {"open_truncate", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_truncate(); }, 1},
    {"open_truncate failing", State::CLOSED, Path::UNDER_MISSING_FOLDER, false,
     [](IniFileProbe& f) { f.open_truncate(); }, 1},
    {"open_retry", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_retry(1, 1); }, 1},
    {"open_retry without tries", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_retry(0, 0); }, 1},
    {"open_retry stopping", State::CLOSED, Path::UNDER_MISSING_FOLDER, false,
     [](IniFileProbe& f) { f.open_retry(5, 1); }, 1},
    {"open_read_only_retry", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_read_only_retry(1, 0); },
     1},
    {"open_no_create_retry", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_no_create_retry(1); }, 1},
    {"open_truncate_retry", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open_truncate_retry(1); }, 1},
    {"close", State::OPEN_READ_WRITE, Path::GOOD, false, [](IniFileProbe& f) { f.close(); }, 1},
    {"close when closed", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.close(); }, 1},
    {"read_section", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { delete f.read_section("a"); }, 1},
    {"read_section missing", State::OPEN_READ_ONLY, Path::GOOD, false,
     [](IniFileProbe& f) { delete f.read_section("b"); }, 1},
    {"read_section when closed", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { delete f.read_section("a"); },
     1},
    {"list_sections", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { take_names(f.list_sections()); },
     1},
    {"write_section", State::OPEN_READ_WRITE, Path::GOOD, false, write_a, 1},
    {"write_section read-only", State::OPEN_READ_ONLY, Path::GOOD, false, write_a, 1},
    {"write_section NULL", State::OPEN_READ_WRITE, Path::GOOD, false, [](IniFileProbe& f) { f.write_section(nullptr); },
     1},
    {"delete_section", State::OPEN_READ_WRITE, Path::GOOD, false, [](IniFileProbe& f) { f.delete_section("a"); }, 1},
    {"delete_section missing", State::OPEN_READ_WRITE, Path::GOOD, false,
     [](IniFileProbe& f) { f.delete_section("b"); }, 1},
    {"delete_section read-only", State::OPEN_READ_ONLY, Path::GOOD, false,
     [](IniFileProbe& f) { f.delete_section("a"); }, 1},
    {"write_cache", State::OPEN_READ_WRITE, Path::GOOD, false, [](IniFileProbe& f) { f.write_cache(); }, 1},
    {"write_cache when closed", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.write_cache(); }, 1},
    {"open(flags)", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open(O_RDWR); }, 0},
    {"openex", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.openex(O_RDWR, 0x10); }, 0},
    {"lock", State::OPEN_READ_WRITE, Path::GOOD, false, [](IniFileProbe& f) { f.lock(); }, 0},
    {"validate_cache", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.validate_cache(); }, 0},
    {"cache_init", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.cache_init(); }, 0},
    {"fill_cache", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.fill_cache(); }, 0},
    {"cache_clear", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.cache_clear(); }, 0},
    {"cache_fini", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.cache_fini(); }, 0},
    {"find_section_in_cache", State::OPEN_READ_ONLY, Path::GOOD, false,
     [](IniFileProbe& f) { delete f.find_section_in_cache("a"); }, 0},
    {"list_sections_from_cache", State::OPEN_READ_ONLY, Path::GOOD, false,
     [](IniFileProbe& f) { take_names(f.list_sections_from_cache()); }, 0},
    {"delete_section_object", State::CLOSED, Path::GOOD, false,
     [](IniFileProbe& f) { f.delete_section_object(make_section("x")); }, 0},
    {"full_filename", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.full_filename(); }, 0},
    {"set_filename", State::CLOSED, Path::GOOD, false,
     [](IniFileProbe& f) { f.set_filename("other.ini", 0, 0, CFG_DS_DIR_INI); }, 0},
};

// The same object type counts the hooks for every case, so one loop compares each call's counts
// against its row.
TEST(IniFileHooks, EachOperationTakesAndGivesTheHooksExactlyOnceOnEveryPathOrNotAtAll) {
    TempDir dir;
    // EnvGuard restores the environment when the test ends, after locale and location variables
    // were cleared and HOME was redirected for the fallback case.
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("HOME", dir.make_dir("home"));
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        // app.ini is written again on each pass, so a case that wrote or deleted a section cannot
        // change the next case's starting file.
        const std::string good = dir.write_file("app.ini", "[a]\nk=1\n\n");
        if (c.state == State::JOURNAL_LEFT) rewrite_ended_before_journal_removal(good, "stolen");
        IniFileProbe file(c.path == Path::GOOD ? good : dir.file("missing/app.ini"));
        if (c.state == State::OPEN_READ_WRITE) {
            ASSERT_EQ(file.open(), 1u);
        }
        if (c.state == State::OPEN_READ_ONLY) {
            ASSERT_EQ(file.open_read_only(), 1u);
        }
        // The setup opens above take and give the hooks themselves, so the counters are zeroed
        // only after them; only the operation is counted.
        file.gets = 0;
        file.gives = 0;
        {
            // When the case does not fail the lock, the override puts back the current function,
            // so one code path serves both kinds of row.
            ScopedOverride lockf(posix_syscalls.lockf, c.failing_lock ? &lockf_fails : posix_syscalls.lockf);
            c.operation(file);
        }
        EXPECT_EQ(file.gets, c.hooks);
        EXPECT_EQ(file.gives, c.hooks);
        // Counts alone would accept a give before a get, so the probe's hook_misuse and held flags
        // must both be clear after each call.
        EXPECT_FALSE(file.hook_misuse);
        EXPECT_FALSE(file.held);
    }
}

// open(O_RDWR) opens without the lock (its row above takes no hooks), so lock() is the first call
// to lock here, and its failure must not touch the hooks or the file.
TEST(IniFileHooks, LockThatFailsClosesWithoutTheHooksAndTruncatesNothing) {
    TempDir dir;
    const std::string path = dir.write_file("app.ini", "[a]\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open(O_RDWR), 1u);
    // Another process makes the file longer than this object read it.
    dir.write_file("app.ini", "[a]\n[b]\n");
    // Zeroed after the open so that only lock() is counted.
    file.gets = 0;
    file.gives = 0;
    ScopedOverride lockf(posix_syscalls.lockf, &lockf_fails);
    errno = 0;
    // The object knew 4 bytes ("[a]\n") but the file now has 8; the read_file check below shows
    // all 8 remain after the failed lock closes the descriptor.
    EXPECT_EQ(file.lock(), 0u);
    EXPECT_EQ(errno, EDEADLK);
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_EQ(file.gets, 0);
    EXPECT_EQ(file.gives, 0);
    EXPECT_EQ(read_file(path), "[a]\n[b]\n");
}

// An INI object whose hooks lock an error-checking mutex, as a program's own
// mutex may: taking it twice answers EDEADLK (a plain mutex would hang),
// giving it when not held EPERM.
class ErrorCheckingHooksFile : public c_cfg_inifile {
public:
    // The mutex is created with the error-checking type, so a second lock by the same thread
    // returns EDEADLK and an unlock by a thread that does not hold it returns EPERM, instead of
    // hanging or going unnoticed.
    explicit ErrorCheckingHooksFile(const std::string& path)
        : c_cfg_inifile(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0') {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
        // The attribute object may be destroyed once the mutex is initialised; the mutex keeps its
        // type.
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~ErrorCheckingHooksFile() override { pthread_mutex_destroy(&mutex_); }

    // Each hook passes the mutex's answer to keep, so a fault in the hook discipline shows up as a
    // value rather than a hang.
    void mutexGet() override { keep(pthread_mutex_lock(&mutex_)); }
    void mutexGive() override { keep(pthread_mutex_unlock(&mutex_)); }
    // fallback_to_user_data_ is a member of c_cfg_inifile; this setter lets a failure case open
    // with the fallback switched on.
    void set_fallback_to_user_data() { fallback_to_user_data_ = 1; }

    // True when no thread holds the mutex.
    bool mutex_free() {
        if (pthread_mutex_trylock(&mutex_) != 0) return false;
        pthread_mutex_unlock(&mutex_);
        return true;
    }

    // The first answer of the mutex that was not 0.
    int mutex_error = 0;

private:
    // Only the first nonzero answer is kept, so a later successful lock or unlock cannot hide an
    // earlier EDEADLK or EPERM.
    void keep(int answer) {
        if (mutex_error == 0) mutex_error = answer;
    }

    pthread_mutex_t mutex_;
};

// Which call FaultInjection replaces for a failure case; NONE and MISSING_FOLDER replace nothing,
// MISSING_FOLDER instead choosing the path the object is built with.
enum class Fault {
    NONE,
    MISSING_FOLDER,
    LOCK_FAILS,
    SHARE_LOCK_REFUSED,
    READ_FAILS,
    WRITE_FAILS,
    TRUNCATE_FAILS,
    NO_MEMORY
};

// Each replacement below fails every call it receives, whichever descriptor it is given, with the
// errno shown.
ssize_t hooks_read_fails(int, void*, size_t) {
    errno = EIO;
    return -1;
}
ssize_t hooks_write_fails(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
int hooks_ftruncate_fails(int, off_t) {
    errno = EIO;
    return -1;
}
// This also fails requests that are not lock requests, so in the cases using it every fcntl_lock
// call through the seam fails with EAGAIN.
int hooks_share_lock_refused(int, int, struct flock*) {
    errno = EAGAIN;
    return -1;
}

// Makes the system calls of fault fail for as long as it lives.
class FaultInjection {
public:
    // At most one replacement applies, because fault has a single value; the allocation limit
    // lasts only as long as no_memory_ holds it.
    explicit FaultInjection(Fault fault) {
        if (fault == Fault::LOCK_FAILS) posix_syscalls.lockf = &lockf_fails;
        if (fault == Fault::SHARE_LOCK_REFUSED) posix_syscalls.fcntl_lock = &hooks_share_lock_refused;
        if (fault == Fault::READ_FAILS) posix_syscalls.read = &hooks_read_fails;
        if (fault == Fault::WRITE_FAILS) posix_syscalls.write = &hooks_write_fails;
        if (fault == Fault::TRUNCATE_FAILS) posix_syscalls.ftruncate = &hooks_ftruncate_fails;
        if (fault == Fault::NO_MEMORY) no_memory_ = std::make_unique<FailAfterAllocations>(0);
    }
    // Assigning the whole saved table undoes whichever replacement the constructor made, in one
    // step.
    ~FaultInjection() { posix_syscalls = saved_; }
    // Copies are disabled so that only one object restores the table it saved.
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;

private:
    // Members are initialised before the constructor body runs, so this copy holds the table from
    // before any replacement.
    const PosixSyscalls saved_ = posix_syscalls;
    std::unique_ptr<FailAfterAllocations> no_memory_;
};

// A public call on its failure path: fails makes the call and answers true
// when it reported failure. A call that takes no hook is made with the hooks
// held, as its callers must. The calls without a failure path (the
// destructor, full_filename, delete_section_object, cache_clear, cache_fini)
// are left out.
struct FailurePath {
    // takes_hooks false marks a call whose caller must hold the hooks; the test then takes them
    // around the call itself.
    const char* what;
    State state;
    Fault fault;
    bool takes_hooks;
    std::function<bool(ErrorCheckingHooksFile&)> fails;
};

// Shared by the write_section rows, which differ only in start state and fault.
bool writes_fail(ErrorCheckingHooksFile& f) { return f.write_section(make_test_section("b", {{"k", "2"}}).get()) == 0; }

// Each row must reach a failure report; the test then checks that the error-checking mutex saw no
// second lock and no unheld unlock, and that it ends free.
const FailurePath FAILURE_PATHS[] = {
    {"open, no folder", State::CLOSED, Fault::MISSING_FOLDER, true, [](auto& f) { return f.open() == 0; }},
    {"open, lock fails", State::CLOSED, Fault::LOCK_FAILS, true, [](auto& f) { return f.open() == 0; }},
    {"open, open already", State::OPEN_READ_ONLY, Fault::NONE, true, [](auto& f) { return f.open() == 0; }},
    {"open, fallback fails", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) {
         // With the fallback on and the folder missing, the open still has to fail for this row to
         // count.
         f.set_fallback_to_user_data();
         return f.open() == 0;
     }},
    {"open, journal unreadable", State::JOURNAL_LEFT, Fault::READ_FAILS, true, [](auto& f) { return f.open() == 0; }},
    {"open_read_only, journal unreadable", State::JOURNAL_LEFT, Fault::READ_FAILS, true,
     [](auto& f) { return f.open_read_only() == 0; }},
    {"openex, journal unreadable", State::JOURNAL_LEFT, Fault::READ_FAILS, false,
     [](auto& f) { return f.openex(O_RDWR, 0x10) == 0; }},
    {"open_read_only, no folder", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) { return f.open_read_only() == 0; }},
    {"open_read_only, open already", State::OPEN_READ_WRITE, Fault::NONE, true,
     [](auto& f) { return f.open_read_only() == 0; }},
    {"open_no_create, no folder", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) { return f.open_no_create() == 0; }},
    {"open_no_create, lock fails", State::CLOSED, Fault::LOCK_FAILS, true,
     [](auto& f) { return f.open_no_create() == 0; }},
    {"open_truncate, lock fails", State::CLOSED, Fault::LOCK_FAILS, true,
     [](auto& f) { return f.open_truncate() == 0; }},
    {"open_truncate, emptying fails", State::CLOSED, Fault::TRUNCATE_FAILS, true,
     [](auto& f) { return f.open_truncate() == 0; }},
    {"open(flags), no folder", State::CLOSED, Fault::MISSING_FOLDER, false,
     [](auto& f) { return f.open(O_RDWR) == 0; }},
    {"open(flags), open already", State::OPEN_READ_ONLY, Fault::NONE, false,
     [](auto& f) { return f.open(O_RDWR) == 0; }},
    {"openex, lock refused", State::CLOSED, Fault::SHARE_LOCK_REFUSED, false,
     [](auto& f) { return f.openex(O_RDWR, 0x10) == 0; }},
    {"openex, emptying fails", State::CLOSED, Fault::TRUNCATE_FAILS, false,
     [](auto& f) { return f.openex(O_RDWR | O_TRUNC, 0x10) == 0; }},
    {"open_retry, no tries", State::CLOSED, Fault::NONE, true, [](auto& f) { return f.open_retry(0, 0) == 0; }},
    {"open_retry, no folder", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) { return f.open_retry(2, 1) == 0; }},
    {"open_retry, lock refused", State::CLOSED, Fault::SHARE_LOCK_REFUSED, true,
     [](auto& f) { return f.open_retry(1, 0) == 0; }},
    {"open_read_only_retry, no folder", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) { return f.open_read_only_retry(1, 0) == 0; }},
    {"open_no_create_retry, no folder", State::CLOSED, Fault::MISSING_FOLDER, true,
     [](auto& f) { return f.open_no_create_retry(1) == 0; }},
    {"open_truncate_retry, emptying fails", State::CLOSED, Fault::TRUNCATE_FAILS, true,
     [](auto& f) { return f.open_truncate_retry(1) == 0; }},
    {"lock, lock fails", State::OPEN_WITHOUT_LOCK, Fault::LOCK_FAILS, false, [](auto& f) { return f.lock() == 0; }},
    {"close, closed", State::CLOSED, Fault::NONE, true,
     [](auto& f) {
         // close reports nothing, so this row always counts as failed; only the mutex checks judge
         // it.
         f.close();
         return true;
     }},
    {"read_section, missing", State::OPEN_READ_ONLY, Fault::NONE, true,
     [](auto& f) { return f.read_section("b") == nullptr; }},
    {"read_section, re-read fails", State::CHANGED_SINCE_OPEN, Fault::READ_FAILS, true,
     [](auto& f) { return f.read_section("b") == nullptr; }},
    {"list_sections, no memory", State::OPEN_READ_ONLY, Fault::NO_MEMORY, true,
     [](auto& f) { return f.list_sections() == nullptr; }},
    {"write_section, read-only", State::OPEN_READ_ONLY, Fault::NONE, true, writes_fail},
    {"write_section, NULL", State::OPEN_READ_WRITE, Fault::NONE, true,
     [](auto& f) { return f.write_section(nullptr) == 0; }},
    {"write_section, write fails", State::OPEN_READ_WRITE, Fault::WRITE_FAILS, true, writes_fail},
    {"write_section, re-read fails", State::CHANGED_SINCE_OPEN, Fault::READ_FAILS, true, writes_fail},
    {"cache_section, NULL", State::OPEN_READ_WRITE, Fault::NONE, true,
     [](auto& f) { return f.cache_section(nullptr) == 0; }},
    {"cache_section, read-only", State::OPEN_READ_ONLY, Fault::NONE, true,
     [](auto& f) { return f.cache_section(make_test_section("b", {}).get()) == 0; }},
    {"delete_section, missing", State::OPEN_READ_WRITE, Fault::NONE, true,
     [](auto& f) { return f.delete_section("b") == 0; }},
    {"delete_section, read-only", State::OPEN_READ_ONLY, Fault::NONE, true,
     [](auto& f) { return f.delete_section("a") == 0; }},
    {"delete_section, write fails", State::OPEN_READ_WRITE, Fault::WRITE_FAILS, true,
     [](auto& f) { return f.delete_section("a") == 0; }},
    {"write_cache, closed", State::CLOSED, Fault::NONE, true, [](auto& f) { return f.write_cache() == 0; }},
    {"write_cache, write fails", State::OPEN_READ_WRITE, Fault::WRITE_FAILS, true,
     [](auto& f) { return f.write_cache() == 0; }},
    {"set_filename, NULL", State::CLOSED, Fault::NONE, false,
     [](auto& f) { return f.set_filename(nullptr, 0, 0, CFG_DS_DIR_INI) == 0; }},
    {"validate_cache, read fails", State::CHANGED_SINCE_OPEN, Fault::READ_FAILS, false,
     [](auto& f) {
         // validate_cache reports nothing here, so a failed read is seen as a section missing from
         // the cache afterwards.
         f.validate_cache();
         return f.find_section_in_cache("a") == nullptr;
     }},
    {"cache_init, read fails", State::CHANGED_SINCE_OPEN, Fault::READ_FAILS, false,
     [](auto& f) {
         f.cache_init();
         return f.find_section_in_cache("a") == nullptr;
     }},
    {"fill_cache, read fails", State::OPEN_READ_ONLY, Fault::READ_FAILS, false,
     [](auto& f) {
         f.fill_cache();
         return f.find_section_in_cache("a") == nullptr;
     }},
    {"find_section_in_cache, missing", State::OPEN_READ_ONLY, Fault::NONE, false,
     [](auto& f) { return f.find_section_in_cache("b") == nullptr; }},
    {"list_sections_from_cache, no memory", State::OPEN_READ_ONLY, Fault::NO_MEMORY, false,
     [](auto& f) { return f.list_sections_from_cache() == nullptr; }},
};

// The hooks of ErrorCheckingHooksFile lock a real mutex, so a failure path that takes it twice or
// gives it unheld leaves a nonzero mutex_error instead of only a wrong count.
TEST(IniFileHooks, NoFailurePathTakesAnErrorCheckingMutexTwiceOrGivesItUnheld) {
    TempDir dir;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("HOME", dir.make_dir("home"));
    for (const FailurePath& c : FAILURE_PATHS) {
        SCOPED_TRACE(c.what);
        const std::string good = dir.write_file("app.ini", "[a]\nk=1\n\n");
        if (c.state == State::JOURNAL_LEFT) rewrite_ended_before_journal_removal(good, "stolen");
        // Only MISSING_FOLDER builds the object under the folder that is never made; every other
        // row uses the file just written.
        ErrorCheckingHooksFile file(c.fault == Fault::MISSING_FOLDER ? dir.file("missing/app.ini") : good);
        if (c.state == State::OPEN_READ_WRITE) {
            ASSERT_EQ(file.open(), 1u);
        }
        // CHANGED_SINCE_OPEN starts read-only like OPEN_READ_ONLY, and the file is then rewritten
        // below.
        if (c.state == State::OPEN_READ_ONLY || c.state == State::CHANGED_SINCE_OPEN) {
            ASSERT_EQ(file.open_read_only(), 1u);
        }
        // open(O_RDWR) takes no lock, which leaves the lock row a file on which lock() has work to
        // do.
        if (c.state == State::OPEN_WITHOUT_LOCK) {
            ASSERT_EQ(file.open(O_RDWR), 1u);
        }
        // The new text is 10 bytes where the object read 9, so the file no longer matches what the
        // object read, and the case's call has to read it again, which is where READ_FAILS acts.
        if (c.state == State::CHANGED_SINCE_OPEN) dir.write_file("app.ini", "[a]\nk=22\n\n");
        bool failed = false;
        {
            // The fault lives only in this block, so the setup above and the object's destruction
            // after the loop body use the real calls.
            const FaultInjection fault(c.fault);
            // A call that takes no hooks runs inside the test's own mutexGet/mutexGive, as its
            // callers must do; if such a call took a hook itself, the lock would answer EDEADLK.
            if (!c.takes_hooks) file.mutexGet();
            failed = c.fails(file);
            if (!c.takes_hooks) file.mutexGive();
        }
        EXPECT_TRUE(failed);
        // strerror names the first error the mutex answered, which tells a double lock (EDEADLK)
        // from an unheld unlock (EPERM).
        EXPECT_EQ(file.mutex_error, 0) << std::strerror(file.mutex_error);
        // Confirms that every hook the call took was given back before it returned.
        EXPECT_TRUE(file.mutex_free());
    }
}

}  // namespace
