// The conversion-table file "korva.cvf": reading one pair's table, refusing
// files that are spoilt or cut anywhere, and the locale object's use of it.
#include "runtime_locale/cvf_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_locale/utlocale.h"
#include "support/build_bin.h"
#include "support/builtin_locale.h"
#include "support/cvf_fixture.h"
#include "support/install_tree.h"
#include "support/temp_dir.h"

namespace {

constexpr unsigned char UNTOUCHED = 0x55;

// The table the fixtures give the pair (Latin-1 -> windows-1252): 0x80 -> 0x81,
// 0xE9 -> 0x45, 0xFF -> 0x00; every other byte '?'.
const std::string TABLE = cvf_upper_table({{0x80, 0x81}, {0xE9, 0x45}, {0xFF, 0x00}});

// Labels naming (in order) KOI8-R, ISO-8859-1 and windows-1252, the last two
// by labels of other kinds than their primary ones.
CvfFixture three_labels() { return CvfFixture({"KOI8-R", "latin1", "cp1252"}); }

// The fixture's file with the table at (source 1 = Latin-1, target 2 = windows-1252).
CvfFixture latin1_to_windows1252() {
    CvfFixture file = three_labels();
    file.add_table(1, 2, TABLE);
    return file;
}

struct ReadResult {
    unsigned found;
    std::string table;
};

ReadResult read_pair(const std::string& bytes, const char* target = "windows-1252", const char* source = "ISO-8859-1") {
    TempDir dir;
    const std::string path = dir.write_file("korva.cvf", bytes);
    unsigned char out[UPPER_HALF_SIZE];
    std::fill(std::begin(out), std::end(out), UNTOUCHED);
    const unsigned found = cvf_read_upper128(path.c_str(), row(target), row(source), out);
    return {found, std::string(reinterpret_cast<const char*>(out), sizeof out)};
}

const std::string kUntouchedTable(UPPER_HALF_SIZE, static_cast<char>(UNTOUCHED));

TEST(CvfFile, ReadsThePairsTableFoundThroughAnyLabelOfItsRows) {
    const ReadResult result = read_pair(latin1_to_windows1252().bytes());
    ASSERT_EQ(result.found, 1u);
    EXPECT_EQ(result.table, TABLE);
}

TEST(CvfFile, TheVersionTextMayStandAnywhereInTheHeader) {
    CvfFixture file = latin1_to_windows1252();
    file.set_header("maker=korva;version=2;tables=3");
    EXPECT_EQ(read_pair(file.bytes()).found, 1u);
}

TEST(CvfFile, SpoiltFilesGiveNoTableAndLeaveTheCallersTableAlone) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    auto spoilt = [&](const char* what, auto&& spoil) {
        CvfFixture file = latin1_to_windows1252();
        spoil(file);
        cases.push_back({what, file.bytes()});
    };
    spoilt("another version", [](CvfFixture& f) { f.set_header("version=1;"); });
    spoilt("an empty header", [](CvfFixture& f) { f.set_header(""); });
    spoilt("the version text cut", [](CvfFixture& f) { f.set_header("version=2"); });
    spoilt("an entry just below the table flag", [](CvfFixture& f) { f.set_entry(1, 2, 0x3FFFFFFF); });
    spoilt("an entry of 0", [](CvfFixture& f) { f.set_entry(1, 2, 0); });
    spoilt("a table beyond the end of the file", [](CvfFixture& f) { f.set_entry(1, 2, 0x7FFFFFFF); });
    spoilt("more labels counted than present", [](CvfFixture& f) { f.set_label_count(1000); });
    spoilt("fewer labels counted than the pair needs", [](CvfFixture& f) { f.set_label_count(2); });
    spoilt("a matrix beyond the end of the file", [](CvfFixture& f) { f.set_matrix_offset(0xFFFFFFF0); });
    {
        CvfFixture file({"KOI8-R", "", "latin1", "cp1252"});  // an empty label before the pair
        file.add_table(2, 3, TABLE);
        cases.push_back({"an empty label", file.bytes()});
    }
    {
        CvfFixture file({"latin1", "no-such-set", "KOI8-R"});
        file.add_table(0, 2, TABLE);
        cases.push_back({"the target row not listed", file.bytes()});
    }
    {
        CvfFixture file = three_labels();
        file.add_table(2, 1, TABLE);  // windows-1252 -> Latin-1 only
        cases.push_back({"only the reverse pair", file.bytes()});
    }
    {
        // Every label counts, so s x N overflows 32 bits: the entry lies far
        // beyond the file.
        CvfFixture file({"KOI8-R", "latin1", "cp1252"});
        file.add_table(1, 2, TABLE);
        file.set_label_count(0xFFFFFFFF);
        cases.push_back({"a huge label count", file.bytes()});
    }
    for (const Case& c : cases) {
        const ReadResult result = read_pair(c.bytes);
        EXPECT_EQ(result.found, 0u) << c.what;
        EXPECT_EQ(result.table, kUntouchedTable) << c.what;
    }
}

TEST(CvfFile, AFileCutAnywhereGivesNoTable) {
    const std::string whole = latin1_to_windows1252().bytes();
    ASSERT_EQ(read_pair(whole).found, 1u);
    TempDir dir;
    unsigned char out[UPPER_HALF_SIZE];
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string path = dir.write_file("korva.cvf", whole.substr(0, length));
        std::fill(std::begin(out), std::end(out), UNTOUCHED);
        ASSERT_EQ(cvf_read_upper128(path.c_str(), row("windows-1252"), row("ISO-8859-1"), out), 0u) << length;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(out), sizeof out), kUntouchedTable) << length;
    }
}

TEST(CvfFile, AMissingFileOrAFolderGivesNoTable) {
    TempDir dir;
    unsigned char out[UPPER_HALF_SIZE];
    EXPECT_EQ(cvf_read_upper128(dir.file("missing.cvf").c_str(), row("windows-1252"), row("ISO-8859-1"), out), 0u);
    EXPECT_EQ(cvf_read_upper128(dir.path().c_str(), row("windows-1252"), row("ISO-8859-1"), out), 0u);
    EXPECT_EQ(cvf_read_upper128(nullptr, row("windows-1252"), row("ISO-8859-1"), out), 0u);
}

TEST(CvfFile, TheLastLabelOfARowDecidesItsIndexUntilBothAreKnown) {
    // Latin-1 is listed twice before windows-1252: the later index counts.
    CvfFixture file({"latin1", "ISO-8859-1", "cp1252"});
    file.add_table(0, 2, cvf_upper_table({}));
    file.add_table(1, 2, TABLE);
    const ReadResult result = read_pair(file.bytes());
    ASSERT_EQ(result.found, 1u);
    EXPECT_EQ(result.table, TABLE);
}

// ---- The locale object's use of the file ---------------------------------

// An installation holding a conversion-table file in its "res" folder.
class InstalledCvfTest : public testing::Test {
protected:
    void install(const std::string& bytes) { tree_.put(tree_.root_folder("res"), CVF_FILE_NAME, bytes); }

    // Makes the ICU build findable through LD_LIBRARY_PATH.
    void opt_in_to_icu() { tree_.env().set("LD_LIBRARY_PATH", build_bin_folder()); }

    InstallTree tree_;
};

TEST_F(InstalledCvfTest, TheLocaleReadsThePairFromTheInstalledFile) {
    install(latin1_to_windows1252().bytes());
    unsigned char out[UPPER_HALF_SIZE] = {};
    ASSERT_EQ(UTLocale::read_cvf_conversion_table(out, row("windows-1252"), row("ISO-8859-1")), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), sizeof out), TABLE);
}

TEST_F(InstalledCvfTest, WithoutAnInstalledFileThereIsNoTable) {
    tree_.put(tree_.work_dir(), CVF_FILE_NAME, latin1_to_windows1252().bytes());
    tree_.enter_work_dir();  // resource files are never looked for in the working folder
    unsigned char out[UPPER_HALF_SIZE] = {};
    EXPECT_EQ(UTLocale::read_cvf_conversion_table(out, row("windows-1252"), row("ISO-8859-1")), 0u);
}

TEST_F(InstalledCvfTest, TheFilesTableIsCachedAndOutlivesTheFile) {
    install(latin1_to_windows1252().bytes());
    UTLocale locale;
    const unsigned char* table = locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0x41], 0x41);
    EXPECT_EQ(table[0x80], 0x81);
    EXPECT_EQ(table[0xE9], 0x45);
    EXPECT_EQ(table[0xFF], 0x00);

    install("");  // the file is spoilt; the cached answer stands
    EXPECT_EQ(locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 1), table);
}

TEST_F(InstalledCvfTest, ANegativeAnswerStandsUntilInit) {
    UTLocale locale;
    EXPECT_EQ(locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 0), nullptr);
    install(latin1_to_windows1252().bytes());
    EXPECT_EQ(locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 0), nullptr);
    locale.init();
    const unsigned char* table = locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0xE9], 0x45);
}

TEST_F(InstalledCvfTest, TheFileComesBeforeIcuAndIcuServesThePairsItLacks) {
    opt_in_to_icu();
    install(latin1_to_windows1252().bytes());
    UTLocale locale;
    ASSERT_EQ(locale.ICUIsSupported(), 1u);
    const unsigned char* from_file = locale.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 1, 1);
    ASSERT_NE(from_file, nullptr);
    EXPECT_EQ(from_file[0xE9], 0x45);  // the file's byte, not ICU's 0xE9

    const unsigned char* from_icu = locale.GetConversionTable(row("ISO-8859-1"), row("windows-1252"), 1, 1);
    ASSERT_NE(from_icu, nullptr);
    EXPECT_EQ(from_icu[0xE9], 0xE9);

    const unsigned char* icu_only = locale.GetConversionTable(row("ISO-8859-5"), row("KOI8-R"), 0, 1);
    ASSERT_NE(icu_only, nullptr);
    EXPECT_EQ(icu_only[0xC1], 0xD0);
    // Without the file allowed, ICU answers even for a pair the file holds.
    UTLocale second;
    const unsigned char* icu_table = second.GetConversionTable(row("windows-1252"), row("ISO-8859-1"), 0, 1);
    ASSERT_NE(icu_table, nullptr);
    EXPECT_EQ(icu_table[0xE9], 0xE9);
}

}  // namespace
