// Locating the help file for the user's language through the patterns given.
#include <gtest/gtest.h>

#include <string>

#include "messages/lshelpfile.h"
#include "support/install_tree.h"

namespace {

// Only help.txt exists at first, so the first pattern finds nothing anywhere and the second
// pattern answers from the program folder. Adding help_de.txt in the first PATH folder then makes
// the first pattern win. This shows each pattern is tried in every folder before the next pattern
// is tried, and that KVLANG "german" puts "de" in place of %1.
TEST(LocatorHelpFile, EachPatternIsSearchedEverywhereBeforeTheNext) {
    InstallTree tree;
    tree.env().set("KVLANG", "german");
    const char* patterns[] = {"help_%1.txt", "help.txt", nullptr};
    const std::string general = tree.put(tree.program_dir(), "help.txt");
    char out[1025];
    // The return value is the length of the path written to out, so it must equal the expected
    // path's size.
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), general.size());
    EXPECT_EQ(std::string(out), general);

    const std::string german = tree.put(tree.path_dir(1), "help_de.txt");
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), german.size());
    EXPECT_EQ(std::string(out), german);
}

// With no KVLANG, the code comes from LANG: "fr_FR.UTF-8" gives "fr". The file is found in the
// root's lib32 folder.
TEST(LocatorHelpFile, TheLanguageCodeComesFromTheLocaleWithoutKvlang) {
    InstallTree tree;
    tree.env().set("LANG", "fr_FR.UTF-8");
    const char* patterns[] = {"help_%1.txt", nullptr};
    const std::string french = tree.put(tree.root() + "/lib32", "help_fr.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), french.size());
    EXPECT_EQ(std::string(out), french);
}

// out starts as "?", so the first check proves a miss clears it to "" rather than leaving it. An
// empty pattern, a list holding only its terminating null, and a null list all give 0.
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

// The first pattern expands to 1036 characters, more than the 1025-byte path buffer can hold. It
// is skipped, not treated as a failure, and the search goes on to help.txt.
TEST(LocatorHelpFile, APatternTooLongForAPathIsPassedOver) {
    InstallTree tree;
    const std::string long_pattern = std::string(1030, 'h') + "%1.txt";
    const char* patterns[] = {long_pattern.c_str(), "help.txt", nullptr};
    const std::string general = tree.put(tree.root(), "help.txt");
    char out[1025];
    EXPECT_EQ(LS_FindHelpFile(patterns, out, sizeof out), general.size());
    EXPECT_EQ(std::string(out), general);
}

// A folder below base whose path, with "/" and a name of name_length
// characters, is exactly length characters long.
std::string folder_for_length(const std::string& base, size_t length, size_t name_length) {
    // While more than 200 characters remain for the last folder, a 151-character step ("/" plus
    // 150 'd') is added. Example: a base of 20 with length 1024 and a name of 12 grows to 926,
    // where 85 remain.
    std::string folder = base;
    while (length - folder.size() - 1 - name_length > 200) {
        folder += "/" + std::string(150, 'd');
    }
    // The 2 counts the "/" before the last folder and the "/" before the file name. In the
    // example, last = 1024 - 926 - 2 - 12 = 84, giving 926 + 1 + 84 + 1 + 12 = 1024.
    const size_t last = length - folder.size() - 2 - name_length;
    return folder + "/" + std::string(last, 'e');
}

// help_%1.text expands to the 12-character help_de.text, giving a 1024-character path, which is
// accepted. The extra x makes 1025 characters, which is refused even though that file exists and
// out has 2048 bytes. So the limit is on the path length, not on the caller's buffer.
TEST(LocatorHelpFile, ANameOf1024CharactersIsTakenAndOneOf1025IsNot) {
    InstallTree tree;
    tree.env().set("KVLANG", "german");
    const std::string folder = folder_for_length(tree.base(), 1024, 12);
    // Files under the full 1025-character name and under its first 1024 characters.
    const std::string name_1024 = tree.put(folder, "help_de.text");
    const std::string name_1025 = tree.put(folder, "help_de.textx");
    ASSERT_EQ(name_1024.size(), 1024u);
    ASSERT_EQ(name_1025.size(), 1025u);
    const std::string pattern_1024 = folder + "/help_%1.text";
    const std::string pattern_1025 = folder + "/help_%1.textx";

    const char* fits[] = {pattern_1024.c_str(), nullptr};
    char out[2048];
    EXPECT_EQ(LS_FindHelpFile(fits, out, sizeof out), 1024u);
    EXPECT_EQ(std::string(out), name_1024);

    const char* too_long[] = {pattern_1025.c_str(), nullptr};
    EXPECT_EQ(LS_FindHelpFile(too_long, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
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
