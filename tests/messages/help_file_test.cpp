// Locating the help file for the user's language through the patterns given.
#include <gtest/gtest.h>

#include <string>

#include "messages/lshelpfile.h"
#include "support/install_tree.h"

namespace {

TEST(LocatorHelpFile, EachPatternIsSearchedEverywhereBeforeTheNext) {
    InstallTree tree;
    tree.env().set("KVLANG", "german");
    const char* patterns[] = {"help_%1.txt", "help.txt", nullptr};
    const std::string general = tree.put(tree.program_dir(), "help.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), general.size());
    EXPECT_EQ(std::string(out), general);

    const std::string german = tree.put(tree.path_dir(1), "help_de.txt");
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), german.size());
    EXPECT_EQ(std::string(out), german);
}

TEST(LocatorHelpFile, TheLanguageCodeComesFromTheLocaleWithoutKvlang) {
    InstallTree tree;
    tree.env().set("LANG", "fr_FR.UTF-8");
    const char* patterns[] = {"help_%1.txt", nullptr};
    const std::string french = tree.put(tree.root() + "/lib32", "help_fr.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), french.size());
    EXPECT_EQ(std::string(out), french);
}

TEST(LocatorHelpFile, NoFileFoundGives0AndAnEmptyResult) {
    InstallTree tree;
    const char* patterns[] = {"help_%1.txt", "", nullptr};
    char out[1025] = "?";
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    const char* no_patterns[] = {nullptr};
    EXPECT_EQ(LS_FindHelpFile(no_patterns, out, sizeof out), 0u);
    EXPECT_EQ(LS_FindHelpFile(nullptr, out, sizeof out), 0u);
}

TEST(LocatorHelpFile, APatternTooLongForAPathIsPassedOver) {
    InstallTree tree;
    const std::string long_pattern = std::string(1030, 'h') + "%1.txt";
    const char* patterns[] = {long_pattern.c_str(), "help.txt", nullptr};
    const std::string general = tree.put(tree.root(), "help.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), general.size());
    EXPECT_EQ(std::string(out), general);
}

TEST(LocatorHelpFile, AParameterOtherThanTheFirstReadsNoArgument) {
    InstallTree tree;
    tree.env().set("KVLANG", "german");
    const char* patterns[] = {"help_%1_%2.txt", nullptr};
    const std::string odd = tree.put(tree.root(), "help_de_???.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), odd.size());
    EXPECT_EQ(std::string(out), odd);
}

}  // namespace
