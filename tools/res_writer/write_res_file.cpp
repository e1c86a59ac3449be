// write_res_file LISTING OUTPUT: writes the message resource file that a text
// listing describes (the format is in tests/support/res_fixture.h). Exit 0 on
// success; 1 with a message on standard error when the listing cannot be read
// or is wrong, or the output cannot be written (no output is left behind then).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/res_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Use: %s listing_file output_file\n", argv[0]);
        return 1;
    }
    std::ifstream listing_file(argv[1], std::ios::binary);
    if (!listing_file) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string listing((std::istreambuf_iterator<char>(listing_file)), std::istreambuf_iterator<char>());
    ResFixture file;
    std::string error;
    if (!parse_res_listing(listing, &file, &error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    std::string bytes = file.bytes();
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    if (!output.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !output.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        output.close();
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
