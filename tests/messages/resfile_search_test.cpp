// Naming and finding a language's resource file: the base-name rule under each
// user character set, the search through the installation and the resource
// folder variables, and opening by language.
#include "messages/kvresfile.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_locale/utlocale.h"
#include "support/env_guard.h"
#include "support/install_tree.h"
#include "support/res_fixture.h"

namespace {

// A buffer of RESOURCE_BASE_NAME_SIZE is expected to hold any name whole, so the call must report
// 1.
std::string base_name(const char* code, unsigned variant) {
    char name[RESOURCE_BASE_NAME_SIZE];
    EXPECT_EQ(UTKVResFile::GetResourceFileBaseName(name, sizeof name, code, variant), 1u);
    return name;
}

// The file uses the fixture's default widths and holds the single text for id 7.
std::string resource_bytes(const char* text_of_7) {
    ResFixture file;
    file.add(7, text_of_7);
    return file.bytes();
}

TEST(ResourceFileName, NameFollowsLanguageVariantAndUserCharacterSet) {
    struct Case {
        const char* code;
        unsigned variant;
        const char* os_charset;  // KVCHARSET
        const char* name;
    };
    // Any nonzero variant inserts "_vx" after the code. A character-set suffix appears only for
    // some pairs: "en" and "tw" get none, GBK and GB18030 both give "_cp936", and windows-1252
    // gives German the "_utf8" suffix. The upper-case code "DE" gets no suffix at all.
    const Case cases[] = {
        {"en", 0, "UTF-8", "qxlgen17.res"},
        {"en", 1, "EUC-JP", "qxlgen_vx17.res"},
        {"tw", 0, "GBK", "qxlgtw17.res"},
        {"ja", 0, "EUC-JP", "qxlgja17_eucjis.res"},
        {"ja", 0, "Shift_JIS", "qxlgja17_sjis.res"},
        {"ja", 0, "windows-31j", "qxlgja17_sjis.res"},
        {"ja", 2, "UTF-8", "qxlgja_vx17_utf8.res"},
        {"zh", 0, "GBK", "qxlgzh17_cp936.res"},
        {"zh", 0, "GB18030", "qxlgzh17_cp936.res"},
        {"zh", 0, "GB2312", "qxlgzh17_eucgb.res"},
        {"zh", 0, "ISO-8859-1", "qxlgzh17_utf8.res"},
        {"fr", 1, "UTF-8", "qxlgfr_vx17_utf8.res"},
        {"de", 0, "ISO-8859-1", "qxlgde17_iso_1.res"},
        {"de", 0, "windows-1252", "qxlgde17_utf8.res"},
        {"DE", 0, "ISO-8859-1", "qxlgDE17.res"},
    };
    for (const Case& c : cases) {
        // A fresh guard for each case clears the locale and location variables, so only KVCHARSET
        // differs between cases.
        EnvGuard env;
        env.clear_locale_and_locations();
        env.set("KVCHARSET", c.os_charset);
        EXPECT_EQ(base_name(c.code, c.variant), c.name) << c.code << " " << c.os_charset;
    }
}

TEST(ResourceFileName, NameIsCutToTheBufferAndTheCutIsReported) {
    char name[10];
    // A 10-byte buffer keeps the first 9 of the 12 characters plus the NUL, and a cut reports 0.
    EXPECT_EQ(UTKVResFile::GetResourceFileBaseName(name, sizeof name, "en", 0), 0u);
    EXPECT_STREQ(name, "qxlgen17.");
    char exact[13];
    // Thirteen bytes are exactly 12 characters plus the NUL, which counts as fitting.
    EXPECT_EQ(UTKVResFile::GetResourceFileBaseName(exact, sizeof exact, "en", 0), 1u);
    EXPECT_STREQ(exact, "qxlgen17.res");
    char untouched = 'U';
    // A zero size writes nothing at all, not even a NUL.
    EXPECT_EQ(UTKVResFile::GetResourceFileBaseName(&untouched, 0, "en", 0), 0u);
    EXPECT_EQ(untouched, 'U');
    UTKVResFile file;
    // The member form cuts "qxlgen_vx17.res" the same way, to its first 9 characters.
    EXPECT_EQ(file.get_resource_file_base_name(name, sizeof name, "en", 1), 0u);
    EXPECT_STREQ(name, "qxlgen_vx");
}

class ResourceFileSearch : public ::testing::Test {
protected:
    InstallTree tree;

    std::string find(const char* code, unsigned variant = 0) {
        UTKVResFile file;
        char path[RESOURCE_PATH_SIZE];
        // The file object is fresh for every search, so no state carries over between calls.
        if (!file.find_resource_file(path, sizeof path, code, variant)) return "<not found>";
        return path;
    }
};

TEST_F(ResourceFileSearch, FindsTheFileInTheInstallationsResourceFolder) {
    std::string path = tree.put(tree.root_folder("res"), "qxlgen17.res", resource_bytes("x"));
    EXPECT_EQ(find("en"), path);
    // Variant 1 looks for "qxlgen_vx17.res" and does not fall back to the variant 0 file.
    EXPECT_EQ(find("en", 1), "<not found>");
}

TEST_F(ResourceFileSearch, ResourceFolderVariableWinsOverTheProgramFolderVariable) {
    std::string res_dir = tree.make_dir(tree.base(), "resdir");
    std::string exec_dir = tree.make_dir(tree.base(), "execdir");
    std::string in_exec = tree.put(exec_dir + "/res", "qxlgen17.res", resource_bytes("x"));

    tree.env().set("QOR_RES_DIR", res_dir);
    tree.env().set("DIR_EXECUTABLE", exec_dir);
    // A set QOR_RES_DIR is searched on its own: a file under DIR_EXECUTABLE's "res" folder is not
    // found while it is set.
    EXPECT_EQ(find("en"), "<not found>");

    // An empty QOR_RES_DIR counts as unset, so the search goes on to DIR_EXECUTABLE + "/res".
    tree.env().set("QOR_RES_DIR", "");
    EXPECT_EQ(find("en"), in_exec);

    std::string in_res = tree.put(res_dir, "qxlgen17.res", resource_bytes("y"));
    tree.env().set("QOR_RES_DIR", res_dir);
    EXPECT_EQ(find("en"), in_res);
}

TEST_F(ResourceFileSearch, CandidatePathCutByItsBufferCountsAsNotFound) {
    // A file whose path is exactly the first 1023 characters of the candidate
    // QOR_RES_DIR + "/" + "qxlgen17.res" that a 1024-byte buffer would keep.
    std::string folder = tree.base() + "/";
    // Each step adds 31 characters until the folder reaches at least 983. This leaves the file
    // name between 9 and 40 characters, so the whole path is 1023.
    while (folder.size() < 1023 - 40)
        folder += std::string(30, 'd') + "/";
    std::string file_name(1023 - folder.size(), 'f');
    std::string cut_candidate = tree.put(folder.substr(0, folder.size() - 1), file_name, resource_bytes("x"));
    ASSERT_EQ(cut_candidate.size(), 1023u);

    // The candidate becomes this path + "/qxlgen17.res", whose first 1023 characters name an
    // existing file. Reporting not found shows that a cut candidate is never probed.
    tree.env().set("QOR_RES_DIR", cut_candidate);
    EXPECT_EQ(find("en"), "<not found>");
}

TEST_F(ResourceFileSearch, OpenByLanguageLabelFindsOpensAndRecordsTheLanguage) {
    tree.env().set("KVCHARSET", "UTF-8");
    tree.put(tree.root_folder("res"), "qxlgde17_utf8.res", resource_bytes("sieben"));
    UTKVResFile file;
    // The label "german" resolves to the language "de", and with KVCHARSET at UTF-8 that selects
    // "qxlgde17_utf8.res".
    ASSERT_EQ(file.Open("german", 0), 1u);
    EXPECT_EQ(file.language, UTLocale::GetLanguageInfoFromLabel("de"));
    char text[16];
    // GetString returns the length of the text, 6 for "sieben".
    EXPECT_EQ(file.GetString(7, text, sizeof text), 6u);
    EXPECT_STREQ(text, "sieben");
}

TEST_F(ResourceFileSearch, FailedOpenByLanguageKeepsTheLanguageOfTheLastSuccess) {
    tree.put(tree.root_folder("res"), "qxlgen17.res", resource_bytes("seven"));
    UTKVResFile file;
    ASSERT_EQ(file.Open("en", 0), 1u);
    const LanguageInfo* english = file.language;
    // An unknown label, a null language and a language with no file each return 0 without touching
    // the open file or its recorded language.
    EXPECT_EQ(file.Open("no such language", 0), 0u);
    EXPECT_EQ(file.Open(static_cast<const LanguageInfo*>(nullptr), 0), 0u);
    EXPECT_EQ(file.Open("italian", 0), 0u);  // no file
    EXPECT_EQ(file.language, english);
    EXPECT_EQ(file.open_flag, 1u);  // a search that finds nothing opens nothing and closes nothing
}

TEST_F(ResourceFileSearch, FileThatFailsTheHeaderCheckIsFoundButNotOpened) {
    tree.put(tree.root_folder("res"), "qxlgen17.res", "not a resource file at all");
    UTKVResFile file;
    // The search only checks that the file exists; the header is checked when the file is opened.
    EXPECT_NE(find("en"), "<not found>");
    EXPECT_EQ(file.Open("en", 0), 0u);
    EXPECT_EQ(file.language, nullptr);
}

}  // namespace
