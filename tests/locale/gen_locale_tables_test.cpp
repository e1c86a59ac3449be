// The locale table generator refuses data that breaks the tables' invariants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "locale/locale_data_copy.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// A copy of the checked-in data, which a test may then break.
class DataCopy : public LocaleDataCopy {
public:
    // Replaces the first occurrence of `from` in the data file `name` by `to`; the text must be there.
    void replace(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = read_data(name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " is not in " << name;
        text.replace(at, from.size(), to);
        write_data(name, text);
    }
};

TEST(GenLocaleTables, UnchangedDataGeneratesTheTables) {
    DataCopy data;
    const ChildResult result = data.generate();
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    const std::string cpp = read_file(data.output());
    EXPECT_NE(cpp.find("constinit const CharsetInfo charset_info_table[]"), std::string::npos);
    EXPECT_NE(cpp.find("{\"fran\\303\\247ais\", \"fr_FR.ISO8859-1\"}"), std::string::npos);
}

struct BrokenData {
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    const char* message;  // part of the fault the generator must report
};

const BrokenData BROKEN_DATA[] = {
    {"a repeated character-set id", "charsets.tsv", "\n1\t1\t1-1\t1A", "\n1\t0\t1-1\t1A", "ids are not unique"},
    {"a missing character-set row", "charsets.tsv",
     "56\t57\t1-4\tEF BF BD\t65001\t-4\tno\tyes\tCESU-8\tCESU-8\t-\tCESU-8\t-\t-\n", "", "56 rows, expected 57"},
    {"a primary label absent from the row's labels", "charsets.tsv", "\tShift_JIS\tShift_JIS\tShift_JIS\t",
     "\tShift_JIS\tShift_JIS\tShift-JIS\t", "'Shift-JIS' is not among the row's labels of kind 4"},
    {"a primary label whose entry lacks the kind", "charsets.tsv", "\tIBM437\tIBM437\t-\t", "\tIBM437\tIBM437\tcp437\t",
     "'cp437' is not among the row's labels of kind 4"},
    {"an ICU canonical name without the ICU name kind", "charset_labels.tsv", "0\tANSI_X3.4-1968\t13\n",
     "0\tANSI_X3.4-1968\t33\n", "kind 20 (ICU canonical name) must come with kind 80"},
    {"labels out of byte order", "charset_labels.tsv", "0\tUS-ASCII\t9E\n0\tascii7\t8\n",
     "0\tascii7\t8\n0\tUS-ASCII\t9E\n", "out of byte order"},
    {"a label shared with an earlier row", "charset_labels.tsv", "2\tcp850\t11E\n", "2\tcp850\t11E\n2\tcp_819\t8\n",
     "label 'cp_819' also matches 'CP819' of row 1"},
    {"a mask beyond 26 language bits", "collations.tsv", "0x3FFFFFF\t0x0\t14721", "0x7FFFFFF\t0x0\t14721",
     "language mask 134217727 is outside"},
    {"a 39th row listed last", "collations.tsv", "\t14721\t0\n", "\t14721\t1\n", "39 rows with listing flag 1"},
    {"a legacy collation on a set without an order", "collations.tsv", "\tC\tL\tANSI_X3.4-1968\t", "\tC\tL\tUTF-16LE\t",
     "'UTF-16LE' has no packed collation order"},
    {"a missing column", "languages.tsv", "1\t-1\tfrench\t-\tfr\n", "1\t-1\tfrench\tfr\n",
     "expected 5 tab-separated columns"},
    {"a missing alias entry", "locale_aliases.tsv", "POSIX-UTF2\tC\n", "", "691 entries, expected 692"},
    {"a new canonical name", "locale_aliases.tsv", "POSIX\tC\n", "POSIX\tC.UTF-8\n",
     "219 distinct canonical names, expected 218"},
};

// The faults touch different rows and lines, and the generator reports every
// fault it finds, so one run over data broken in all these ways names each of
// them: a generator run costs the best part of a second.
TEST(GenLocaleTables, BrokenDataIsRefusedWithTheFaultNamedAndNothingWritten) {
    DataCopy data;
    for (const BrokenData& broken : BROKEN_DATA) {
        data.replace(broken.file, broken.from, broken.to);
    }
    const ChildResult result = data.generate();
    EXPECT_TRUE(result.exited_with(1));
    for (const BrokenData& broken : BROKEN_DATA) {
        EXPECT_NE(result.err.find(broken.message), std::string::npos) << broken.what << "\n" << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(data.output()));
}

TEST(GenLocaleTables, MissingDataFileIsRefused) {
    DataCopy data;
    std::filesystem::remove(std::filesystem::path(data.output()).parent_path() / "data/collations.tsv");
    const ChildResult result = data.generate();
    EXPECT_TRUE(result.exited_with(1));
    EXPECT_NE(result.err.find("collations.tsv: cannot read"), std::string::npos) << result.err;
}

}  // namespace
