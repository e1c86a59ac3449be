// Several INI file objects on one file: the lock one of them holds survives
// what the others open and close, and a change by one object is kept by the
// next change of another.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/file/inifile.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"

namespace {

constexpr int COUNTER_STEPS = 300;

// Adds 1 to the counter's value COUNTER_STEPS times, each time in one locked
// stretch: open, read the value, let a read-only object and a qualified object
// (whose name resolution opens and closes the file) come and go, write the
// value + 1, close. Returns 0, or the step that failed.
int count_up(const std::string& path) {
    for (int step = 0; step < COUNTER_STEPS; ++step) {
        IniFileProbe counter(path);
        if (counter.open() != 1) return 10;
        SectionPtr section(counter.read_section("counter"));
        const char* value = section == nullptr ? nullptr : section->get_value("value");
        const int next = (value == nullptr ? 0 : std::atoi(value)) + 1;

        IniFileProbe reader(path);
        if (reader.open_read_only() != 1) return 11;
        reader.close();
        c_cfg_inifile qualified(path.c_str(), 0, 0, 1, CFG_DS_DIR_INI, 0, 0, '\0');
        if (qualified.full_filename() == nullptr) return 12;

        const std::string text = std::to_string(next);
        if (counter.write_section(make_test_section("counter", {{"value", text.c_str()}}).get()) != 1) return 13;
        counter.close();
    }
    return 0;
}

TEST(IniFileObjectsLock, TwoProcessesCountingInLockedStretchesLoseNoStep) {
    TempDir dir;
    const std::string path = dir.write_file("counter.ini", "");
    ForkedChild first([&](const std::function<void()>& ready) {
        ready();
        return count_up(path);
    });
    ForkedChild second([&](const std::function<void()>& ready) {
        ready();
        return count_up(path);
    });
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(read_file(path), "[counter]\nvalue=" + std::to_string(2 * COUNTER_STEPS) + "\n\n");
}

TEST(IniFileObjectsLock, ObjectsComingAndGoingBesideOneThatHoldsTheLockKeepOnlyAFewDescriptors) {
    constexpr int CYCLES = 5000;
    TempDir dir;
    const std::string path = dir.write_file("server.ini", "[a]\nk=1\n\n");
    const int baseline = open_descriptor_count();
    IniFileProbe holder(path);
    ASSERT_EQ(holder.open(), 1u);
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
        // A reader, a writer that takes the lock the process holds, and a
        // qualified object, whose name resolution opens and closes the file.
        IniFileProbe visitor(path);
        ASSERT_EQ(cycle % 2 == 0 ? visitor.open_read_only() : visitor.open(), 1u) << "cycle " << cycle;
        visitor.close();
        c_cfg_inifile qualified(path.c_str(), 0, 0, 1, CFG_DS_DIR_INI, 0, 0, '\0');
        ASSERT_NE(qualified.full_filename(), nullptr);
    }
    EXPECT_LE(open_descriptor_count(), baseline + 4);
    EXPECT_EQ(run_forked([&] {
                  IniFileProbe other(path);
                  return other.open_retry(1, 0) == 0 && errno == EAGAIN ? 0 : 1;
              }),
              0);
    holder.close();
    EXPECT_EQ(open_descriptor_count(), baseline);
}

// Two objects opened on the same file before either changes it; the first
// changes it, then the second.
struct TwoObjectCase {
    const char* what;
    std::function<unsigned char(IniFileProbe&)> first;
    std::function<unsigned char(IniFileProbe&)> second;
    unsigned char second_answer;
    const char* text_after;
};

// A file of the sections Gone and Keep, and two objects opened on it.
struct TwoOpenObjects {
    TempDir dir;
    std::string path = dir.write_file("app.ini", "[Gone]\nk=0\n\n[Keep]\nk=0\n\n");
    IniFileProbe a{path};
    IniFileProbe b{path};
    bool opened = a.open() == 1 && b.open() == 1;
};

unsigned char write_a(IniFileProbe& file, const char* name, const char* value) {
    return file.write_section(make_test_section(name, {{"k", value}}).get());
}

const TwoObjectCase TWO_OBJECT_CASES[] = {
    {"both write a section of their own", [](IniFileProbe& a) { return write_a(a, "FromA", "1"); },
     [](IniFileProbe& b) { return write_a(b, "FromB", "2"); }, 1,
     "[Gone]\nk=0\n\n[Keep]\nk=0\n\n[FromA]\nk=1\n\n[FromB]\nk=2\n\n"},
    {"a deletion, then a write", [](IniFileProbe& a) { return a.delete_section("Gone"); },
     [](IniFileProbe& b) { return write_a(b, "Keep", "2"); }, 1, "[Keep]\nk=2\n\n"},
    {"a deletion, then a deletion of another section", [](IniFileProbe& a) { return a.delete_section("Gone"); },
     [](IniFileProbe& b) { return b.delete_section("Keep"); }, 1, ""},
    {"a write, then a deletion of the same section", [](IniFileProbe& a) { return write_a(a, "New", "1"); },
     [](IniFileProbe& b) { return b.delete_section("new"); }, 1, "[Gone]\nk=0\n\n[Keep]\nk=0\n\n"},
    {"a change of a section, then a write of another", [](IniFileProbe& a) { return write_a(a, "Gone", "1"); },
     [](IniFileProbe& b) { return write_a(b, "Other", "2"); }, 1, "[Keep]\nk=0\n\n[Gone]\nk=1\n\n[Other]\nk=2\n\n"},
};

TEST(IniFileObjectsChange, AChangeByOneObjectIsKeptByTheNextChangeOfAnother) {
    for (const TwoObjectCase& c : TWO_OBJECT_CASES) {
        SCOPED_TRACE(c.what);
        TwoOpenObjects file;
        ASSERT_TRUE(file.opened);
        ASSERT_EQ(c.first(file.a), 1u);
        EXPECT_EQ(c.second(file.b), c.second_answer);
        EXPECT_EQ(read_file(file.path), c.text_after);
        file.a.close();
        file.b.close();
        EXPECT_EQ(read_file(file.path), c.text_after);
    }
}

TEST(IniFileObjectsChange, DeletingASectionAnotherObjectDeletedAnswersZeroAndChangesNothing) {
    TwoOpenObjects file;
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.a.delete_section("Gone"), 1u);
    struct stat before {};
    ASSERT_EQ(::stat(file.path.c_str(), &before), 0);
    errno = 0;
    EXPECT_EQ(file.b.delete_section("gone"), 0u);
    EXPECT_EQ(errno, ENOENT);
    struct stat after {};
    ASSERT_EQ(::stat(file.path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(read_file(file.path), "[Keep]\nk=0\n\n");
    EXPECT_EQ(file.b.cached_names(), (std::vector<std::string>{"Keep"}));
}

TEST(IniFileObjectsChange, AFilePutInPlaceWithTheSameSizeAndTimeIsReadAgain) {
    // The cache outlives a close; the next open must see that the name now
    // leads to another file, though its size and times match the old one's.
    TempDir dir;
    const std::string path = dir.write_file("app.ini", "[a]\nk=1\n\n");
    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    file.close();
    struct stat old_status {};
    ASSERT_EQ(::stat(path.c_str(), &old_status), 0);
    const std::string replacement = dir.write_file("new.ini", "[a]\nk=2\n\n");
    const struct timespec times[2] = {old_status.st_atim, old_status.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);

    ASSERT_EQ(file.open_read_only(), 1u);
    SectionPtr section(file.read_section("a"));
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->get_value("k"), "2");
}

}  // namespace
