// The product search's candidate rules, its failure rules, the library check
// and loading, and the running program's path.
#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <string>
#include <vector>

#include "core/utdll.h"
#include "files/wlangnam.h"
#include "platform/execname.h"
#include "support/install_tree.h"

namespace {

TEST(LocatorQualify, AnAbsoluteNameIsTestedAlone) {
    InstallTree tree;
    // Copies in the root and on PATH are there to show an absolute name is never searched for
    // elsewhere.
    tree.put(tree.root(), "abs.res");
    tree.put(tree.path_dir(0), "abs.res");
    char out[1025];
    const std::string missing = tree.base() + "/nowhere/abs.res";
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, missing.c_str(), out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_STREQ(out, "");

    const std::string present = tree.put(tree.work_dir(), "abs.res");
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, present.c_str(), out, sizeof out, defaultQualifyCB), present.size());
    EXPECT_EQ(std::string(out), present);
}

TEST(LocatorQualify, AFolderNamedLikeTheFileIsNeverAResult) {
    InstallTree tree;
    // A folder named lib.res in the program folder comes earlier in the search but is skipped, so
    // the file under res is the answer.
    tree.make_dir(tree.program_dir(), "lib.res");
    const std::string file = tree.put(tree.root() + "/res", "lib.res");
    char out[1025];
    LS_QualifyKorvaFile(0x8, "lib.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), file);

    const std::string folder = tree.make_dir(tree.work_dir(), "only.res");
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, folder.c_str(), out, sizeof out, defaultQualifyCB), 0u);
}

TEST(LocatorQualify, TheSearchPathWalkSkipsEmptyEntriesAndDropsQuotes) {
    InstallTree tree;
    const std::string a = tree.make_dir(tree.base(), "a");
    const std::string b = tree.make_dir(tree.base(), "b");
    // The value "::a:\"b\":" has empty entries at both ends and a quoted entry; empty entries are
    // skipped and the quotes removed, so b is reached.
    tree.env().set("LD_LIBRARY_PATH", "::" + a + ":\"" + b + "\":");
    const std::string in_b = tree.put_elf(b, "libw.so", InstallTree::process_elf_class());
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x2, "libw.so", out, sizeof out, defaultQualifyCB), in_b.size());
    EXPECT_EQ(std::string(out), in_b);

    // Once a also holds the file, a wins, which shows entries are walked left to right.
    const std::string in_a = tree.put_elf(a, "libw.so", InstallTree::process_elf_class());
    LS_QualifyKorvaFile(0x2, "libw.so", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), in_a);
}

TEST(LocatorQualify, ASearchPathEntryEndingWithASlashGetsNoSecondOne) {
    InstallTree tree;
    // The entry already ends in "/", and the answer must not contain "//".
    tree.env().set("PATH", tree.path_dir(1) + "/");
    tree.put(tree.path_dir(1), "tool");
    char out[1025];
    LS_QualifyKorvaFile(0x1, "tool", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.path_dir(1) + "/tool");
}

TEST(LocatorQualify, ASearchPathEntryTooLongForAPathIsPassedOver) {
    InstallTree tree;
    // 1101 characters cannot form a path within a 1025-byte buffer, so the entry is skipped and
    // the walk goes on to the next one.
    const std::string too_long = "/" + std::string(1100, 'd');
    tree.env().set("PATH", too_long + ":" + tree.path_dir(1));
    tree.put(tree.path_dir(1), "tool");
    char out[1025];
    LS_QualifyKorvaFile(0x1, "tool", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.path_dir(1) + "/tool");
}

TEST(LocatorQualify, TheLibraryCheckPassesOverAnELFOfTheOtherClass) {
    InstallTree tree;
    // Three copies: one of the other ELF class in lib32, one that is not ELF in the root, and a
    // loadable one in the library folder; only the last passes the check.
    tree.put_elf(tree.root() + "/lib32", "libx.so", InstallTree::foreign_elf_class());
    tree.put(tree.root(), "libx.so", "not an ELF file");
    const std::string loadable = tree.put_elf(tree.library_dir(), "libx.so", InstallTree::process_elf_class());
    char out[1025];
    EXPECT_EQ(LS_QualifyKorvaFile(0x2, "libx.so", out, sizeof out, defaultQualifyCB), loadable.size());
    EXPECT_EQ(std::string(out), loadable);
}

TEST(LocatorQualify, TheDefaultAcceptanceChecksOnlySharedLibraries) {
    InstallTree tree;
    const std::string text = tree.put(tree.work_dir(), "plain.txt", "text");
    const std::string own = tree.put_elf(tree.work_dir(), "own.so", InstallTree::process_elf_class());
    const std::string other = tree.put_elf(tree.work_dir(), "other.so", InstallTree::foreign_elf_class());
    // For kind 0x2 the callback accepts only an ELF of this process's class; for the other kinds
    // shown it accepts any file, even a foreign ELF.
    EXPECT_EQ(defaultQualifyCB(0x2, own.c_str()), 1u);
    EXPECT_EQ(defaultQualifyCB(0x2, other.c_str()), 0u);
    EXPECT_EQ(defaultQualifyCB(0x2, text.c_str()), 0u);
    EXPECT_EQ(defaultQualifyCB(0x8, text.c_str()), 1u);
    EXPECT_EQ(defaultQualifyCB(0x1, other.c_str()), 1u);
    EXPECT_EQ(GetDefaultQualifyCB(), &defaultQualifyCB);
}

// Each call of record_and_refuse appends "kind path" here; it is cleared before use because it
// lives for the whole test program.
std::vector<std::string> g_offered;

unsigned record_and_refuse(int kind, const char* path) {
    g_offered.push_back(std::to_string(kind) + " " + path);
    return 0;
}

TEST(LocatorQualify, EveryExistingCandidateIsOfferedToTheCallbackWithTheKind) {
    InstallTree tree;
    const std::string first = tree.put(tree.root() + "/bin32", "prog");
    const std::string second = tree.put(tree.path_dir(1), "prog");
    // A folder on the first PATH entry is named like the file; it must not be offered to the
    // callback at all.
    tree.make_dir(tree.path_dir(0), "prog");
    g_offered.clear();
    char out[1025];
    // The callback refuses every candidate, so the search fails even though two files exist, after
    // offering each of them in search order.
    EXPECT_EQ(LS_QualifyKorvaFile(0x1, "prog", out, sizeof out, record_and_refuse), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(g_offered, (std::vector<std::string>{"1 " + first, "1 " + second}));

    // With no callback, the first existing file is taken as it is.
    EXPECT_EQ(LS_QualifyKorvaFile(0x1, "prog", out, sizeof out, nullptr), first.size());
    EXPECT_EQ(std::string(out), first);
}

TEST(LocatorQualify, APathThatDoesNotFitTheBufferFailsWithAnEmptyResult) {
    InstallTree tree;
    const std::string found = tree.put(tree.root() + "/res", "fit.res");
    // A buffer of exactly found.size() bytes has no room for the terminating zero, so the call
    // fails with ENAMETOOLONG and an empty out.
    std::vector<char> out(found.size(), '?');
    errno = 0;
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "fit.res", out.data(), out.size(), defaultQualifyCB), 0u);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(errno, ENAMETOOLONG);

    out.resize(found.size() + 1);
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "fit.res", out.data(), out.size(), defaultQualifyCB), found.size());
    EXPECT_EQ(std::string(out.data()), found);
}

TEST(LocatorQualify, MissingArgumentsGive0) {
    InstallTree tree;
    tree.put(tree.root(), "any");
    char out[8] = "keep";
    // A null out or a size of 0 gives 0 and leaves the buffer as it was; a null or empty name
    // gives 0 but empties out.
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "any", nullptr, 8, defaultQualifyCB), 0u);
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "any", out, 0, defaultQualifyCB), 0u);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, nullptr, out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'k';
    EXPECT_EQ(LS_QualifyKorvaFile(0x8, "", out, sizeof out, defaultQualifyCB), 0u);
    EXPECT_STREQ(out, "");
}

TEST(LocatorQualify, TheRunningProgramsPathComesFromGetexecname) {
    InstallTree tree;
    // The tree sets the running program's name to "program" in its program folder, which
    // LS_GetExecFileName reports in full.
    const std::string program = tree.program_dir() + "/program";
    char out[1025];
    EXPECT_EQ(LS_GetExecFileName(out, sizeof out), program.size());
    EXPECT_EQ(std::string(out), program);

    std::vector<char> small(program.size(), '?');
    EXPECT_EQ(LS_GetExecFileName(small.data(), small.size()), 0u);
    EXPECT_STREQ(small.data(), "");
    EXPECT_EQ(LS_GetExecFileName(out, 0), 0u);
}

TEST(LocatorQualify, AProgramNameWithoutAFolderGivesNoProgramFolder) {
    InstallTree tree;
    // A name with no folder part means no program folder is searched; the working folder is not
    // tried for kind 0x8 either, so the PATH copy wins.
    set_execname_for_testing("program");
    tree.enter_work_dir();
    tree.put(tree.work_dir(), "x.res");
    tree.put(tree.path_dir(0), "x.res");
    char out[1025];
    LS_QualifyKorvaFile(0x8, "x.res", out, sizeof out, defaultQualifyCB);
    EXPECT_EQ(std::string(out), tree.path_dir(0) + "/x.res");
}

TEST(LocatorQualify, NoLocationSpecExists) {
    char out[4] = "abc";
    // Both location spec calls always give 0 and empty out, and a null out with size 0 is
    // accepted.
    EXPECT_EQ(LS_GetLocationCESpec(out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'a';
    EXPECT_EQ(LS_GetLocationSpec(out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LS_GetLocationCESpec(nullptr, 0), 0u);
}

TEST(LocatorQualify, AbsolutePathsBeginWithASlash) {
    EXPECT_TRUE(IsAbsolutePath("/"));
    EXPECT_TRUE(IsAbsolutePath("/a"));
    EXPECT_FALSE(IsAbsolutePath("a/b"));
    EXPECT_FALSE(IsAbsolutePath(""));
    EXPECT_FALSE(IsAbsolutePath(nullptr));
}

// The C library's own file: a real shared library of this process's class.
std::string c_library_path() {
    // dladdr on a function of the C library yields the path of the file it was loaded from, which
    // is a real shared library of this process's class.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info), 0);
    return info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(LocatorQualify, AQualifiedLibraryIsFoundAndLoaded) {
    InstallTree tree;
    // The link puts that library in lib32 under another name, so the search finds it there and the
    // loader can open it.
    tree.link(tree.root() + "/lib32", "libfixture.so", c_library_path());
    void* handle = UTLoadQualifiedLibrary("libfixture.so");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(UTGetProcAddress(handle, "gnu_get_libc_version"), nullptr);
    UTUnloadLibrary(handle);
}

TEST(LocatorQualify, AQualifiedLibraryThatIsMissingOrCannotLoadGives0) {
    InstallTree tree;
    EXPECT_EQ(UTLoadQualifiedLibrary("libabsent.so"), nullptr);

    tree.put_elf(tree.root() + "/lib32", "libforeign.so", InstallTree::foreign_elf_class());
    EXPECT_EQ(UTLoadQualifiedLibrary("libforeign.so"), nullptr);

    // An ELF of the right class that the loader cannot load; the failure leaves a reason that
    // names the file.
    tree.put_elf(tree.root() + "/lib32", "libbroken.so", InstallTree::process_elf_class());
    EXPECT_EQ(UTLoadQualifiedLibrary("libbroken.so"), nullptr);
    char reason[512];
    EXPECT_EQ(UTGetLoadError(reason, sizeof reason), 1u);
    EXPECT_NE(std::string(reason).find("libbroken.so"), std::string::npos) << reason;
}

}  // namespace
