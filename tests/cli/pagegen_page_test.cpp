// genHTML, the update-check page of pagegen, over INI files and INI objects
// made for each case.
#include <gtest/gtest.h>

#include <string>

#include "page_template.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

class PagegenPageTest : public testing::Test {
protected:
    TempDir dir;

    // The hidden-input lines of a page: the text between the form's opening
    // line and the submit button's font line.
    static std::string inputs_of(const std::string& page) {
        size_t start = page.find("id=\"frmcheck\">\n");
        size_t end = page.find("\t<FONT");
        if (start == std::string::npos || end == std::string::npos) return "(no form)";
        start += 15;
        return page.substr(start, end - start);
    }
};

TEST_F(PagegenPageTest, NumbersSectionsInFileOrderAndSkipsUrlsInAnyCase) {
    std::string ini_path = dir.write_file("installed.ini",
                                          "[urls]\nGetUpdates=http://x/?a=1&b=2\n\n"
                                          "[First]\nvendor=Nimbrel\np=KV:DB\n\n"
                                          "[Second]\np=KV:TQ\nv=17.0.11.1\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.file("page.html");
    ASSERT_EQ(genHTML(page.c_str(), &ini, LANG_FR), 0);
    EXPECT_EQ(inputs_of(read_file(page)),
              "\t<INPUT type=\"hidden\" name=\"vendor1\" value=\"Nimbrel\">\n"
              "\t<INPUT type=\"hidden\" name=\"p1\" value=\"KV:DB\">\n"
              "\t<INPUT type=\"hidden\" name=\"p2\" value=\"KV:TQ\">\n"
              "\t<INPUT type=\"hidden\" name=\"v2\" value=\"17.0.11.1\">\n");
}

TEST_F(PagegenPageTest, NamesAndValuesAreEscapedSoNoValueLeavesItsAttribute) {
    std::string ini_path = dir.write_file("installed.ini",
                                          "[Korvane::DB32]\n"
                                          "v=1\" onclick=\"x\"><script>alert(1)</script>\n"
                                          "a&b<c>=R&D \"quoted\"\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.file("page.html");
    ASSERT_EQ(genHTML(page.c_str(), &ini, LANG_EN), 0);
    EXPECT_EQ(inputs_of(read_file(page)),
              "\t<INPUT type=\"hidden\" name=\"v1\" value=\"1&quot; onclick=&quot;x&quot;&gt;&lt;script&gt;"
              "alert(1)&lt;/script&gt;\">\n"
              "\t<INPUT type=\"hidden\" name=\"a&amp;b&lt;c&gt;1\" value=\"R&amp;D &quot;quoted&quot;\">\n");
}

TEST_F(PagegenPageTest, PageThatCannotBeCreatedGivesMinusOneAndLeavesTheIniAlone) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    c_cfg_inifile ini(ini_path.c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    EXPECT_EQ(genHTML(dir.file("missing/page.html").c_str(), &ini, LANG_EN), -1);
    EXPECT_EQ(genHTML(dir.make_dir("folder.html").c_str(), &ini, LANG_EN), -1);
    EXPECT_EQ(read_file(ini_path), "[A]\nk=v\n\n");
}

TEST_F(PagegenPageTest, IniThatCannotBeOpenedGivesMinusTwoAndAPageEndingAfterTheFormLine) {
    c_cfg_inifile ini(dir.file("missing/installed.ini").c_str(), 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0');
    std::string page = dir.file("page.html");
    EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN), -2);
    std::string text = read_file(page);
    EXPECT_EQ(text.substr(text.size() - 15), "id=\"frmcheck\">\n");
}

// An INI object whose listing or reading fails, as an allocation failure would make it.
class FailingIniFile : public c_cfg_inifile {
public:
    FailingIniFile(const char* name, bool fail_listing)
        : c_cfg_inifile(name, 1, 0, 0, CFG_DS_DIR_PRODUCT, 0, 0, '\0'), fail_listing_(fail_listing) {}

    c_cfg_name_list* list_sections() override { return fail_listing_ ? nullptr : c_cfg_inifile::list_sections(); }
    c_cfg_section* read_section(const char*) override { return nullptr; }

private:
    bool fail_listing_;
};

TEST_F(PagegenPageTest, NamesThatCannotBeListedGiveMinusThreeAndReleaseTheIni) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    FailingIniFile ini(ini_path.c_str(), true);
    std::string page = dir.file("page.html");
    EXPECT_EQ(genHTML(page.c_str(), &ini, LANG_EN), -3);
    std::string text = read_file(page);
    EXPECT_EQ(text.substr(text.size() - 15), "id=\"frmcheck\">\n");
    EXPECT_EQ(ini.open(), 1) << "the INI object was left open";
    ini.close();
}

TEST_F(PagegenPageTest, SectionThatCannotBeReadBackEndsTheProgramWithStatusOne) {
    std::string ini_path = dir.write_file("installed.ini", "[A]\nk=v\n\n");
    std::string page = dir.file("page.html");
    ChildResult result = run_in_child([&] {
        FailingIniFile ini(ini_path.c_str(), false);
        genHTML(page.c_str(), &ini, LANG_EN);
        return 0;
    });
    EXPECT_TRUE(result.exited_with(1));
    std::string text = read_file(page);
    EXPECT_EQ(text.substr(text.size() - 15), "id=\"frmcheck\">\n");
}

}  // namespace
