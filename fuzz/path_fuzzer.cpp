// Path utilities on arbitrary bytes and small buffers, under the "C"
// collation and under Shift_JIS (whose trail bytes may look like '/', '.' or
// '\\'). Oracles: scanners answer a position inside the path; editors and
// copies never write past the buffer size they are given and always leave a
// NUL-terminated text; the substring search answers a match inside the
// haystack that really matches; the path search answers "" or a path that fits.
//
// Input: a flags byte, a room byte, then the path, an extension and a needle,
// each ended by a zero byte.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "collate/utcollation.h"
#include "core/buffer_sizes.h"
#include "files/fileutil.h"
#include "files/searchenv.h"
#include "files/split.h"
#include "files/stristr.h"
#include "fuzz_support.h"
#include "locale/utcolltailoring.h"
#include "runtime_locale/utlocale.h"

namespace {

constexpr const char* TARGET_NAME = "path";

// One collation built from a null argument on first use and shared by every later input; it serves
// as the "C" case.
UTCollation& c_collation() {
    static UTCollation collation{nullptr};
    return collation;
}

UTCollation& shift_jis_collation() {
    // Built once by a lambda run on the first call; the heap object is never deleted, so later
    // inputs reuse it. If do_set_collation answers anything other than 1, the failure is reported
    // through fuzz_fail instead of running paths under a half-set collation.
    static UTCollation* collation = [] {
        auto* made = new UTCollation(nullptr);
        const CollationInfo* row = UTLocale::GetCollationInfoFromLabel("SJIS");
        const CharsetInfo* charset = UTLocale::GetCharsetInfoFromLabel("Shift_JIS", 0xFFFFFFFFu);
        if (made->do_set_collation(1, nullptr, row, charset, nullptr, UTCollationTailoring(), 0) != 1) {
            fuzz_fail(TARGET_NAME, "cannot set the Shift_JIS collation");
        }
        return made;
    }();
    return *collation;
}

// An exact-size NUL-terminated heap copy, so that reading past the NUL shows
// to the address sanitizer.
std::vector<char> exact_copy(const std::string& text) {
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// A null answer passes. Otherwise the pointer must lie within the exact copy, and that copy's size
// counts the NUL. For "ab" (size 3), pointers to data+0 through data+2 pass, so an answer that
// points at the terminating NUL is accepted.
void require_inside(const char* result, const std::vector<char>& path, const char* what) {
    if (result != nullptr && (result < path.data() || result >= path.data() + path.size())) {
        fuzz_fail(TARGET_NAME, std::string(what) + " answered a position outside the path");
    }
}

// The guard is checked first. Then some NUL must appear within the buffer's own bytes. A zero-size
// buffer has no bytes, so only the guard is checked.
void require_terminated(const GuardedBuffer& buffer, const char* data, const char* what) {
    if (!buffer.guard_intact()) fuzz_fail(TARGET_NAME, std::string(what) + " wrote past its buffer");
    if (buffer.size() > 0 && std::memchr(data, '\0', buffer.size()) == nullptr) {
        fuzz_fail(TARGET_NAME, std::string(what) + " left no NUL in its buffer");
    }
}

// Each scanner's answer must fall inside the path. The two predicates' answers are discarded; they
// run only so the sanitizer sees any read past the NUL. Only mode's low bit goes to
// IsRelativeToParent.
void check_scanners(const UTCollation& collation, const std::vector<char>& path, int mode) {
    require_inside(FindFilename(collation, path.data(), mode), path, "FindFilename");
    require_inside(FindLastPathSeparator(collation, path.data(), mode), path, "FindLastPathSeparator");
    require_inside(FindNextPathSeparator(collation, path.data(), mode), path, "FindNextPathSeparator");
    require_inside(FindNextUNCSeparator(collation, path.data()), path, "FindNextUNCSeparator");
    require_inside(FindExtensionSeparator(collation, path.data()), path, "FindExtensionSeparator");
    (void)IsRelativeToParent(collation, path.data(), mode & 1);
    (void)IsFullyQualifiedPathname(path.data());
}

// Runs an editor on a copy of path in a buffer of exactly size bytes.
template <typename Editor>
void check_editor(const std::string& path, unsigned size, const char* what, Editor edit) {
    // An editor is skipped when the buffer cannot hold the path and its NUL. The sizes made by
    // check_editors always leave room, so no editor is skipped there.
    if (size < path.size() + 1) return;
    GuardedBuffer buffer(size);
    std::memcpy(buffer.data(), path.c_str(), path.size() + 1);
    edit(buffer.data(), size);
    require_terminated(buffer, buffer.data(), what);
}

void check_editors(const UTCollation& collation, const std::string& path, unsigned room, const char* ext) {
    // The path, its NUL, then room spare bytes. For example, "a/b" with room 5 gives 9 bytes: 4
    // for the text and 5 for an appended separator or extension.
    const unsigned size = static_cast<unsigned>(path.size()) + 1 + room;
    check_editor(path, size, "AppendPathSeparator",
                 [&](char* p, unsigned n) { AppendPathSeparator(collation, p, n, nullptr); });
    check_editor(path, size, "AppendExtension", [&](char* p, unsigned n) { AppendExtension(collation, p, n, ext); });
    check_editor(path, size, "ReplaceExtension", [&](char* p, unsigned n) { ReplaceExtension(collation, p, n, ext); });
    check_editor(path, size, "RemoveFilename", [&](char* p, unsigned) { RemoveFilename(collation, p); });
    check_editor(path, size, "RemoveTrailingSlash", [&](char* p, unsigned) { RemoveTrailingSlash(collation, p); });
    check_editor(path, size, "RemoveTrailingBackslash",
                 [&](char* p, unsigned) { RemoveTrailingBackslash(collation, p); });
    check_editor(path, size, "RemoveQuotes", [&](char* p, unsigned) { RemoveQuotes(p); });

    const std::vector<char> exact = exact_copy(path);
    // GetFilename and GetFilenameNoExtension share this room-byte buffer, and it is checked after
    // each call. When room is 0 the buffer is empty, and only writes past it are caught.
    GuardedBuffer out(room);
    GetFilename(collation, exact.data(), out.data(), room);
    require_terminated(out, out.data(), "GetFilename");
    GetFilenameNoExtension(collation, exact.data(), out.data(), room);
    require_terminated(out, out.data(), "GetFilenameNoExtension");
    // SanitizePath is given four times the room. With room 0 this is again a zero-size buffer.
    GuardedBuffer sanitized(room * 4);
    SanitizePath(sanitized.data(), room * 4, exact.data());
    require_terminated(sanitized, sanitized.data(), "SanitizePath");
}

void check_split(const std::vector<char>& path, const std::string& sep, unsigned room) {
    const char* drive;
    const char* dir;
    const char* fname;
    const char* ext;
    unsigned drive_len, dir_len, fname_len, ext_len;
    // The split answers pointers into the path plus lengths. Only dir, fname and ext are checked
    // to lie inside it; drive is not checked.
    ut_splitpath2(path.data(), &drive, &drive_len, &dir, &dir_len, &fname, &fname_len, &ext, &ext_len);
    for (const char* piece : {dir, fname, ext})
        require_inside(piece, path, "ut_splitpath2");

    // Each piece gets its own room-byte buffer, so a too-long piece must be cut and still be
    // NUL-terminated.
    GuardedBuffer dir_out(room), fname_out(room), ext_out(room), drive_out(room);
    ut_splitpath(path.data(), drive_out.data(), room, dir_out.data(), room, fname_out.data(), room, ext_out.data(),
                 room);
    require_terminated(drive_out, drive_out.data(), "ut_splitpath drive");
    require_terminated(dir_out, dir_out.data(), "ut_splitpath dir");
    require_terminated(fname_out, fname_out.data(), "ut_splitpath fname");
    require_terminated(ext_out, ext_out.data(), "ut_splitpath ext");

    // With no room, the split pieces are empty buffers, so there is nothing to join.
    if (room == 0) return;
    // The join gets twice the room. The separator is the first byte of the extension text, or null
    // when that text is empty.
    GuardedBuffer joined(room * 2);
    ut_makepath(joined.data(), room * 2, nullptr, dir_out.data(), fname_out.data(), ext_out.data(),
                sep.empty() ? nullptr : sep.c_str());
    require_terminated(joined, joined.data(), "ut_makepath");
}

void check_stristr(const std::string& haystack, const std::string& needle) {
    // Neither text is NUL-terminated: the search must keep to the lengths.
    std::unique_ptr<char[]> hay(new char[haystack.size() + 1]);
    std::unique_ptr<char[]> pin(new char[needle.size() + 1]);
    std::memcpy(hay.get(), haystack.data(), haystack.size());
    std::memcpy(pin.get(), needle.data(), needle.size());
    const char* found = stristr(hay.get(), static_cast<unsigned>(haystack.size()), pin.get(),
                                static_cast<unsigned>(needle.size()), nullptr);
    if (found == nullptr) return;
    // The match must start inside the haystack and end no later than its length.
    if (found < hay.get() || found + needle.size() > hay.get() + haystack.size()) {
        fuzz_fail(TARGET_NAME, "stristr answered a match outside the haystack");
    }
    // Only ASCII letters are folded here. Any other byte must be equal to count as a match.
    for (size_t i = 0; i < needle.size(); ++i) {
        char a = found[i], b = needle[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) fuzz_fail(TARGET_NAME, "stristr answered a position that does not match");
    }
}

void check_searchenv(const std::string& name, const std::string& search_path) {
    // The search path comes from the fuzz input and overwrites any earlier value of the variable.
    setenv("KORVA_FUZZ_SEARCH_PATH", search_path.c_str(), 1);
    const std::vector<char> exact = exact_copy(name);
    GuardedBuffer out(SEARCHENV_RESULT_SIZE);
    // errno is saved and restored around _searchenv, so whatever the search sets does not outlast
    // this check.
    const int saved = errno;
    _searchenv(exact.data(), "KORVA_FUZZ_SEARCH_PATH", out.data());
    errno = saved;
    require_terminated(out, out.data(), "_searchenv");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // Flag bits: bit 0 picks Shift_JIS; bits 1 and 2 give the mode; bit 4 passes a null extension;
    // bit 5 runs the path search. For example, 0x23 gives Shift_JIS, mode (0x23 >> 1) % 4 = 1, an
    // extension given, and the search run.
    const uint8_t flags = input.byte();
    // The spare room is 0 to 63 bytes, so small and empty buffers come up often.
    const unsigned room = input.byte() % 64;
    const std::string path = input.text();
    const std::string ext = input.text();
    const std::string needle = input.text();
    const UTCollation& collation = (flags & 1) != 0 ? shift_jis_collation() : c_collation();
    const int mode = (flags >> 1) % 4;

    // Exact copies are used, so any scanner reading past the NUL is caught by the sanitizer.
    const std::vector<char> exact = exact_copy(path);
    const std::vector<char> exact_ext = exact_copy(ext);
    check_scanners(collation, exact, mode);
    check_editors(collation, path, room, (flags & 0x10) != 0 ? nullptr : exact_ext.data());
    check_split(exact, ext.substr(0, 1), room);
    check_stristr(path, needle);
    // The path text serves as the file name and the extension text as the search path.
    if ((flags & 0x20) != 0) check_searchenv(path, ext);
    return 0;
}
