// Whole-program tests of pagegen: the built program run with an empty
// environment over scratch installation trees. Expected texts are the page
// template, installed.ini lines and query URLs as the program's description
// gives them, written out literally.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "file_mode.h"
#include "support/child_process.h"
#include "support/deep_path.h"
#include "support/temp_dir.h"
#include "support/umask_guard.h"
#include "support/unprivileged.h"
#include "support/version_record_fixture.h"
#include <update_service_settings.h>  // generated into the build tree

namespace {

using Args = std::vector<std::string>;

// Path of the program under test, from a macro the build supplies. Every run passes it as argv[0],
// which is why the expected usage message in the help test contains this full path.
const std::string pagegen = KORVA_PAGEGEN;
const std::string BASE_URL = UPDATE_SERVICE_BASE_URL;
// Every expected component query begins with this prefix, and get_updates_query strips it. When no
// component is found, the ini line has no '?'. That case therefore compares the whole file
// instead.
const std::string QUERY_URL = BASE_URL + "/update_checker/updateservice?";

// The five language folders under support that the mode test expects the program to create, each
// with its own updchk.html.
const char* const LANGUAGES[] = {"en", "de", "fr", "ja", "zh"};

// The page as the template writes it, around the given hidden-input lines.
std::string expected_page(const std::string& title, const std::string& alert, const std::string& prompt,
                          const std::string& copyright, const std::string& inputs) {
    // The page is plain concatenation, with the title appearing twice and the hidden inputs
    // inserted between the FORM line and the submit FONT line. The template ends with an extra
    // "<html><body></body></html>" line after "</HTML>". The failure test relies on that trailer
    // to tell a whole page from a cut one.
    return "<HTML>\n"
           "  <HEAD>\n"
           "    <TITLE>" +
           title +
           "</TITLE>\n"
           "    <META HTTP-EQUIV=\"Pragma\" content=\"no-cache\">\n"
           "    <META HTTP-EQUIV=\"Content-Type\" content=\"text/html\">\n"
           "    <SCRIPT language=\"JavaScript\">\n"
           "        function handleError() {\n"
           "            alert(\"" +
           alert +
           "\");\n"
           "        }\n"
           "        function checkForUpdate() {\n"
           "            if( document.testImage.complete ) {\n"
           "               document.forms[0].submit();\n"
           "            }\n"
           "        }\n"
           "        window.onerror=handleError;\n"
           "        window.onload=checkForUpdate;\n"
           "    </SCRIPT>\n"
           "  </HEAD>\n"
           "  <BODY BGCOLOR=\"ffffff\">\n"
           "    <TABLE border=\"0\" width=\"100%\" bgcolor=\"#330065\" cellspacing=\"2\" cellpadding=\"2\">\n"
           "      <TR>\n"
           "      <TD width=\"200\"><A HREF=\"" +
           BASE_URL +
           "\"></A></TD>\n"
           "      <P>\n"
           "      <TD><FONT FACE=\"arial, helvetica, geneva\", SIZE=\"+2\" color=\"#FFFFFF\"><B>\n"
           "        " +
           title +
           "\n"
           "      </B></FONT></TD>\n"
           "      </TR>\n"
           "    </TABLE>\n"
           "    <FORM method=\"post\" action=\"" +
           BASE_URL + "/update_checker/updateservice\" id=\"frmcheck\">\n" + inputs +
           "\t<FONT FACE=\"arial, helvetica, geneva\", SIZE=\"-1\">\n"
           "\t    <INPUT type=\"submit\" value=\"" +
           prompt +
           "\">\n"
           "        </FONT>\n"
           "    </FORM>\n"
           "    <HR>\n"
           "    <FONT FACE=\"arial, helvetica, geneva\", SIZE=\"-2\">\n"
           "        " +
           copyright +
           "\n"
           "    </FONT>\n"
           "    <IMG name=\"testImage\" src=\"" +
           BASE_URL +
           "/update_checker/images/dot.gif\" width=1 height=1 "
           "onerror=\"alert('A connection to the Update Service cannot be established at this time.  Your "
           "connection to the Internet may be disabled or the Update Service may not be available right now.  "
           "Please try again later.')\">\n"
           "  </BODY>\n"
           "</HTML>\n"
           "<html><body></body></html>\n";
}

// The alert text passed here is the same sentence that the template's image onerror handler
// carries, so both places must match.
std::string english_page(const std::string& inputs) {
    return expected_page("Update Service",
                         "A connection to the Update Service cannot be established at this time.  Your connection "
                         "to the Internet may be disabled or the Update Service may not be available right now.  "
                         "Please try again later.",
                         "Check for updates", "Copyright (c) 2026 Nimbrel. All rights reserved.", inputs);
}

// Compared byte for byte. The escapes are single bytes that the page must carry exactly as
// written. The alert text keeps its trailing space after the last sentence.
std::string german_page(const std::string& inputs) {
    return expected_page("Update-Service",
                         "Es konnte keine Verbindung zum Update-Service hergestellt werden.  M\xF6glicherweise haben "
                         "Sie derzeit keine Verbindung zum Internet oder der Update-Service ist zurzeit nicht "
                         "verf\xFCgbar.  Versuchen Sie es sp\xE4ter nochmals. ",
                         "Nach Updates suchen", "Copyright (c) 2026 Nimbrel. Alle Rechte vorbehalten.", inputs);
}

// Four hidden inputs per component, numbered 1 and 2. Unlike the query, the form repeats every
// field for the second component. The query for the same two components drops vendor2, v2 and os2
// because they equal component 1's values.
const std::string TWO_COMPONENT_INPUTS =
    "\t<INPUT type=\"hidden\" name=\"vendor1\" value=\"Nimbrel\">\n"
    "\t<INPUT type=\"hidden\" name=\"p1\" value=\"KV:DB\">\n"
    "\t<INPUT type=\"hidden\" name=\"v1\" value=\"17.0.11.48\">\n"
    "\t<INPUT type=\"hidden\" name=\"os1\" value=\"SOLARIS_X86\">\n"
    "\t<INPUT type=\"hidden\" name=\"vendor2\" value=\"Nimbrel\">\n"
    "\t<INPUT type=\"hidden\" name=\"p2\" value=\"KV:DOC_EN\">\n"
    "\t<INPUT type=\"hidden\" name=\"v2\" value=\"17.0.11.48\">\n"
    "\t<INPUT type=\"hidden\" name=\"os2\" value=\"SOLARIS_X86\">\n";

// umask has no read-only form, so the mask is set to 0 and immediately put back. The old value is
// returned, and the process mask ends as it began.
mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Every entry below folder, as "path" entries in path order, followed by
// "-> target" for a symbolic link, "fifo" for a FIFO, and the permission bits
// and bytes for a regular file.
std::string tree_snapshot(const std::string& folder) {
    // Directories add only their path, so a snapshot notices created, removed or rewritten files
    // and changed file modes, but not a changed folder mode.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Cutting off the folder prefix leaves a leading '/'. For example, a base holding only the
        // empty "inst" folder snapshots as "/inst\n", as the help test expects.
        std::string line = entry.path().string().substr(folder.size());
        if (entry.is_symlink()) {
            // The link itself is recorded and not followed, so a run that writes through a link
            // shows up as a changed target file elsewhere, not here.
            line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_fifo()) {
            line += " fifo";
        } else if (entry.is_regular_file()) {
            // The mode is written in decimal by to_string. That is enough for equality checks, but
            // it does not read as octal.
            line += " " + std::to_string(mode_of(entry.path().string())) + "\n" + read_file(entry.path().string());
        }
        entries.push_back(line);
    }
    // Directory iteration order is unspecified, so the lines are sorted to make two snapshots of
    // the same tree compare equal.
    std::sort(entries.begin(), entries.end());
    std::string snapshot;
    for (const std::string& e : entries)
        snapshot += e + "\n";
    return snapshot;
}

// Each test gets a fresh scratch base folder with an empty "inst" root inside it. Several tests
// reassign root so that file() and get_updates_query() read another tree.
class PagegenTest : public testing::Test {
protected:
    TempDir base;
    // base is declared before root, so it is constructed first and make_dir can run here. Swapping
    // the two declarations would call make_dir on an unconstructed TempDir.
    std::string root = base.make_dir("inst");

    // The empty braces give the child no environment, and base's path is the folder it runs from.
    // That folder is what a relative root is resolved against.
    ChildResult run(const Args& args) {
        Args argv{pagegen};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, {}, "", base.path());
    }

    std::string file(const std::string& name) const { return root + "/" + name; }

    // A 32-bit server library whose version record reads 17.0.11.48, and the
    // English documentation whose version line reads the same.
    void install_server_and_english_documentation() {
        // The server library's version record is built with a different name than the record()
        // helper uses. The 32-bit folder decides the "32" suffix of the ini section.
        base.write_file("inst/lib32/libqxserv17_r.so",
                        bytes_with_record_at(product_version_record("qxserv", 17, 0, 11, 48), 300));
        // The CRLF ending must not leak into the version: the expected query still reads
        // 17.0.11.48.
        base.write_file("inst/documentation/en/version.txt", "version=17.0.11.48\r\n");
    }

    // The GetUpdates line of installed.ini, after the query URL's start.
    std::string get_updates_query() {
        // Finding the key fails if installed.ini is missing or has no query, because read_file's
        // result then lacks the "GetUpdates=" prefix.
        std::string ini = read_file(file("installed.ini"));
        std::string key = "GetUpdates=" + QUERY_URL;
        size_t start = ini.find(key);
        // Returning a sentinel instead of throwing makes a failing EXPECT_EQ print a readable
        // value.
        if (start == std::string::npos) return "(no GetUpdates line)";
        start += key.size();
        // If the line has no newline, find returns npos. substr then takes the rest of the file,
        // because npos minus start still exceeds the remaining length.
        return ini.substr(start, ini.find('\n', start) - start);
    }
};

TEST_F(PagegenTest, WritesInstalledIniForTheTwoComponentExample) {
    // A lib32 server and English documentation give two sections. The second component's query
    // part is only p2, since vendor, version and platform all match the first. CheckYesNo is the
    // same query plus "&confirm=true", and the file ends with a blank line.
    install_server_and_english_documentation();
    ASSERT_TRUE(run({root}).exited_with(0));
    const std::string query =
        QUERY_URL + "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&p2=KV:DOC_EN&bitness=32";
    EXPECT_EQ(read_file(file("installed.ini")),
              "[Korvane::DB32]\n"
              "vendor=Nimbrel\n"
              "p=KV:DB\n"
              "v=17.0.11.48\n"
              "os=SOLARIS_X86\n"
              "\n"
              "[Korvane::DOC_EN]\n"
              "vendor=Nimbrel\n"
              "p=KV:DOC_EN\n"
              "v=17.0.11.48\n"
              "os=SOLARIS_X86\n"
              "\n"
              "[URLs]\n"
              "GetUpdates=" +
                  query +
                  "\n"
                  "CheckYesNo=" +
                  query +
                  "&confirm=true\n"
                  "\n");
}

TEST_F(PagegenTest, WritesTheEnglishAndGermanPagesByteForByte) {
    install_server_and_english_documentation();
    // The German page is written even though only English documentation is installed. Pages exist
    // per language, independent of which documentation is present.
    ASSERT_TRUE(run({root}).exited_with(0));
    EXPECT_EQ(read_file(file("support/en/updchk.html")), english_page(TWO_COMPONENT_INPUTS));
    EXPECT_EQ(read_file(file("support/de/updchk.html")), german_page(TWO_COMPONENT_INPUTS));
}

TEST_F(PagegenTest, JapaneseAndChinesePagesCarryTheirTextsInShiftJisAndGb2312) {
    // An empty root suffices here, since only the title and prompt lines are searched for, not
    // whole pages.
    ASSERT_TRUE(run({root}).exited_with(0));
    // Bytes from iconv -f UTF-8 -t SHIFT_JIS / -t GB2312 of the titles
    // アップデートサービス and 更新服务 and the prompts アップデートの確認 and 检查更新.
    const struct {
        const char* language;
        std::string title_line;
        std::string prompt_line;
    } cases[] = {
        {"ja",
         "    <TITLE>\x83"
         "A\x83"
         "b\x83v\x83"
         "f\x81[\x83g\x83T\x81[\x83r\x83X</TITLE>\n",
         "\t    <INPUT type=\"submit\" value=\"\x83"
         "A\x83"
         "b\x83v\x83"
         "f\x81[\x83g\x82\xCC\x8A"
         "m\x94"
         "F\">\n"},
        {"zh", "    <TITLE>\xB8\xFC\xD0\xC2\xB7\xFE\xCE\xF1</TITLE>\n",
         "\t    <INPUT type=\"submit\" value=\"\xBC\xEC\xB2\xE9\xB8\xFC\xD0\xC2\">\n"},
    };
    // Each expected text is a whole line, including indentation and newline. A match therefore
    // also checks the surrounding template bytes on that line.
    for (const auto& c : cases) {
        std::string page = read_file(file(std::string("support/") + c.language + "/updchk.html"));
        EXPECT_NE(page.find(c.title_line), std::string::npos) << c.language;
        EXPECT_NE(page.find(c.prompt_line), std::string::npos) << c.language;
    }
}

TEST_F(PagegenTest, SecondRunGivesIdenticalBytes) {
    // The old upkv32.html is replaced on the first run. The snapshots include file modes and
    // bytes, so a second run must reproduce both exactly.
    install_server_and_english_documentation();
    base.write_file("inst/support/upkv32.html", "old page\n");
    ASSERT_TRUE(run({root}).exited_with(0));
    std::string first = tree_snapshot(root);
    ASSERT_TRUE(run({root}).exited_with(0));
    EXPECT_EQ(tree_snapshot(root), first);
}

TEST_F(PagegenTest, NoComponentLeavesOnlyTheUrlsSectionAndAFormWithoutInputs) {
    // With nothing installed, no component section is written and the URL is the bare path with
    // "&bitness=32" appended directly.
    ASSERT_TRUE(run({root}).exited_with(0));
    EXPECT_EQ(read_file(file("installed.ini")),
              "[URLs]\n"
              "GetUpdates=" +
                  BASE_URL +
                  "/update_checker/updateservice&bitness=32\n"
                  "CheckYesNo=" +
                  BASE_URL +
                  "/update_checker/updateservice&bitness=32&confirm=true\n"
                  "\n");
    // An empty inputs string leaves the FORM line followed immediately by the submit FONT line.
    EXPECT_EQ(read_file(file("support/en/updchk.html")), english_page(""));
}

// One run of the query test: the files to place in a fresh root, extra options before the root,
// and the expected GetUpdates text after QUERY_URL.
struct a_query_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // below the root
    Args options;
    std::string query;  // after the query URL's start
};

// The record carries the name "fixture", yet the cases still expect KV:DB for the server library.
// The product in the query comes out the same as with install_server_and_english_documentation.
std::string record(int major, int minor, int patch, int build) {
    return product_version_record("fixture", major, minor, patch, build);
}

TEST_F(PagegenTest, QueryListsEveryValueOfTheFirstComponentAndOnlyChangesAfterIt) {
    const a_query_case cases[] = {
        {"version differs, platform same: p and v, no os",
         {{"lib32/libqxserv17_r.so", record(17, 0, 11, 48)}, {"lib32/libqxlib17.so", record(17, 0, 12, 1)}},
         {},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&p2=KV:CL&v2=17.0.12.1&bitness=32"},
        {"version same, platform differs: p and os, no v",
         {{"lib32/libqxserv17_r.so", record(17, 0, 11, 48)}, {"lib64/libqxserv17_r.so", record(17, 0, 11, 48)}},
         {},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&p2=KV:DB&os2=SOLARIS_X64&bitness=32"},
        {"a third component is compared with the second",
         {{"lib64/libqxserv17_r.so", record(17, 0, 11, 1)},
          {"documentation/de/version.txt", "version=17.0.11.2\n"},
          {"bin64/qxisql", record(17, 0, 11, 2)}},
         {},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.1&os1=SOLARIS_X64&p2=KV:DOC_DE&v2=17.0.11.2&os2=SOLARIS_X86&"
         "p3=KV:AT&os3=SOLARIS_X64&bitness=32"},
        {"monitor flag -SM adds the monitor after the server",
         {{"lib32/libqxserv17_r.so", record(17, 0, 11, 48)}},
         {"-SM"},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&p2=KV:SM&bitness=32"},
        {"monitor flag -KvMon, any case",
         {{"lib32/libqxserv17_r.so", record(17, 0, 11, 48)}},
         {"-KvMon"},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&p2=KV:SM&bitness=32"},
        {"other options are ignored",
         {{"lib32/libqxserv17_r.so", record(17, 0, 11, 48)}},
         {"-x", "-", "-smx"},
         "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&bitness=32"},
    };
    // Each case builds its own tree but runs from the fixture's base folder. An ASSERT failure in
    // one case ends the whole test, so later cases are not run.
    for (const a_query_case& c : cases) {
        TempDir tree;
        for (const auto& [name, bytes] : c.files)
            tree.write_file(name, bytes);
        Args argv{pagegen};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(tree.path());
        ASSERT_TRUE(run_program(argv, {}, "", base.path()).exited_with(0)) << c.name;
        // Pointing root at the case tree lets get_updates_query read that tree's installed.ini
        // before the TempDir is destroyed at the end of the iteration.
        root = tree.path();
        EXPECT_EQ(get_updates_query(), c.query) << c.name;
    }
}

TEST_F(PagegenTest, LastRootWinsAndATrailingSlashIsKept) {
    base.write_file("inst/lib32/libqxserv17_r.so", record(17, 0, 11, 48));
    std::string other = base.make_dir("other");
    // Two roots are given. Only the last is used, and the earlier one must get no installed.ini.
    // The trailing '/' on the used root still leads to the same file that file() names.
    ASSERT_TRUE(run({other, root + "/"}).exited_with(0));
    EXPECT_FALSE(std::filesystem::exists(other + "/installed.ini"));
    EXPECT_EQ(get_updates_query(), "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&bitness=32");
}

TEST_F(PagegenTest, WithoutARootOrForHelpPrintsTheUsageLineExitsWith255AndTouchesNothing) {
    // No root, options without a root, and "-h" or "--help" before or after a root all give the
    // usage text. "-x" and "-" alone do not count as a root.
    for (const Args& args : {Args{}, Args{"-sm"}, Args{"-x", "-"}, Args{"-h", root}, Args{root, "--help"}}) {
        ChildResult result = run(args);
        EXPECT_TRUE(result.exited_with(255)) << result.exit_code;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Use: " + pagegen + " [-sm | -kvmon] root\n");
    }
    // Only the empty "inst" folder remains, so none of these runs created a file or folder in
    // base.
    EXPECT_EQ(tree_snapshot(base.path()), "/inst\n");
}

TEST_F(PagegenTest, RootTooLongForItsLongestPagePathExitsWith255AndTouchesNothing) {
    // With its '/', a root of 1001 characters leaves exactly room for
    // "support/xx/upkvdoc.html" in a path of 1024 characters; one more does not.
    std::string fitting = make_deep_folder(base.path() + "/fits", 1000);
    std::string too_long = make_deep_folder(base.path() + "/long", 1001);
    // Both roots get an old upkvdoc.html in support/zh. The refused run must leave it untouched,
    // and the fitting run must rewrite it. This shows the limit is measured against that longest
    // page path.
    for (const std::string& r : {fitting, too_long}) {
        std::filesystem::create_directories(r + "/support/zh");
        std::FILE* page = std::fopen((r + "/support/zh/upkvdoc.html").c_str(), "w");
        ASSERT_NE(page, nullptr);
        std::fputs("old\n", page);
        std::fclose(page);
    }
    std::string before = tree_snapshot(too_long);
    ChildResult refused = run({too_long});
    EXPECT_TRUE(refused.exited_with(255));
    // The reason after the colon is the system's text for a name that is too long, so the check is
    // made before anything is written.
    EXPECT_EQ(refused.err, "pagegen: cannot use root '" + too_long + "': File name too long\n");
    EXPECT_EQ(tree_snapshot(too_long), before);

    ASSERT_TRUE(run({fitting}).exited_with(0));
    // The fitting root must succeed and both rewrite the old page and create installed.ini.
    EXPECT_NE(read_file(fitting + "/support/zh/upkvdoc.html"), "old\n");
    EXPECT_TRUE(std::filesystem::exists(fitting + "/installed.ini"));
}

TEST_F(PagegenTest, GivesItsModesWithNoFileOrFolderWritableByOthersWhateverTheUmask) {
    // Folders it makes get 0775 less the umask, and keep the group-set bit
    // of a group-set root; an old page in support is regenerated with 0600.
    const struct {
        mode_t umask;
        bool group_set_root;
        bool old_page;
        mode_t folder_mode;
    } cases[] = {
        {022, false, true, 0755},
        {000, false, false, 0775},
        {000, true, false, 02775},
        {027, true, false, 02750},
    };
    for (const auto& c : cases) {
        TempDir tree;
        std::string case_root = tree.make_dir("inst");
        if (c.group_set_root) {
            // 02755 sets the group-set bit on the root, which folders the program makes beneath it
            // are expected to inherit.
            ASSERT_EQ(chmod(case_root.c_str(), 02755), 0);
        }
        std::vector<std::string> folders_made;
        for (const char* language : LANGUAGES)
            folders_made.push_back(case_root + "/support/" + language);
        if (c.old_page) {
            tree.write_file("inst/support/upkv32.html", "old\n");
            ASSERT_EQ(chmod(tree.file("inst/support/upkv32.html").c_str(), 0644), 0);
        } else {
            // When the old page exists, write_file has already created support with its own mode,
            // so only the language folders count as made by the program.
            folders_made.push_back(case_root + "/support");
        }
        // The guard sets the test process's umask, which the child inherits. Destroying it at the
        // end of each iteration restores the previous mask.
        UmaskGuard mask(c.umask);
        ASSERT_TRUE(run({case_root}).exited_with(0)) << c.umask;
        // installed.ini is 0664 for every umask, including 027, so the program does not leave this
        // mode to the umask.
        EXPECT_EQ(mode_of(case_root + "/installed.ini"), 0664u) << c.umask;
        if (c.old_page) {
            EXPECT_EQ(mode_of(case_root + "/support/upkv32.html"), 0600u);
        }
        // The expected folder mode is 0775 less the umask, plus 02000 under a group-set root. For
        // example, umask 027 gives 0750, and with the group-set root 02750.
        for (const std::string& folder : folders_made)
            EXPECT_EQ(mode_of(folder), c.folder_mode) << c.umask << " " << folder;
        // New pages are expected at 0775 under every umask, while the regenerated old page above
        // is expected at 0600.
        for (const char* language : LANGUAGES)
            EXPECT_EQ(mode_of(case_root + "/support/" + language + "/updchk.html"), 0775u)
                << c.umask << " " << language;
    }
}

TEST_F(PagegenTest, InstalledIniPlacedUnderHomeForARelativeRootKeepsTheModeItWasCreatedWith) {
    // The root "inst" is relative to the working folder and holds no
    // installed.ini yet: the file goes to $HOME/.korvane17/inst/ instead, and
    // only the root's own installed.ini is opened to everyone.
    base.make_dir("home/.korvane17/inst");
    // HOME is the only variable in the child's environment, and the relative root "inst" resolves
    // against base.
    ChildResult result = run_program({pagegen, "inst"}, {"HOME=" + base.file("home")}, "", base.path());
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    std::string placed = base.file("home/.korvane17/inst/installed.ini");
    EXPECT_EQ(read_file(placed).substr(0, 7), "[URLs]\n");
    // Unlike the root's own 0664, the file placed under HOME keeps 0660 less the umask.
    // current_umask reads the mask the child inherited.
    EXPECT_EQ(mode_of(placed), 0660 & ~current_umask());
    // The root itself gets no installed.ini, but its pages are still written.
    EXPECT_FALSE(std::filesystem::exists(file("installed.ini")));
    EXPECT_TRUE(std::filesystem::exists(file("support/en/updchk.html")));
}

TEST_F(PagegenTest, RegeneratesExistingPagesInTheirFolderLanguageAndCreatesNoOthers) {
    install_server_and_english_documentation();
    base.write_file("inst/support/upkv32.html", "old\n");
    base.write_file("inst/support/de/upkv64.html", "alt\n");
    base.write_file("inst/support/fr/notes.html", "notes\n");
    ASSERT_TRUE(run({root}).exited_with(0));
    // A page directly in support is regenerated in English and one in support/de in German. A name
    // that is not a page, like notes.html in fr, is left alone. No copies appear under other
    // folders or names.
    EXPECT_EQ(read_file(file("support/upkv32.html")), english_page(TWO_COMPONENT_INPUTS));
    EXPECT_EQ(read_file(file("support/de/upkv64.html")), german_page(TWO_COMPONENT_INPUTS));
    EXPECT_EQ(read_file(file("support/fr/notes.html")), "notes\n");
    EXPECT_FALSE(std::filesystem::exists(file("support/upkv64.html")));
    EXPECT_FALSE(std::filesystem::exists(file("support/en/upkv32.html")));
}

TEST_F(PagegenTest, RootHoldingColonsAndSpacesIsTakenAsItIs) {
    // The whole path is one argv element, so the space and colon reach the program unchanged.
    std::string odd_root = base.make_dir("in st:all");
    base.write_file("in st:all/lib32/libqxserv17_r.so", record(17, 0, 11, 48));
    ASSERT_TRUE(run({odd_root}).exited_with(0));
    root = odd_root;
    EXPECT_EQ(get_updates_query(), "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.48&os1=SOLARIS_X86&bitness=32");
    EXPECT_TRUE(std::filesystem::exists(odd_root + "/support/ja/updchk.html"));
}

TEST_F(PagegenTest, UnreadablePartsOfTheTreeCountAsAbsentForAnUnprivilegedUser) {
    install_server_and_english_documentation();
    base.write_file("inst/bin64/qxisql", record(17, 0, 11, 5));
    base.write_file("inst/support/de/upkv32.html", "alt\n");
    base.make_dir("inst/documentation/fr/pdf");
    // The tree is open to everyone except the server's folder, the tool, the
    // French documentation's folder and the German page.
    for (const std::string& folder : {base.path(), root, file("support"), file("support/de")}) {
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0) << folder;
    }
    // NoAccess withdraws access from these paths until restore(). Without lib32 the server is
    // absent, and without qxisql the AT component is absent. The French pdf folder and the German
    // page are unreadable.
    NoAccess hidden(
        {file("lib32"), file("bin64/qxisql"), file("documentation/fr/pdf"), file("support/de/upkv32.html")});
    // 126 means the child could not drop privileges. 127 means execl returned, since it only
    // returns on failure.
    ChildResult result = run_in_child([&] {
        if (!become_unprivileged()) return 126;
        execl(pagegen.c_str(), pagegen.c_str(), root.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    // Access is restored before any assertion, so the TempDir can remove the tree even when a
    // check fails.
    hidden.restore();
    // Only a failed start is skipped. A failure to drop privileges (126) still fails the assertion
    // below.
    if (result.exited_with(127)) GTEST_SKIP() << "pagegen cannot be started as nobody from this folder: " << result.err;
    ASSERT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.err;
    // English documentation alone remains, so DOC_EN is the first component and carries vendor,
    // version and platform.
    EXPECT_EQ(get_updates_query(), "vendor1=Nimbrel&p1=KV:DOC_EN&v1=17.0.11.48&os1=SOLARIS_X86&bitness=32");
    // The German page the user could not read is left as it was, while updchk.html in the same
    // folder is still written.
    EXPECT_EQ(read_file(file("support/de/upkv32.html")), "alt\n");
    EXPECT_EQ(read_file(file("support/de/updchk.html")).substr(0, 7), "<HTML>\n");
}

// How a failure case runs pagegen: as root, as root with a file size limit
// that a page exceeds but installed.ini does not (SIGXFSZ at its default
// action, as `ulimit -f` leaves it), or as the user nobody.
enum class RunAs { ROOT, ROOT_WITH_FILE_SIZE_LIMIT, NOBODY };

// The limit is in bytes: below the size of any full page, but above installed.ini's size.
constexpr rlim_t FILE_SIZE_LIMIT = 1024;

// Folders are created after files, so a restrictive folder mode is applied only once its contents
// are in place. links and fifos default to empty, so most cases omit them.
struct a_failure_case {
    const char* name;
    std::vector<std::pair<std::string, mode_t>> folders;     // below the base folder, with their modes
    std::vector<std::pair<std::string, std::string>> files;  // below the base folder, with their bytes
    std::string root;                                        // below the base folder
    RunAs run_as;
    std::vector<std::string> messages;  // the lines on standard error; "{root}" stands for the root
    bool touches_nothing;               // the base folder must be as it was
    std::vector<std::pair<std::string, std::string>> links = {};  // below the base folder, with their targets
    std::vector<std::string> fifos = {};                          // below the base folder
};

// Every "{root}" in text replaced by root.
std::string with_root(std::string text, const std::string& root) {
    // The search resumes after the inserted root, so a root that itself contains "{root}" is not
    // expanded again. The 6 is the length of "{root}". For example, "'{root}/x'" with root
    // "/t/inst" becomes "'/t/inst/x'".
    for (size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at + root.size()))
        text.replace(at, 6, root);
    return text;
}

// Runs pagegen on root as run_as asks, with an empty environment; a run that
// waits a minute is ended (SIGALRM). Exit status 126 when the child could not
// take its limits or its user, 127 when pagegen could not be started.
ChildResult run_pagegen_as(RunAs run_as, const std::string& root) {
    // nobody is looked up before run_in_child, and only its ids are used in the child.
    const passwd* nobody = getpwnam("nobody");
    uid_t nobody_uid = nobody != nullptr ? nobody->pw_uid : 0;
    gid_t nobody_gid = nobody != nullptr ? nobody->pw_gid : 0;
    return run_in_child([&] {
        if (run_as == RunAs::ROOT_WITH_FILE_SIZE_LIMIT) {
            rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
            // A signal set to default stays default across exec, and the size limit is inherited
            // too. pagegen therefore starts with both as the shell's `ulimit -f` would leave them.
            if (std::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) return 126;
        } else if (run_as == RunAs::NOBODY) {
            // Groups and group id are changed before the user id, because after setuid to an
            // unprivileged user the process can no longer change them.
            if (setgroups(0, nullptr) != 0 || setgid(nobody_gid) != 0 || setuid(nobody_uid) != 0) return 126;
        }
        // The alarm survives exec, so a pagegen that blocks, such as on a FIFO, is killed by
        // SIGALRM after sixty seconds instead of hanging the suite.
        alarm(60);
        // An environment array holding only the terminating null gives pagegen no variables at
        // all, not even HOME.
        char* const no_environment[] = {nullptr};
        execle(pagegen.c_str(), pagegen.c_str(), root.c_str(), static_cast<char*>(nullptr), no_environment);
        return 127;
    });
}

TEST_F(PagegenTest, EachFailureExitsWithOneNamesThePathAndReasonAndKeepsOldPagesWhole) {
    const std::string PAGE_HEAD = "pagegen: cannot write '{root}/support/";
    // Failures at installed.ini or the root give one message and leave the tree as it was. Page
    // failures are reported one line each, three in the link-or-FIFO case, with other writes
    // allowed to happen. Every case must exit with status 1.
    const a_failure_case cases[] = {
        {"missing root",
         {},
         {},
         "missing",
         RunAs::ROOT,
         {"pagegen: cannot use root '{root}': No such file or directory"},
         true},
        {"root that is a regular file",
         {},
         {{"plain", "bytes\n"}},
         "plain",
         RunAs::ROOT,
         {"pagegen: cannot use root '{root}': Not a directory"},
         true},
        {"installed.ini that is a folder",
         {{"inst/installed.ini", 0750}},
         {{"inst/support/upkv32.html", "old\n"}},
         "inst",
         RunAs::ROOT,
         {"pagegen: cannot write '{root}/installed.ini': Is a directory"},
         true},
        {"installed.ini that is a symbolic link to a file outside the root",
         {{"outside", 0700}},
         {{"outside/secret", "[secret]\nk=v\n\n"}, {"inst/support/upkv32.html", "old\n"}},
         "inst",
         RunAs::ROOT,
         {"pagegen: cannot write '{root}/installed.ini': Not a regular file"},
         true,
         {{"inst/installed.ini", "../outside/secret"}}},
        {"installed.ini that is a symbolic link to nothing",
         {{"outside", 0700}},
         {},
         "inst",
         RunAs::ROOT,
         {"pagegen: cannot write '{root}/installed.ini': Not a regular file"},
         true,
         {{"inst/installed.ini", "../outside/new.ini"}}},
        {"installed.ini that is a FIFO",
         {},
         {{"inst/support/en/updchk.html", "old\n"}},
         "inst",
         RunAs::ROOT,
         {"pagegen: cannot write '{root}/installed.ini': Not a regular file"},
         true,
         {},
         {"inst/installed.ini"}},
        {"pages that are symbolic links or FIFOs",
         {{"outside", 0700}},
         {{"outside/page.html", "kept\n"}},
         "inst",
         RunAs::ROOT,
         {PAGE_HEAD + "upkv32.html': Not a regular file", PAGE_HEAD + "en/updchk.html': Not a regular file",
          PAGE_HEAD + "de/updchk.html': Not a regular file"},
         false,
         {{"inst/support/upkv32.html", "../../outside/page.html"},
          {"inst/support/de/updchk.html", "../../../outside/new.html"}},
         {"inst/support/en/updchk.html"}},
        {"support that is a regular file",
         {},
         {{"inst/support", "not a folder\n"}},
         "inst",
         RunAs::ROOT,
         {"pagegen: cannot create folder '{root}/support': Not a directory"},
         false},
        {"pages that are folders keep their mode",
         {{"inst/support/upkv32.html", 0750}, {"inst/support/de/updchk.html", 0705}},
         {},
         "inst",
         RunAs::ROOT,
         {PAGE_HEAD + "upkv32.html': Is a directory", PAGE_HEAD + "de/updchk.html': Is a directory"},
         false},
        {"pages larger than the file size limit",
         {},
         {{"inst/support/upkv32.html", "old\n"}, {"inst/support/en/updchk.html", "alt\n"}},
         "inst",
         RunAs::ROOT_WITH_FILE_SIZE_LIMIT,
         {PAGE_HEAD + "upkv32.html': File too large"},
         false},
        {"root that nobody may write to",
         {{"inst", 0755}},
         {},
         "inst",
         RunAs::NOBODY,
         {"pagegen: cannot write '{root}/installed.ini': Permission denied"},
         true},
        {"root that nobody may write to, its support folder open to all",
         {{"inst", 0755}, {"inst/support", 0777}},
         {},
         "inst",
         RunAs::NOBODY,
         {"pagegen: cannot write '{root}/installed.ini': Permission denied"},
         true},
        {"support that nobody may write to",
         {{"inst", 0777}, {"inst/support", 0755}},
         {},
         "inst",
         RunAs::NOBODY,
         {"pagegen: cannot create folder '{root}/support/en': Permission denied"},
         false},
        {"installed.ini that nobody may write to",
         {{"inst", 0777}, {"inst/support", 0777}},
         {{"inst/installed.ini", "[old]\nk=v\n\n"}},
         "inst",
         RunAs::NOBODY,
         {"pagegen: cannot write '{root}/installed.ini': Permission denied"},
         false},
    };
    for (const a_failure_case& c : cases) {
        TempDir tree;
        // The scratch folder is set to 0755 so that nobody can reach the root beneath it but
        // cannot write there.
        ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
        for (const auto& [name, bytes] : c.files)
            tree.write_file(name, bytes);
        for (const auto& [name, mode] : c.folders) {
            tree.make_dir(name);
            ASSERT_EQ(chmod(tree.file(name).c_str(), mode), 0) << c.name;
        }
        for (const auto& [name, target] : c.links) {
            std::filesystem::create_directories(std::filesystem::path(tree.file(name)).parent_path());
            ASSERT_EQ(symlink(target.c_str(), tree.file(name).c_str()), 0) << c.name;
        }
        for (const std::string& name : c.fifos) {
            std::filesystem::create_directories(std::filesystem::path(tree.file(name)).parent_path());
            // FIFOs are made with mode 0600. The snapshot records them as "fifo" without opening
            // them, so taking it cannot block.
            ASSERT_EQ(mkfifo(tree.file(name).c_str(), 0600), 0) << c.name;
        }
        // Files outside the root that a link might reach are open to their owner only.
        for (const auto& [name, bytes] : c.files) {
            if (name.starts_with("outside/")) {
                ASSERT_EQ(chmod(tree.file(name).c_str(), 0600), 0) << c.name;
            }
        }
        std::string case_root = tree.file(c.root);
        // The snapshot is taken after every link, FIFO and mode is in place, so touches_nothing
        // compares against the whole prepared state.
        std::string before = tree_snapshot(tree.path());

        ChildResult result = run_pagegen_as(c.run_as, case_root);
        // When the child cannot become nobody or start pagegen, that case is reported and skipped,
        // and the loop goes on to the remaining cases.
        if (c.run_as == RunAs::NOBODY && (result.exited_with(126) || result.exited_with(127))) {
            std::printf("skipped \"%s\": pagegen cannot run as nobody here: %s\n", c.name, result.err.c_str());
            continue;
        }
        EXPECT_TRUE(result.exited_with(1)) << c.name << ": " << result.exit_code << " " << result.err;
        std::string expected_err;
        for (const std::string& message : c.messages)
            expected_err += with_root(message, case_root) + "\n";
        EXPECT_EQ(result.err, expected_err) << c.name;
        EXPECT_EQ(result.out, "") << c.name;

        if (c.touches_nothing) {
            EXPECT_EQ(tree_snapshot(tree.path()), before) << c.name;
        }
        // Files placed before the run keep their bytes in every case, even where the run rewrote
        // other pages.
        for (const auto& [name, bytes] : c.files)
            EXPECT_EQ(read_file(tree.file(name)), bytes) << c.name << ": " << name;
        // Folders the case made, including pages that are folders, keep the mode the case gave
        // them.
        for (const auto& [name, mode] : c.folders)
            EXPECT_EQ(mode_of(tree.file(name)), mode) << c.name << ": " << name;
        for (const auto& [name, bytes] : c.files) {
            if (name.starts_with("outside/")) {
                EXPECT_EQ(mode_of(tree.file(name)), 0600) << c.name << ": " << name;
            }
        }
        // Links stay links with the same target, and the files their targets name outside the root
        // are never created through them.
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(tree.file(name))) << c.name << ": " << name;
            EXPECT_EQ(std::filesystem::read_symlink(tree.file(name)).string(), target) << c.name << ": " << name;
            EXPECT_FALSE(std::filesystem::exists(tree.file("outside/new.ini"))) << c.name;
            EXPECT_FALSE(std::filesystem::exists(tree.file("outside/new.html"))) << c.name;
        }
        for (const std::string& name : c.fifos)
            EXPECT_TRUE(std::filesystem::is_fifo(tree.file(name))) << c.name << ": " << name;
        // No file is left beside a page, and every page written is whole.
        std::set<std::string> old_files;
        for (const auto& [name, bytes] : c.files)
            old_files.insert(tree.file(name));
        for (const auto& [name, target] : c.links)
            old_files.insert(tree.file(name));
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path())) {
            std::string path = entry.path().string();
            // Any entry named with a leading '.' fails, and the prepared tree never has one.
            EXPECT_NE(entry.path().filename().string()[0], '.') << c.name << ": " << path;
            if (entry.is_regular_file() && path.ends_with(".html") && !old_files.contains(path)) {
                // A new page must end with the template's last two lines, so a page cut short, for
                // example by the size limit, is caught.
                EXPECT_TRUE(read_file(path).ends_with("</HTML>\n<html><body></body></html>\n"))
                    << c.name << ": " << path;
            }
        }
    }
}

TEST_F(PagegenTest, MarkersThatAreFifosAreNotWaitedOnAndGiveNoVersion) {
    // A FIFO can be read, so the components count as installed; no version
    // is read from it, so both report 17.0.11.0.
    base.make_dir("inst/lib32");
    base.make_dir("inst/documentation/en");
    ASSERT_EQ(mkfifo(file("lib32/libqxserv17_r.so").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(file("documentation/en/version.txt").c_str(), 0644), 0);
    // run_pagegen_as is used for its alarm: if reading a FIFO blocked, the run would end by signal
    // instead of hanging.
    ChildResult result = run_pagegen_as(RunAs::ROOT, root);
    // The signal is printed so that a run ended by the alarm is visible in the failure message.
    ASSERT_TRUE(result.exited_with(0)) << result.exit_code << " " << result.signal << " " << result.err;
    EXPECT_EQ(get_updates_query(), "vendor1=Nimbrel&p1=KV:DB&v1=17.0.11.0&os1=SOLARIS_X86&p2=KV:DOC_EN&bitness=32");
}

TEST_F(PagegenTest, DamagedInstalledIniIsRewrittenWhole) {
    install_server_and_english_documentation();
    // The bytes include an embedded NUL and an unclosed section header.
    const char damaged[] = "\xF9garbage\0[URLs\nx=1\n[Korvane::DB32]\nv=1\n";
    // The length excludes only the literal's final terminator. Constructing from the pointer alone
    // would stop at the embedded NUL.
    base.write_file("inst/installed.ini", std::string(damaged, sizeof damaged - 1));
    ASSERT_TRUE(run({root}).exited_with(0));
    // The run must succeed, and the page built from the tree must still carry both components'
    // inputs, unaffected by the old file's sections.
    EXPECT_EQ(read_file(file("support/en/updchk.html")), english_page(TWO_COMPONENT_INPUTS));
}

}  // namespace
