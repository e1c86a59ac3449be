// The locale table generator takes the ICU-derived maps and orders only when
// they match the rows' flags, are complete and carry their ICU 72 provenance.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

// The process environment, which generate() copies whole into the generator's environment.
extern char** environ;

namespace {

// All six data files are copied so that the generator sees a complete set. Only ICU_DATA_FILE is
// ever edited.
const char* const DATA_FILES[] = {"charsets.tsv",   "charset_labels.tsv", "languages.tsv",
                                  "collations.tsv", "locale_aliases.tsv", "icu_charset_data.tsv"};
const char* const ICU_DATA_FILE = "icu_charset_data.tsv";

std::filesystem::path source_root() {
    // This climbs three levels from this file's path, out of tests/locale, to the directory that
    // holds src and tools.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// getline strips each '\n', and a final newline does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Puts '\n' after every line, so lines_of followed by text_of gives back a text that ends in a
// newline.
std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

bool starts_with(const std::string& line, const std::string& prefix) {
    // With a line shorter than prefix, compare sees fewer characters and returns nonzero, so the
    // result is false rather than an out-of-range read.
    return line.compare(0, prefix.size(), prefix) == 0;
}

// A copy of the checked-in data whose ICU data a test may edit line by line.
class IcuDataCopy {
public:
    // Each copy lives in its own temporary directory, so edits never reach the checked-in data
    // under src/locale/data.
    IcuDataCopy() {
        data_dir_ = dir_.make_dir("data");
        for (const char* name : DATA_FILES) {
            dir_.write_file(std::string("data/") + name,
                            read_file((source_root() / "src/locale/data" / name).string()));
        }
    }

    // The file is read afresh on each call, so successive edits pile up on one another.
    void edit(const std::function<void(std::vector<std::string>&)>& change) const {
        std::vector<std::string> lines = lines_of(read_file(data_dir_ + "/" + ICU_DATA_FILE));
        change(lines);
        dir_.write_file(std::string("data/") + ICU_DATA_FILE, text_of(lines));
    }

    std::string output() const { return dir_.file("out.cpp"); }

    ChildResult generate() const {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
            env.emplace_back(*entry);
        const std::string generator = (source_root() / "tools/gen_locale_tables.py").string();
        // The generator gets the data directory and the output path as its two arguments, and is
        // run by the configured Python 3.
        return run_program({KORVA_PYTHON3, generator, data_dir_, output()}, env);
    }

private:
    TempDir dir_;
    std::string data_dir_;
};

void drop_lines(std::vector<std::string>& lines, const std::string& prefix) {
    std::erase_if(lines, [&](const std::string& line) { return starts_with(line, prefix); });
}

// Returns a reference so the caller can edit the line in place.
std::string& first_line(std::vector<std::string>& lines, const std::string& prefix) {
    for (std::string& line : lines) {
        if (starts_with(line, prefix)) return line;
    }
    // When no line matches, a failure is recorded and the first line is returned, so the test can
    // go on to report its other faults.
    ADD_FAILURE() << "no line begins " << prefix;
    return lines.front();
}

TEST(IcuDataGenerator, RowsPointAtTheirMapsAndOrdersAndTheOutputNamesItsSource) {
    IcuDataCopy data;
    const ChildResult result = data.generate();
    ASSERT_TRUE(result.exited_with(0)) << result.err;
    const std::string cpp = read_file(data.output());
    // The output must name the ICU version its tables came from.
    EXPECT_NE(cpp.find("from ICU 72."), std::string::npos);
    EXPECT_NE(cpp.find("charset_labels_1, upper128_map_1, "), std::string::npos);
    EXPECT_NE(cpp.find(", &packed_order_1},"), std::string::npos);
    EXPECT_NE(cpp.find("charset_labels_6, nullptr, "), std::string::npos);  // Windows-31J: multibyte, no map
    EXPECT_NE(cpp.find(", &packed_order_6},"), std::string::npos);
    EXPECT_NE(cpp.find("{0xFD, 0xFF, 0x00, 0x00}, nullptr},"), std::string::npos);  // UTF-16LE: no order
}

// One fault: change edits the ICU data lines, and message must appear in the generator's error
// output.
struct BrokenIcuData {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    const char* message;  // part of the fault the generator must report
    // The version case and the provenance case both touch the provenance line, so they go to runs
    // 0 and 1.
    int run = 0;          // cases that break the same line go to different runs
};

TEST(IcuDataGenerator, DataThatDoesNotMatchTheRowsIsRefusedWithNothingWritten) {
    // Sixteen four-digit values, the count each data line must hold.
    const std::string sixteen_values =
        "0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041 0041";
    const BrokenIcuData cases[] = {
        {"a single-byte row missing part of its map", [](auto& lines) { drop_lines(lines, "IBM850\tupper128\tF0\t"); },
         "lacks the upper128 table of 'IBM850' from byte F0"},
        {"a map for a multibyte row",
         [&](auto& lines) { lines.push_back("Shift_JIS\tupper128\t80\t" + sixteen_values); },
         "holds a upper128 table for 'Shift_JIS', which the row's map and order flags do not call for"},
        {"an order for a UTF-16 row",
         [](auto& lines) {
             // UTF-16 rows have no order, so any order table for them is surplus.
             lines.push_back("UTF-16LE\tlower_case\t00\t00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
         },
         "holds a lower_case table for 'UTF-16LE'"},
        {"a row missing a table of its order", [](auto& lines) { drop_lines(lines, "GBK\tclass_bits\t"); },
         "lacks the class_bits table of 'GBK' from byte 00"},
        {"a line one value short",
         [](auto& lines) {
             std::string& line = first_line(lines, "ANSI_X3.4-1968\tupper128\t80\t");
             // Cutting five characters drops the last four-digit value and the blank before it,
             // which leaves 15 values.
             line.resize(line.size() - 5);
         },
         "a line holds 16 values"},
        {"a line of an unknown row", [&](auto& lines) { lines.push_back("Latin-11\tupper128\t80\t" + sixteen_values); },
         "no character set has the kind-1 label 'Latin-11'"},
        {"a repeated line", [](auto& lines) { lines.push_back(first_line(lines, "KOI8-R\tupper128\tC0\t")); },
         "upper128 of 'KOI8-R' repeats the line for C0"},
        {"a lead byte in a single-byte row",
         [](auto& lines) {
             std::string& line = first_line(lines, "ISO_8859-1:1987\tclass_bits\t80\t");
             // rfind finds the tab before the values. The first value, for byte 80, becomes "01",
             // which the generator must refuse in a single-byte set.
             line.replace(line.rfind('\t') + 1, 2, "01");
         },
         "the single-byte set 'ISO_8859-1:1987' has lead bytes in its class_bits"},
        {"data from another ICU version",
         [](auto& lines) {
             std::string& line = first_line(lines, "# Generated by tools/icu_tables");
             // "from ICU 72." is 12 characters long, so exactly the version text is swapped.
             line.replace(line.find("from ICU 72."), 12, "from ICU 74.");
         },
         "the data must come from ICU 72"},
        {"data without its provenance", [](auto& lines) { drop_lines(lines, "# Generated by"); }, "no provenance line",
         1},
    };
    // The generator reports every fault it finds, so one run over data broken
    // in several ways names each of them: a generator run costs the best part
    // of a second.
    for (int run = 0; run < 2; ++run) {
        // Each run starts from a fresh copy and applies only its own cases. The generator must
        // exit with 1, name every fault of the run, and write no output.
        SCOPED_TRACE(run);
        IcuDataCopy data;
        for (const BrokenIcuData& broken : cases) {
            if (broken.run == run) {
                data.edit(broken.change);
            }
        }
        const ChildResult result = data.generate();
        EXPECT_TRUE(result.exited_with(1));
        for (const BrokenIcuData& broken : cases) {
            if (broken.run == run) {
                EXPECT_NE(result.err.find(broken.message), std::string::npos) << broken.what << "\n" << result.err;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(data.output()));
    }
}

}  // namespace
