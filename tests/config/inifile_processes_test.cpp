// The INI file object shared between processes: concurrent writers lose no
// section, a killed lock holder lets the next process in, and a reader sees
// another process's rewrite within the same second.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/file/inifile.h"
#include "core/posix/posixio.h"
#include "inifile_probe.h"
#include "inifile_test_helpers.h"
#include "support/fork_helper.h"
#include "support/temp_dir.h"

namespace {

// With 8 writers of 50 sections each, 400 distinct sections are expected in the end.
constexpr int WRITERS = 8;
constexpr int SECTIONS_PER_WRITER = 50;

std::string writer_section_name(int writer, int section) {
    // Builds names like w3_s07. With a one-digit writer and a two-digit section, sorted order
    // equals the order the final check builds, w0_s00 through w7_s49.
    char name[32];
    std::snprintf(name, sizeof name, "w%d_s%02d", writer, section);
    return name;
}

std::string section_value(int writer, int section) { return "value of " + writer_section_name(writer, section); }

// Opens, writes one section of its own and closes, SECTIONS_PER_WRITER times
// with one object. Returns 0, or the step that failed.
int write_own_sections(const std::string& path, int writer) {
    // One object is reused for every round. Each round takes and releases the lock, so other
    // writers can interleave between sections.
    c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
    for (int section = 0; section < SECTIONS_PER_WRITER; ++section) {
        // 10 marks a failed open and 11 a failed write, so the child's exit status tells which
        // step broke.
        if (!file.open()) return 10;
        const std::string name = writer_section_name(writer, section);
        const std::string value = section_value(writer, section);
        if (!file.write_section(make_test_section(name.c_str(), {{"value", value.c_str()}}).get())) return 11;
        file.close();
    }
    return 0;
}

TEST(IniFileProcesses, EightWritersOfFiftySectionsEachLoseNoSection) {
    TempDir dir;
    const std::string path = dir.file("shared.ini");
    std::vector<std::unique_ptr<ForkedChild>> writers;
    for (int writer = 0; writer < WRITERS; ++writer) {
        // Each child signals ready before writing, and its return value becomes its exit status.
        writers.push_back(std::make_unique<ForkedChild>([&path, writer](const std::function<void()>& ready) {
            ready();
            return write_own_sections(path, writer);
        }));
    }
    // Every writer must finish before the file is checked.
    for (auto& writer : writers)
        EXPECT_EQ(writer->wait(), 0);

    IniFileProbe file(path);
    ASSERT_EQ(file.open_read_only(), 1u);
    std::vector<std::string> expected_names;
    for (int writer = 0; writer < WRITERS; ++writer) {
        for (int section = 0; section < SECTIONS_PER_WRITER; ++section) {
            const std::string name = writer_section_name(writer, section);
            expected_names.push_back(name);
            // Each expected section must be found with its own value, so a section lost or
            // overwritten by another writer fails here.
            SectionPtr found(file.read_section(name.c_str()));
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(std::string(found->get_value("value")), section_value(writer, section));
        }
    }
    std::vector<std::string> names = take_names(file.list_sections());
    // Sorted because sections land in whatever order the writers took the lock. Equality with the
    // expected list also rules out duplicates and stray sections.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected_names);
}

TEST(IniFileProcesses, AWriterKilledWhileItHoldsTheLockLetsTheNextProcessIn) {
    TempDir dir;
    const std::string path = dir.write_file("shared.ini", "[before]\nk=v\n");
    // The child takes the lock, writes a section, reports ready, then sleeps forever while still
    // holding the lock.
    ForkedChild writer([&path](const std::function<void()>& ready) {
        c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        if (!file.open()) return 10;
        if (!file.write_section(make_test_section("killed", {{"k", "written"}}).get())) return 11;
        ready();
        for (;;)
            _posix_sleep(60);
    });
    ASSERT_TRUE(writer.ready());
    IniFileProbe file(path);
    // With a single attempt there is no pause, and the open fails while the child holds the lock.
    EXPECT_EQ(file.open_retry(1, 0), 0u) << "the writer holds the lock";
    writer.kill(SIGKILL);
    // A death by signal is expected as 128 plus the signal number, 137 for SIGKILL.
    EXPECT_EQ(writer.wait(), 128 + SIGKILL);

    // The lock is gone with the killed process, so one attempt now succeeds. The section written
    // before the kill follows before in the file.
    ASSERT_EQ(file.open_retry(1, 0), 1u);
    EXPECT_EQ(take_names(file.list_sections()), (std::vector<std::string>{"before", "killed"}));
    SectionPtr killed(file.read_section("killed"));
    ASSERT_NE(killed, nullptr);
    EXPECT_STREQ(killed->get_value("k"), "written");
}

TEST(IniFileProcesses, AReaderSeesAnotherProcesssRewriteWithinTheSameSecond) {
    TempDir dir;
    const std::string path = dir.file("shared.ini");
    // Repeated until the rewrite lands within the second of the first write.
    bool same_second = false;
    // Up to 5 tries, stopping at the first whose rewrite kept the same whole-second modification
    // time.
    for (int attempt = 0; attempt < 5 && !same_second; ++attempt) {
        dir.write_file("shared.ini", "[s]\nk=1\n\n");
        a_posix_statbuf first;
        ASSERT_EQ(_posix_stat(path.c_str(), &first), 0);
        IniFileProbe reader(path);
        ASSERT_EQ(reader.open_read_only(), 1u);
        SectionPtr before(reader.read_section("s"));
        ASSERT_STREQ(before->get_value("k"), "1");

        // The rewrite runs in another process with its own object, so the reader can learn of it
        // only from the file.
        ASSERT_EQ(run_forked([&path] {
                      c_cfg_inifile writer(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
                      if (!writer.open()) return 10;
                      if (!writer.write_section(make_test_section("s", {{"k", "2"}}).get())) return 11;
                      writer.close();
                      return 0;
                  }),
                  0);
        a_posix_statbuf second;
        ASSERT_EQ(_posix_stat(path.c_str(), &second), 0);
        // Equal stamps mean the stamp alone could not have shown the change.
        same_second = second.modification_time == first.modification_time;
        SectionPtr after(reader.read_section("s"));
        ASSERT_NE(after, nullptr);
        // Checked on every try, whether or not the stamps matched.
        EXPECT_STREQ(after->get_value("k"), "2");
    }
    EXPECT_TRUE(same_second) << "no rewrite landed within the same second";
}

}  // namespace
