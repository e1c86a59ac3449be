// Costs of the INI file object on generated files: open + list_sections on a
// file of 10,000 sections against one parse of the same bytes from memory; the
// bytes a second list_sections reads from the unchanged file; the cost of one
// write_section replacing the first, a middle or the last section as the file
// grows (1,000 / 10,000 / 100,000 sections), all or nothing (rollback journal
// from the first changed byte, reserved blocks, syncs), beside two floors on
// the whole file: a bare overwrite (truncate + write) and the same overwrite
// synced; what each way of removing a journal costs (making it invalid in
// place and syncing it, syncing its folder after the unlink, both, neither);
// and the journal's checksum, CRC-32C, beside the FNV-1a it replaced.
// Medians of the runs are printed.
//
// Usage: ini_file_object [runs]   (default 7, at least 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_timing.h"
#include "config/journal/ini_journal_format.h"
#include "config/text/ini_parse.h"
#include "config/text/ini_section_builder.h"
#include "config/file/inifile.h"
#include "core/posix/posixsyscalls.h"
#include "platform/crc32c.h"

namespace {

constexpr unsigned LISTED_SECTIONS = 10000;
constexpr unsigned GROWING_SIZES[] = {1000, 10000, 100000};
constexpr unsigned WRITES_PER_RUN = 5;

[[noreturn]] void fail(const char* what) { fail_benchmark("ini_file_object", what); }

// sections sections of three entries each, as the writer emits them.
std::string generate_text(unsigned sections) {
    std::string text;
    char line[96];
    for (unsigned section = 0; section < sections; ++section) {
        std::snprintf(line, sizeof line,
                      "[section_%06u]\nname=component %u\nversion=17.0.%u.%u\npath=/opt/korva/c%u\n\n", section,
                      section, section % 10, section % 1000, section);
        text += line;
    }
    return text;
}

// Writes text as the whole file at path and syncs it, so that no timed sync
// pays for these bytes.
void write_whole_file(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd == -1 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
        fail("cannot write the test file");
    }
    ::close(fd);
}

// Drops what the parse builds.
class SectionDropper : public c_cfg_section_builder {
protected:
    bool take_section(c_cfg_section* section) override {
        delete section;
        return true;
    }
};

size_t bytes_read = 0;
ssize_t read_counted(int fd, void* buffer, size_t count) {
    const ssize_t got = ::read(fd, buffer, count);
    if (got > 0) bytes_read += static_cast<size_t>(got);
    return got;
}

void delete_names(c_cfg_name_list* names) {
    if (names == nullptr) fail("list_sections gave no list");
    delete names;
}

// Open + list_sections against one parse, and what a second listing reads.
void time_listing(const std::string& folder, unsigned runs) {
    const std::string path = folder + "/listed.ini";
    const std::string text = generate_text(LISTED_SECTIONS);
    write_whole_file(path, text);
    std::vector<double> parse_times;
    std::vector<double> open_list_times;
    std::vector<double> second_list_times;
    size_t second_list_bytes = 0;
    for (unsigned run = 0; run < runs; ++run) {
        {
            SectionDropper dropper;
            const auto start = Clock::now();
            if (parse_ini_block(text.data(), text.size(), '\0', dropper) != 1) fail("the parse failed");
            parse_times.push_back(seconds_since(start));
        }
        c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        auto start = Clock::now();
        if (!file.open_read_only()) fail("cannot open the test file");
        delete_names(file.list_sections());
        open_list_times.push_back(seconds_since(start));

        ScopedOverride count_reads(posix_syscalls.read, &read_counted);
        bytes_read = 0;
        start = Clock::now();
        delete_names(file.list_sections());
        second_list_times.push_back(seconds_since(start));
        second_list_bytes += bytes_read;
        file.close();
    }
    const double parse = median(parse_times);
    const double open_list = median(open_list_times);
    std::printf("%u sections, %.1f MB: one parse from memory %.2f ms; open + list_sections %.2f ms (%.2fx the parse)\n",
                LISTED_SECTIONS, text.size() / 1e6, parse * 1e3, open_list * 1e3, open_list / parse);
    std::printf("second list_sections on the unchanged file: %.1f us, %zu bytes read in %u runs\n",
                median(second_list_times) * 1e6, second_list_bytes, runs);
}

// Where in the file the section a write_section replaces stands.
struct ChangedSection {
    const char* where;
    unsigned (*index)(unsigned sections);
};
constexpr ChangedSection CHANGED_SECTIONS[] = {
    {"first", [](unsigned) { return 0u; }},
    {"middle", [](unsigned sections) { return sections / 2; }},
    {"last", [](unsigned sections) { return sections - 1; }},
};

// The median time of one write_section replacing section number index of a
// file of sections sections (it moves to the end). The file is written anew
// and synced before each timed write, so that each finds the same file.
double time_one_write(const std::string& folder, unsigned sections, unsigned index, unsigned runs) {
    const std::string path = folder + "/growing.ini";
    const std::string text = generate_text(sections);
    char name[32];
    std::snprintf(name, sizeof name, "section_%06u", index);
    std::unique_ptr<c_cfg_section> section(make_section(name));
    std::vector<double> times;
    for (unsigned write = 0; write < runs * WRITES_PER_RUN; ++write) {
        write_whole_file(path, text);
        c_cfg_inifile file(path.c_str(), 0, 0, 0, CFG_DS_DIR_INI, 0, 0, '\0');
        if (!file.open()) fail("cannot open the test file");
        section->set_value("run", static_cast<uint32_t>(write));
        const auto start = Clock::now();
        if (!file.write_section(section.get())) fail("write_section failed");
        times.push_back(seconds_since(start));
        file.close();
    }
    return median(times);
}

// The ways of removing a journal, timed by time_removal: invalidated, the
// journal's header is first made invalid in place (8 bytes) and synced, which
// alone keeps a power loss from bringing back a journal that applies;
// folder_synced, the folder is synced after the unlink.
struct RemovalWay {
    const char* what;
    bool invalidated;
    bool folder_synced;
};
constexpr RemovalWay REMOVAL_WAYS[] = {
    {"unlink", false, false},
    {"unlink + folder sync", false, true},
    {"invalidate + fsync + unlink", true, false},
    {"invalidate + fsync + unlink + folder sync", true, true},
};

// The median time of removing a small journal-sized file the way says,
// from its descriptor still open for writing, as the rewrite keeps it.
double time_removal(const std::string& folder, const RemovalWay& way, unsigned runs) {
    const std::string path = folder + "/removed";
    const std::string journal(100, 'j');
    const unsigned char no_length[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    std::vector<double> times;
    for (unsigned run = 0; run < runs * WRITES_PER_RUN; ++run) {
        write_whole_file(path, journal);
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd == -1) fail("cannot open the test file");
        const auto start = Clock::now();
        if (way.invalidated && (::pwrite(fd, no_length, sizeof no_length, 24) != 8 || ::fsync(fd) != 0))
            fail("cannot invalidate the test file");
        ::close(fd);
        if (::unlink(path.c_str()) != 0) fail("cannot remove the test file");
        if (way.folder_synced) {
            const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (folder_fd == -1 || ::fsync(folder_fd) != 0) fail("cannot sync the scratch folder");
            ::close(folder_fd);
        }
        times.push_back(seconds_since(start));
    }
    return median(times);
}

// The median time of overwriting the file at path with its own bytes by
// ftruncate + write, followed by fsync when synced is set.
double time_overwrite(const std::string& path, bool synced, unsigned runs) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd == -1) fail("cannot open the test file");
    std::vector<double> times;
    for (unsigned write = 0; write < runs * WRITES_PER_RUN; ++write) {
        const auto start = Clock::now();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
            (synced && ::fsync(fd) != 0))
            fail("cannot overwrite the test file");
        times.push_back(seconds_since(start));
    }
    ::close(fd);
    return median(times);
}

// The median time of each checksum the journal has used over the bytes of a
// file of the largest size: the previous layout's FNV-1a, a byte at a time,
// and the CRC-32C that the journal and its pieces now use.
void time_checksums(unsigned runs) {
    const std::string text = generate_text(GROWING_SIZES[std::size(GROWING_SIZES) - 1]);
    std::vector<double> fnv1a_times;
    std::vector<double> crc_times;
    volatile uint64_t kept = 0;  // so that neither loop is optimised away
    for (unsigned run = 0; run < runs; ++run) {
        auto start = Clock::now();
        c_cfg_journal_checksum fnv1a;
        fnv1a.add(text.data(), static_cast<unsigned>(text.size()));
        fnv1a_times.push_back(seconds_since(start));
        start = Clock::now();
        const uint32_t crc = crc32c(0, text.data(), text.size());
        crc_times.push_back(seconds_since(start));
        kept = kept ^ fnv1a.value() ^ crc;
    }
    const double fnv1a = median(fnv1a_times);
    const double crc = median(crc_times);
    std::printf(
        "checksum of %.1f MB: FNV-1a byte at a time %.2f ms (%.2f GB/s), CRC-32C %.2f ms (%.2f GB/s), %.1fx faster\n",
        text.size() / 1e6, fnv1a * 1e3, text.size() / fnv1a / 1e9, crc * 1e3, text.size() / crc / 1e9, fnv1a / crc);
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned runs = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 7;
    if (runs < 3) fail("give at least 3 runs");
    char folder_template[] = "/tmp/ini_file_object.XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) fail("cannot make a scratch folder");

    time_checksums(runs);
    time_listing(folder, runs);
    for (unsigned sections : GROWING_SIZES) {
        std::printf("one write_section in a file of %6u sections:", sections);
        double last = 0;
        for (const ChangedSection& changed : CHANGED_SECTIONS) {
            last = time_one_write(folder, sections, changed.index(sections), runs);
            std::printf(" %s %.3f ms,", changed.where, last * 1e3);
        }
        const std::string path = std::string(folder) + "/growing.ini";
        const double synced = time_overwrite(path, true, runs);
        std::printf(" bare overwrite %.3f ms, synced overwrite %.3f ms (last: %.2fx the synced overwrite)\n",
                    time_overwrite(path, false, runs) * 1e3, synced * 1e3, last / synced);
    }
    std::printf("removing a journal:");
    for (const RemovalWay& way : REMOVAL_WAYS)
        std::printf(" %s %.3f ms;", way.what, time_removal(folder, way, runs) * 1e3);
    std::printf("\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
