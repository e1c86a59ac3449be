// The INI file object's hook discipline: every public operation on the
// descriptor or the cache takes mutexGet and gives mutexGive exactly once, in
// that order, on every path; the others take neither.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

int lockf_fails(int, int, off_t) {
    errno = EDEADLK;
    return -1;
}

enum class State { CLOSED, OPEN_READ_WRITE, OPEN_READ_ONLY };
enum class Path { GOOD, UNDER_MISSING_FOLDER };

struct Case {
    const char* what;
    State state;
    Path path;
    bool failing_lock;
    std::function<void(IniFileProbe&)> operation;
    int hooks;
};

void write_a(IniFileProbe& file) { file.write_section(make_test_section("a", {{"k", "2"}}).get()); }

const Case CASES[] = {
    {"open", State::CLOSED, Path::GOOD, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open failing", State::CLOSED, Path::UNDER_MISSING_FOLDER, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open when open", State::OPEN_READ_ONLY, Path::GOOD, false, [](IniFileProbe& f) { f.open(); }, 1},
    {"open failing to lock", State::CLOSED, Path::GOOD, true, [](IniFileProbe& f) { f.open(); }, 1},
    {"open falling back", State::CLOSED, Path::UNDER_MISSING_FOLDER, false,
     [](IniFileProbe& f) {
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

TEST(IniFileHooks, EachOperationTakesAndGivesTheHooksExactlyOnceOnEveryPathOrNotAtAll) {
    TempDir dir;
    EnvGuard env;
    env.clear_locale_and_locations();
    env.set("HOME", dir.make_dir("home"));
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        const std::string good = dir.write_file("app.ini", "[a]\nk=1\n\n");
        IniFileProbe file(c.path == Path::GOOD ? good : dir.file("missing/app.ini"));
        if (c.state == State::OPEN_READ_WRITE) {
            ASSERT_EQ(file.open(), 1u);
        }
        if (c.state == State::OPEN_READ_ONLY) {
            ASSERT_EQ(file.open_read_only(), 1u);
        }
        file.gets = 0;
        file.gives = 0;
        {
            ScopedOverride lockf(posix_syscalls.lockf, c.failing_lock ? &lockf_fails : posix_syscalls.lockf);
            c.operation(file);
        }
        EXPECT_EQ(file.gets, c.hooks);
        EXPECT_EQ(file.gives, c.hooks);
        EXPECT_FALSE(file.hook_misuse);
        EXPECT_FALSE(file.held);
    }
}

TEST(IniFileHooks, LockThatFailsClosesThroughCloseWithItsHooks) {
    TempDir dir;
    IniFileProbe file(dir.write_file("app.ini", "[a]\n"));
    ASSERT_EQ(file.open_read_only(), 1u);
    file.gets = 0;
    file.gives = 0;
    ScopedOverride lockf(posix_syscalls.lockf, &lockf_fails);
    errno = 0;
    EXPECT_EQ(file.lock(), 0u);
    EXPECT_EQ(errno, EDEADLK);
    EXPECT_EQ(file.descriptor(), -1);
    EXPECT_EQ(file.gets, 1);
    EXPECT_EQ(file.gives, 1);
}

}  // namespace
