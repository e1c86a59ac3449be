// A copy of the checked-in locale data in a folder of its own, which a test may
// change before it runs the table generator on it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

extern char** environ;

class LocaleDataCopy {
public:
    LocaleDataCopy() {
        data_dir_ = dir_.make_dir("data");
        for (const char* name : {"charsets.tsv", "charset_labels.tsv", "languages.tsv", "collations.tsv",
                                 "locale_aliases.tsv", "icu_charset_data.tsv"}) {
            write_data(name, read_file((source_root() / "src/locale/data" / name).string()));
        }
    }

    // Where the generator writes the tables.
    std::string output() const { return dir_.file("out.cpp"); }

    // Runs the generator on the copy, in this process's environment (-B: no
    // __pycache__ beside the tools in the source tree).
    ChildResult generate() const {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
            env.emplace_back(*entry);
        const std::string generator = (source_root() / "tools/gen_locale_tables.py").string();
        return run_program({KORVA_PYTHON3, "-B", generator, data_dir_, output()}, env);
    }

protected:
    // The text of the copy's data file `name`.
    std::string read_data(const std::string& name) const { return read_file(data_dir_ + "/" + name); }

    // Replaces the copy's data file `name` by `text`.
    void write_data(const std::string& name, const std::string& text) const { dir_.write_file("data/" + name, text); }

private:
    // The source tree's root: this file lives in tests/locale/.
    static std::filesystem::path source_root() {
        return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    }

    TempDir dir_;
    std::string data_dir_;
};
