// The class-path walk. The process makes a fixture tree of real files and
// folders once (archives and classes in several folders, a folder named like
// an archive, a file whose name only starts like one). Two ways in:
// - a class path built from the input out of entries that name the fixture
//   (absolute and relative, with and without a final '/', entries that are
//   the file itself, missing folders, empty entries, entries too long to
//   walk) and a name from a list. Oracle: the harness's model of the walk
//   (the Java extension test ignoring case; each entry either names the file
//   by its last components or is a folder holding it; what is found must
//   exist and be no folder, tested with stat; the walk ends at an entry of
//   1025 bytes or one too long to hold the name; the name itself (an absolute
//   one names the fixture) last; a path that does not fit the buffer is 0)
//   gives the same answer and the same text;
// - arbitrary names and class paths: the answer is 0 or the length of a
//   NUL-terminated result that fits the buffer; nothing is written past it; a
//   result ends with the name.
//
// Input: a mode byte (bit 0: built), a room byte, then
// - built: a name byte and up to eight entry bytes;
// - arbitrary: the name and the class path, each ended by a zero byte.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "files/lsclasspath.h"
#include "fuzz_support.h"

namespace {

constexpr const char* TARGET_NAME = "class_path";
constexpr size_t PATH_BUFFER_SIZE = 1025;
constexpr unsigned ENTRIES_AT_MOST = 8;

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The fixture tree, made under a private temporary folder; removed when the
// process ends.
struct Fixture {
    std::string root;
    std::vector<std::string> made;  // every file and folder, deepest last

    Fixture() {
        const char* tmp = std::getenv("TMPDIR");
        root = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korva-classpath-XXXXXX";
        if (mkdtemp(root.data()) == nullptr) fuzz_fail(TARGET_NAME, "cannot make the fixture folder");
        for (const char* folder : {"lib", "lib2", "lib2/x.zip", "lib2/sub", "dir.jar", "deep"})
            make_folder(folder);
        for (const char* file : {"a.jar", "lib/a.jar", "lib/B.class", "lib/c.zip", "lib/d.cls", "lib/a.jar.bak",
                                 "lib/A.JAR", "lib2/a.jar", "lib2/sub/a.jar", "one.jar", "dir.jar/a.jar", "e.CLS"})
            make_file(file);
    }
    ~Fixture() {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            std::remove(it->c_str());
        std::remove(root.c_str());
    }

    void make_folder(const char* path) {
        made.push_back(root + "/" + path);
        if (mkdir(made.back().c_str(), 0700) != 0) fuzz_fail(TARGET_NAME, "cannot make a fixture folder");
    }
    void make_file(const char* path) {
        made.push_back(root + "/" + path);
        std::ofstream file(made.back());
        file << "fixture\n";
        if (!file.flush()) fuzz_fail(TARGET_NAME, "cannot make a fixture file");
    }
};

const Fixture& fixture() {
    static const Fixture tree;
    return tree;
}

const char* const NAMES[] = {"a.jar", "B.class",   "c.zip", "d.cls",   "x.zip",     "one.jar",
                             "A.JAR", "a.txt",     "",      "dir.jar", "sub/a.jar", "lib/a.jar",
                             "e.CLS", "a.jar.bak", ".jar",  "b.class", "lib2",      "*root/a.jar"};
constexpr unsigned NAME_COUNT = sizeof NAMES / sizeof NAMES[0];

// Entries; "*root" stands for the fixture's absolute path.
const char* const ENTRIES[] = {"*root/lib",
                               "lib",
                               "*root/lib/",
                               "*root/lib//",
                               "*root/lib2/sub",
                               "*root/lib2",
                               "*root/one.jar",
                               "one.jar",
                               "*root/lib/a.jar.bak",
                               "nowhere",
                               "",
                               "*root/lib/a.jar",
                               "dir.jar",
                               "*root/dir.jar",
                               "*root/lib2/x.zip",
                               "\"*root/lib\"",
                               "*long",
                               "*nearly",
                               ".",
                               "*root/deep",
                               "*root/lib/../lib2/"};
constexpr unsigned ENTRY_COUNT = sizeof ENTRIES / sizeof ENTRIES[0];

std::string expand(const std::string& text, const std::string& name) {
    if (text == "*long") return std::string(PATH_BUFFER_SIZE, 'L');
    // An entry that, with "/" and the name, just reaches the path buffer's size.
    if (text == "*nearly") return std::string(PATH_BUFFER_SIZE - 1 - name.size(), 'n');
    if (text.rfind("*root", 0) == 0) return fixture().root + text.substr(5);
    return text;
}

bool is_file(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The extension after the last '.' that follows the last '/' is a Java one, in any case.
bool is_java_name(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension == "class" || extension == "cls" || extension == "jar" || extension == "zip";
}

// The path the walk finds for name along class_path, or "" for none.
std::string model_walk(const std::string& name, const std::string& class_path) {
    if (name.empty() || !is_java_name(name)) return "";
    size_t from = 0;
    while (from <= class_path.size()) {
        const size_t colon = class_path.find(':', from);
        const std::string entry =
            class_path.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        from = colon == std::string::npos ? class_path.size() + 1 : colon + 1;
        if (entry.empty()) continue;
        if (entry.size() >= PATH_BUFFER_SIZE) return is_file(name) ? name : "";
        if (entry == name || ends_with(entry, "/" + name)) {
            if (is_file(entry)) return entry;
            continue;
        }
        if (name.size() + 1 + entry.size() >= PATH_BUFFER_SIZE) return is_file(name) ? name : "";
        const std::string candidate = entry + (ends_with(entry, "/") ? "" : "/") + name;
        if (is_file(candidate)) return candidate;
    }
    return is_file(name) ? name : "";
}

// Runs the walk into a guarded buffer of room bytes, checks what must always
// hold, and gives the answer and the text.
std::string checked_walk(const std::string& name, const std::string& class_path, unsigned room, unsigned& length) {
    const std::vector<char> exact_path(class_path.c_str(), class_path.c_str() + class_path.size() + 1);
    GuardedBuffer out(room);
    length = LS_QualifyFileWithClassPath(name.c_str(), exact_path.data(), out.data(), room);
    if (!out.guard_intact()) fuzz_fail(TARGET_NAME, "result written past its buffer");
    if (room == 0) {
        if (length != 0) fuzz_fail(TARGET_NAME, "an answer without a buffer");
        return "";
    }
    if (std::memchr(out.data(), '\0', room) == nullptr) fuzz_fail(TARGET_NAME, "result not terminated");
    if (length != std::strlen(out.data())) fuzz_fail(TARGET_NAME, "answer is not the result's length");
    if (length != 0 && !ends_with(out.data(), name)) fuzz_fail(TARGET_NAME, "result does not end with the name");
    return out.data();
}

void run_built(FuzzInput& input, unsigned room) {
    std::string name = NAMES[input.byte() % NAME_COUNT];
    if (name.rfind("*root", 0) == 0) name = fixture().root + name.substr(5);
    std::string class_path;
    const unsigned count = input.byte() % (ENTRIES_AT_MOST + 1);
    for (unsigned i = 0; i < count; ++i) {
        if (i > 0) class_path += ":";
        class_path += expand(ENTRIES[input.byte() % ENTRY_COUNT], name);
    }
    unsigned length = 0;
    const std::string found = checked_walk(name, class_path, room, length);
    const std::string walked = model_walk(name, class_path);
    const std::string expected = walked.size() < room ? walked : "";
    if (found != expected || length != expected.size()) {
        fuzz_fail(TARGET_NAME, "\"" + name + "\" along \"" + class_path.substr(0, 200) + "\" gives \"" + found +
                                   "\"; the model \"" + expected + "\"");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fixture();
    FuzzInput input(data, size);
    const uint8_t mode = input.byte();
    const unsigned room = input.byte();
    if ((mode & 1) != 0) {
        run_built(input, room);
        return 0;
    }
    const std::string name = input.text();
    const std::string class_path = input.text();
    unsigned length = 0;
    checked_walk(name, class_path, room, length);
    return 0;
}
