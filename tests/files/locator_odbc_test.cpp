// The ODBC data-source file: the order of its candidates and the must-exist search.
#include <gtest/gtest.h>

#include <cerrno>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/qualifyodbc.h"
#include "support/install_tree.h"

namespace {

TEST(LocatorOdbc, TheFirstVariableThatIsSetPlacesTheFile) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> variables;
        std::string expected;
    };
    // The order is ODBCINI, ODBC_INI, ODBCHOME joined with the name, then HOME joined with it. An
    // ODBCHOME ending in "/" keeps it, giving "//"; an empty HOME gives "/.odbc.ini"; an empty
    // ODBCINI still decides, giving length 0 and "".
    const Case cases[] = {
        {{{"ODBCINI", "/etc/a.ini"}, {"ODBC_INI", "/etc/b.ini"}, {"ODBCHOME", "/odbc"}, {"HOME", "/home/u"}},
         "/etc/a.ini"},
        {{{"ODBC_INI", "/etc/b.ini"}, {"ODBCHOME", "/odbc"}, {"HOME", "/home/u"}}, "/etc/b.ini"},
        {{{"ODBCHOME", "/odbc/"}, {"HOME", "/home/u"}}, "/odbc//.odbc.ini"},
        {{{"HOME", "/home/u"}}, "/home/u/.odbc.ini"},
        {{{"HOME", ""}}, "/.odbc.ini"},
        {{{"ODBCINI", ""}, {"HOME", "/home/u"}}, ""},
    };
    for (const Case& c : cases) {
        InstallTree tree;
        // HOME is cleared first so each case sees only the variables it lists.
        tree.env().unset("HOME");
        for (const auto& [name, value] : c.variables)
            tree.env().set(name, value);
        SCOPED_TRACE(c.expected);
        char out[1025] = "?";
        EXPECT_EQ(LS_PlaceOdbcIniFile(".odbc.ini", out, sizeof out), c.expected.size());
        EXPECT_EQ(std::string(out), c.expected);
        // With the must-exist flag 0 the qualify call answers as the place call does, although
        // none of these files exists.
        EXPECT_EQ(LS_QualifyOdbcIniFile(".odbc.ini", out, sizeof out, 0), c.expected.size());
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST(LocatorOdbc, WithoutVariablesThePasswordEntryHomeIsTaken) {
    InstallTree tree;
    tree.env().unset("HOME");
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    std::string home = entry->pw_dir;
    // A trailing slash on the password entry's home is dropped so the expected path has a single
    // slash before the name.
    if (!home.empty() && home.back() == '/') home.pop_back();
    char out[1025];
    LS_PlaceOdbcIniFile(".odbc.ini", out, sizeof out);
    EXPECT_EQ(std::string(out), home + "/.odbc.ini");
}

TEST(LocatorOdbc, MustExistGoesOnPastAMissingCandidate) {
    InstallTree tree;
    const std::string present = tree.put(tree.work_dir(), "odbc.ini");
    // With the must-exist flag 1, a set but missing ODBCINI is passed over for the next variable.
    tree.env().set("ODBCINI", tree.base() + "/missing.ini");
    tree.env().set("ODBC_INI", present);
    char out[1025];
    EXPECT_EQ(LS_QualifyOdbcIniFile(".odbc.ini", out, sizeof out, 1), present.size());
    EXPECT_EQ(std::string(out), present);
}

TEST(LocatorOdbc, MustExistEndsWithTheWorkingFolderThenPath) {
    InstallTree tree;
    // ODBCHOME names a folder that does not exist, so the search must go on to the working folder
    // and then PATH.
    tree.env().set("ODBCHOME", tree.base() + "/nowhere");
    tree.enter_work_dir();
    const std::string on_path = tree.put(tree.path_dir(1), "sources.ini");
    char out[1025];
    EXPECT_EQ(LS_QualifyOdbcIniFile("sources.ini", out, sizeof out, 1), on_path.size());
    EXPECT_EQ(std::string(out), on_path);

    // Once the working folder also holds the file it wins over the copy on PATH, so the working
    // folder comes first.
    const std::string here = tree.put(tree.work_dir(), "sources.ini");
    EXPECT_EQ(LS_QualifyOdbcIniFile("sources.ini", out, sizeof out, 1), here.size());
    EXPECT_EQ(std::string(out), here);

    EXPECT_EQ(LS_QualifyOdbcIniFile("absent.ini", out, sizeof out, 1), 0u);
    EXPECT_STREQ(out, "");
}

TEST(LocatorOdbc, AValueLongerThanAVariableMayBeIsRefusedNotCut) {
    InstallTree tree;
    // 161 characters, which the locator refuses outright rather than cutting down.
    const std::string long_value = "/" + std::string(160, 'v');
    tree.env().set("ODBCINI", long_value);
    char out[1025] = "?";
    errno = 0;
    EXPECT_EQ(LS_PlaceOdbcIniFile(".odbc.ini", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(errno, ENAMETOOLONG);

    // Under must-exist, the refused ODBCINI is passed over like a missing one and ODBC_INI is
    // taken.
    const std::string present = tree.put(tree.work_dir(), "b.ini");
    tree.env().set("ODBC_INI", present);
    EXPECT_EQ(LS_QualifyOdbcIniFile(".odbc.ini", out, sizeof out, 1), present.size());
    EXPECT_EQ(std::string(out), present);
}

TEST(LocatorOdbc, APathThatDoesNotFitTheBufferFails) {
    InstallTree tree;
    tree.env().set("HOME", "/home/u");
    // "/home/u/.odbc.ini" is 17 characters and needs 18 bytes with its terminator, so a 17-byte
    // out fails with "" while 18 bytes returns 17.
    char out[17] = "?";
    EXPECT_EQ(LS_PlaceOdbcIniFile(".odbc.ini", out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    char fits[18];
    EXPECT_EQ(LS_PlaceOdbcIniFile(".odbc.ini", fits, sizeof fits), 17u);
}

}  // namespace
