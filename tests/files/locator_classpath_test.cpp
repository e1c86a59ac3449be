// Locating Java classes and archives along CLASSPATH or a given class path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/lsclasspath.h"
#include "support/install_tree.h"

namespace {

struct ClassPathCase {
    const char* what;
    std::string class_path;
    std::string expected;
};

// The cases share x/lib/a.jar, y/a.jar, z/ba.jar and a directory folder/a.jar. An entry stands for
// the file only when its last component equals the name and it is not a directory; otherwise it is
// treated as a folder in which the name is looked up.
TEST(LocatorClassPath, AnEntryIsTheFileWhenItsLastComponentIsTheName) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string lib = tree.make_dir(tree.base(), "x/lib");
    const std::string named = tree.put(lib, "a.jar");
    const std::string holder = tree.make_dir(tree.base(), "y");
    const std::string held = tree.put(holder, "a.jar");
    const std::string contains_name = tree.put(tree.base() + "/z", "ba.jar");
    tree.make_dir(tree.base(), "folder/a.jar");
    const ClassPathCase cases[] = {
        {"the entry names the file", named + ":" + holder, named},
        {"a folder entry holds it", holder, held},
        {"empty entries are passed over", "::" + holder + ":", held},
        {"an entry merely containing the name is a folder", contains_name + ":" + holder, held},
        {"a folder named like the file is passed over", tree.base() + "/folder/a.jar:" + holder, held},
    };
    for (const ClassPathCase& c : cases) {
        char out[1025];
        // The return value is the length of the path written, so it is compared with the size of
        // the expected string.
        EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", c.class_path.c_str(), out, sizeof out), c.expected.size())
            << c.what;
        EXPECT_EQ(std::string(out), c.expected) << c.what;
    }
}

// x/ba.jar ends in "a.jar", but its last component differs, so it is treated as a folder that
// holds nothing, and out is emptied.
TEST(LocatorClassPath, AnEntryContainingTheNameIsNotTakenForIt) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string contains_name = tree.put(tree.base() + "/x", "ba.jar");
    char out[1025] = "?";
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", contains_name.c_str(), out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

// When the class path holds nothing, the bare name is tried against the work directory and
// returned as given: "a.jar", 5 bytes.
TEST(LocatorClassPath, WhenTheWalkFindsNothingTheNameItselfIsTried) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string empty = tree.make_dir(tree.base(), "y");
    char out[1025];
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", empty.c_str(), out, sizeof out), 0u);
    tree.put(tree.work_dir(), "a.jar");
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", empty.c_str(), out, sizeof out), 5u);
    EXPECT_STREQ(out, "a.jar");
}

// An entry of 1025 bytes, or one of 1019 to which "/a.jar" would add 6 to make 1025, ends the
// walk, so the holder after it is never reached.
TEST(LocatorClassPath, AnEntryTooLongForAPathEndsTheWalk) {
    InstallTree tree;
    tree.enter_work_dir();
    const std::string holder = tree.make_dir(tree.base(), "y");
    tree.put(holder, "a.jar");
    const std::string class_paths[] = {
        "/" + std::string(1024, 'e') + ":" + holder,
        "/" + std::string(1018, 'e') + ":" + holder,  // no room left for "/a.jar"
    };
    for (const std::string& class_path : class_paths) {
        char out[1025];
        EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", class_path.c_str(), out, sizeof out), 0u);
    }
}

// Case is ignored, and ".cls" is accepted; ".txt" gives 0 even though the file exists.
TEST(LocatorClassPath, OnlyJavaClassesAndArchivesAreLookedFor) {
    InstallTree tree;
    const std::string holder = tree.make_dir(tree.base(), "y");
    for (const char* name : {"a.txt", "a.CLASS", "a.cls", "a.Zip"}) {
        tree.put(holder, name);
    }
    char out[1025];
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.txt", holder.c_str(), out, sizeof out), 0u);
    for (const char* name : {"a.CLASS", "a.cls", "a.Zip"}) {
        EXPECT_NE(LS_QualifyFileWithClassPath(name, holder.c_str(), out, sizeof out), 0u) << name;
    }
}

// A null class path sends the lookup to the product search, which finds root/java/a.jar.
TEST(LocatorClassPath, WithoutAClassPathTheProductSearchForJavaFilesAnswers) {
    InstallTree tree;
    const std::string archive = tree.put(tree.root() + "/java", "a.jar");
    char out[1025];
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", nullptr, out, sizeof out), archive.size());
    EXPECT_EQ(std::string(out), archive);
}

// A buffer exactly as long as the path has no room for the NUL, so 0 is returned and the buffer is
// emptied.
TEST(LocatorClassPath, AResultThatDoesNotFitGives0) {
    InstallTree tree;
    const std::string holder = tree.make_dir(tree.base(), "y");
    const std::string archive = tree.put(holder, "a.jar");
    std::string out(archive.size(), '?');
    EXPECT_EQ(LS_QualifyFileWithClassPath("a.jar", holder.c_str(), out.data(), archive.size()), 0u);
    EXPECT_STREQ(out.c_str(), "");
}

// CLASSPATH starts with empty entries and holds a quoted entry; once the installed copy is
// removed, cp/a.jar is found, so the quotes are stripped from the entry.
TEST(LocatorJarFile, TheProductSearchComesBeforeTheClassPath) {
    InstallTree tree;
    const std::string installed = tree.put(tree.root() + "/java", "a.jar");
    const std::string on_class_path = tree.put(tree.base() + "/cp", "a.jar");
    tree.env().set("CLASSPATH", "::\"" + tree.base() + "/cp\"");
    char out[1025];
    EXPECT_EQ(LS_QualifyJarFile(0x4, "a.jar", out, sizeof out), installed.size());
    EXPECT_EQ(std::string(out), installed);
    std::filesystem::remove(installed);
    EXPECT_EQ(LS_QualifyJarFile(0x4, "a.jar", out, sizeof out), on_class_path.size());
    EXPECT_EQ(std::string(out), on_class_path);
}

TEST(LocatorJarFile, ANullOrEmptyNameGives0) {
    InstallTree tree;
    char out[16] = "?";
    EXPECT_EQ(LS_QualifyJarFile(0x4, nullptr, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LS_QualifyJarFile(0x4, "", out, sizeof out), 0u);
}

}  // namespace
