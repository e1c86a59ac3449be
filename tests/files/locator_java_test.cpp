// Locating the Java program: a Java home from the environment, or the runtime
// kept in the installation, or "java" by the program search.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/lsjava.h"
#include "support/install_tree.h"

namespace {

// JAVA_HOME plus "/bin/java" names the program when the flags are 0 and no name is given.
TEST(LocatorJava, JavaHomeNamesTheProgramBelowIt) {
    InstallTree tree;
    const std::string program = tree.put(tree.base() + "/jdk/bin", "java");
    tree.env().set("JAVA_HOME", tree.base() + "/jdk");
    char out[1025];
    EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), program.size());
    EXPECT_EQ(std::string(out), program);
}

// With only JAVAHOME set, jdk2 is found; once JAVA_HOME is set as well, it wins.
TEST(LocatorJava, JavaHomeIsReadAheadOfJavaHomeWithoutUnderscore) {
    InstallTree tree;
    const std::string first = tree.put(tree.base() + "/jdk1/bin", "java");
    const std::string second = tree.put(tree.base() + "/jdk2/bin", "java");
    tree.env().set("JAVAHOME", tree.base() + "/jdk2");
    char out[1025];
    EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), second.size());
    EXPECT_EQ(std::string(out), second);
    tree.env().set("JAVA_HOME", tree.base() + "/jdk1");
    EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), first.size());
    EXPECT_EQ(std::string(out), first);
}

// The home variable read first decides alone: JAVA_HOME naming jdk1, which has no java, or set to
// empty, gives 0 rather than falling back to JAVAHOME or the jre180 under the root.
TEST(LocatorJava, TheFirstJavaHomeSetDecidesAloneEvenWithoutAProgram) {
    InstallTree tree;
    tree.put(tree.base() + "/jdk2/bin", "java");
    tree.put(tree.root() + "/jre180/bin", "java");
    tree.env().set("JAVAHOME", tree.base() + "/jdk2");
    for (const std::string& home : {tree.base() + "/jdk1", std::string()}) {
        tree.env().set("JAVA_HOME", home);
        char out[1025] = "?";
        EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), 0u) << "JAVA_HOME=" << home;
        EXPECT_STREQ(out, "");
    }
}

// With 0x80 passed, the JAVA_HOME set here is not used. Each place in the order is found and then
// removed so the next one answers, and once all nine are gone the result is 0.
TEST(LocatorJava, TheInstalledRuntimeIgnoresJavaHomeAndComesBeforeJava) {
    InstallTree tree;
    tree.put(tree.base() + "/jdk/bin", "java");
    tree.env().set("JAVA_HOME", tree.base() + "/jdk");
    // Every place the runtime search tries, in order; root/java is the Java
    // classes folder, so "java" is never found right in the root.
    const std::vector<std::string> order = {
        tree.program_dir() + "/jre180/bin/java",
        tree.root() + "/jre180/bin/java",
        tree.root() + "/bin32/jre180/bin/java",
        tree.path_dir(0) + "/jre180/bin/java",
        tree.path_dir(1) + "/jre180/bin/java",
        tree.program_dir() + "/java",
        tree.root() + "/bin32/java",
        tree.path_dir(0) + "/java",
        tree.path_dir(1) + "/java",
    };
    // Every place holds a java before the first lookup, so each answer shows that the places
    // listed ahead of it come first.
    for (const std::string& place : order) {
        tree.put(std::filesystem::path(place).parent_path().string(), "java");
    }
    char out[1025];
    for (const std::string& place : order) {
        EXPECT_EQ(LS_QualifyJavaPath(0x80, nullptr, out, sizeof out), place.size());
        EXPECT_EQ(std::string(out), place);
        std::filesystem::remove(place);
    }
    EXPECT_EQ(LS_QualifyJavaPath(0x80, nullptr, out, sizeof out), 0u);
}

// With no home variable set and flags 0, the jre180 runtime under the root is found.
TEST(LocatorJava, WithoutAJavaHomeTheInstalledRuntimeIsFound) {
    InstallTree tree;
    const std::string program = tree.put(tree.root() + "/jre180/bin", "java");
    char out[1025];
    EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), program.size());
    EXPECT_EQ(std::string(out), program);
}

// A name other than java goes to the program search: javac in root/bin32 is found even with
// JAVA_HOME set.
TEST(LocatorJava, ANamedProgramIsFoundByTheProgramSearch) {
    InstallTree tree;
    const std::string program = tree.put(tree.root() + "/bin32", "javac");
    tree.env().set("JAVA_HOME", tree.base() + "/jdk");
    char out[1025];
    EXPECT_EQ(LS_QualifyJavaPath(0x80, "javac", out, sizeof out), program.size());
    EXPECT_EQ(std::string(out), program);
}

// A home of 1025 bytes fails with ENAMETOOLONG and empties the output.
TEST(LocatorJava, AJavaHomeLongerThanAPathGives0) {
    InstallTree tree;
    tree.env().set("JAVA_HOME", "/" + std::string(1024, 'j'));
    char out[1025];
    errno = 0;
    EXPECT_EQ(LS_QualifyJavaPath(0, nullptr, out, sizeof out), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(out, "");
}

// test_java_home appends "/bin/java" to the home buffer itself, so afterwards home holds the same
// path as out.
TEST(TestJavaHome, ExtendsTheHomeInPlace) {
    InstallTree tree;
    const std::string program = tree.put(tree.base() + "/jdk/bin", "java");
    char home[1025];
    std::snprintf(home, sizeof home, "%s/jdk", tree.base().c_str());
    char out[1025];
    EXPECT_EQ(test_java_home(home, sizeof home, out, sizeof out), program.size());
    EXPECT_EQ(std::string(out), program);
    EXPECT_EQ(std::string(home), program);
}

// The buffer has 9 bytes to spare, while "/bin/java" needs 10 with its NUL; the call refuses with
// ENAMETOOLONG and leaves home as it was rather than partly extended.
TEST(TestJavaHome, AHomeWithoutRoomForTheProgramStaysAsItWas) {
    InstallTree tree;
    tree.put(tree.base() + "/jdk/bin", "java");
    std::string text = tree.base() + "/jdk";
    std::vector<char> home(text.begin(), text.end());
    home.resize(text.size() + 9, '\0');  // one byte short of "/bin/java" and its NUL
    char out[1025] = "?";
    errno = 0;
    EXPECT_EQ(test_java_home(home.data(), static_cast<unsigned>(home.size()), out, sizeof out), 0u);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(std::string(home.data()), text);
    EXPECT_STREQ(out, "");
}

// A null home with size 0, or an empty string, gives 0 and empties out.
TEST(TestJavaHome, ANullOrEmptyHomeGives0) {
    char empty[8] = "";
    char out[16] = "?";
    EXPECT_EQ(test_java_home(nullptr, 0, out, sizeof out), 0u);
    EXPECT_EQ(test_java_home(empty, sizeof empty, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

}  // namespace
