// A private scratch folder for one test, removed with everything in it when the
// test ends (folders a test made unreadable or read-only are opened up first).
#pragma once

#include <string>
#include <string_view>

class TempDir {
public:
    // Creates a fresh folder under $TMPDIR (else /tmp); a failure stops the test run.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // The path of `name` inside the folder (nothing is created).
    std::string file(std::string_view name) const;

    // Writes `bytes` to `name` inside the folder (creating folders on the way) and returns its path.
    std::string write_file(std::string_view name, std::string_view bytes) const;

    // Creates the folder `name` inside the folder (and its parents) and returns its path.
    std::string make_dir(std::string_view name) const;

private:
    std::string path_;
};

// Reads a whole file as bytes; an unreadable file gives "" and fails the current test.
std::string read_file(const std::string& path);
