// recoder: converts one file from a source character set to a target
// character set. Character sets not named on the command line come from the
// user's locale; the target is "ASCII" when LANG is unset or empty.
//
//   recoder [-s src_charset] [-t target_charset] input_file output_file
//
// Messages go to standard error, one line each: control bytes in the names
// they show are escaped (core/escaped_text.h). Exit status 0 when the whole
// input was converted and written, 1 for a usage or set-up failure, a
// conversion that stopped on a bad character, or a read or write error.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "convert/csconv_holder.h"
#include "convert/csconvstream.h"
#include "core/buffer_sizes.h"
#include "core/escaped_text.h"
#include "core/posix/posixio.h"
#include "core/posix/posixstream.h"
#include "core/utenv.h"
#include "core/utstream.h"
#include "files/lschrfns.h"
#include "runtime_locale/utlocale.h"
#include "conversion_status.h"
#include "missing_icu.h"
#include "output_buffer.h"
#include "platform/file_size_signal.h"

// The program's locale: detects the user's character set before main.
UTLocale locale;

namespace {

// Mode of a newly created output file, before the umask.
constexpr int OUTPUT_FILE_MODE = 0666;

// Writes the usage text and exits with status 1.
[[noreturn]] void usage(const char* program) {
    std::fprintf(stderr, "Use: %s [-s src_charset] [-t target_charset] input_file output_file\n",
                 escaped_text(program).c_str());
    std::exit(1);
}

// Reads the arguments into the four outputs (each NULL when not given). Options
// stand before the two file names; "-s" and "-t" take the next argument
// whatever it holds. Calls usage when the file names are not exactly the last
// two arguments or are missing.
void parse_args(int argc, char** argv, char** input, char** output, char** source_label, char** target_label) {
    *input = *output = *source_label = *target_label = nullptr;
    int i = 1;
    while (i < argc) {
        if (std::strcmp(argv[i], "-s") == 0) {
            *source_label = argv[i + 1];
            i += 2;
        } else if (std::strcmp(argv[i], "-t") == 0) {
            *target_label = argv[i + 1];
            i += 2;
        } else {
            if (argc - i != 2) {
                usage(argv[0]);
            }
            *input = argv[i];
            *output = argv[i + 1];
            break;
        }
    }
    if (*input == nullptr || *output == nullptr) {
        usage(argv[0]);
    }
}

// The target row when no "-t" was given: "ASCII" when LANG is unset or empty,
// else the user's character set.
const CharsetInfo* default_target_row() {
    char first[2];
    const char* lang = ut_getenv("LANG", first, sizeof first);
    if (lang == nullptr || lang[0] == '\0') {
        return UTLocale::GetCharsetInfoFromLabel("ASCII", 0xFFFFFFFF);
    }
    return locale.os_charset;
}

// True when output_name names the file open on input_fd (the same device and
// inode, through any link); an output that does not exist yet is not
// the input.
bool names_the_same_file(int input_fd, const char* output_name) {
    a_posix_statbuf input_status;
    a_posix_statbuf output_status;
    return _posix_fstat(input_fd, &input_status) == 0 && _posix_stat(output_name, &output_status) == 0 &&
           input_status.device == output_status.device && input_status.inode == output_status.inode;
}

// Prints "<what> '<file name>': <the system's reason for error_code>".
void print_system_error(const char* what, const char* file_name, uint32_t error_code) {
    std::fprintf(stderr, "%s '%s': %s\n", what, escaped_text(file_name).c_str(),
                 std::strerror(static_cast<int>(error_code)));
}

// Sets *source and *target to the rows of the labels given, or of the
// locale's choice for a label not given. Prints which one could not be
// determined and returns false when a label names no known character set.
bool choose_charsets(const char* source_label, const char* target_label, const CharsetInfo** source,
                     const CharsetInfo** target) {
    *source = source_label != nullptr ? UTLocale::GetCharsetInfoFromLabel(source_label, 0xFFFFFFFF) : locale.os_charset;
    *target =
        target_label != nullptr ? UTLocale::GetCharsetInfoFromLabel(target_label, 0xFFFFFFFF) : default_target_row();
    if (*source == nullptr) {
        std::fprintf(stderr, "Could not determine source charset\n");
        return false;
    }
    if (*target == nullptr) {
        std::fprintf(stderr, "Could not determine destination charset\n");
        return false;
    }
    return true;
}

// Prints why no converter goes from source (named by source_label when
// given, else by its primary label) to target (by its primary label): the
// ICU build it needs was not loaded, or the pair is not supported.
void report_unconvertible_pair(const char* source_label, const CharsetInfo* source, const CharsetInfo* target) {
    const char* source_name = source_label != nullptr ? source_label : source->iana_label->label;
    const char* target_name = target->iana_label->label;
    if (pair_needs_missing_icu(locale.icu, source, target)) {
        report_missing_icu(stderr, source_name, target_name);
    } else {
        std::fprintf(stderr, "Conversion from '%s' to '%s' is not supported\n", escaped_text(source_name).c_str(),
                     escaped_text(target_name).c_str());
    }
}

// Opens input_name into input and has input_buffer (reading input) take its
// first piece, so that an input that cannot be read is known before the
// output is created or emptied. Refuses an output_name naming the same file.
// On failure prints the reason, closes input and returns false.
bool open_input(const char* input_name, const char* output_name, PosixIStream& input, UTIStreamBuffer& input_buffer) {
    if (!input.open(input_name, O_RDONLY, 0)) {
        std::fprintf(stderr, "Cannot open '%s' for read\n", escaped_text(input_name).c_str());
        input.close();
        return false;
    }
    if (names_the_same_file(input.fd, output_name)) {
        std::fprintf(stderr, "Cannot convert '%s' into itself\n", escaped_text(input_name).c_str());
        input.close();
        return false;
    }
    input_buffer.refill();
    if (input.code != 0) {
        print_system_error("Cannot read", input_name, input.code);
        input.close();
        return false;
    }
    return true;
}

// Creates or empties output_name into output. On failure prints the reason,
// closes output and returns false.
bool open_output(const char* output_name, PosixOStream& output) {
    if (!output.open(output_name, O_WRONLY | O_CREAT | O_TRUNC, OUTPUT_FILE_MODE)) {
        std::fprintf(stderr, "Cannot open '%s' for write\n", escaped_text(output_name).c_str());
        output.close();
        return false;
    }
    return true;
}

// Converts the rest of input_buffer through converter into output and closes
// output (where the system may report a failed write). Returns the worst
// status of the conversion; read and write errors stay in the streams' codes.
int32_t convert(CharsetConverter& converter, UTIStreamBuffer& input_buffer, PosixOStream& output) {
    static unsigned char output_storage[OSTREAM_BUFFER_SIZE];
    int32_t worst;
    {
        StoppingOStreamBuffer output_buffer(output, output_storage, sizeof output_storage);
        {
            CSConvOStream stream(converter, output_buffer);
            input_buffer.append_to(stream, 0xFFFFFFFF);
            stream.flush(1);
            worst = stream.worst;
        }
        output_buffer.set_eof();
    }
    output.close();
    return worst;
}

// Prints the message for a conversion that stopped, then any read and write
// error. Returns the exit status: 0 when the whole input was converted and
// written, else 1.
int report(int32_t worst, const PosixIStream& input, const char* input_name, const PosixOStream& output,
           const char* output_name) {
    if (const char* message = conversion_status_message(worst)) {
        std::fprintf(stderr, "%s\n", message);
    }
    int exit_status = conversion_exit_status(worst);
    if (input.code != 0) {
        print_system_error("Cannot read", input_name, input.code);
        exit_status = 1;
    }
    if (output.code != 0) {
        print_system_error("Cannot write", output_name, output.code);
        exit_status = 1;
    }
    return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
    ignore_file_size_signal();
    LSCharFunctions.init();
    locale.init();

    char* input_name;
    char* output_name;
    char* source_label;
    char* target_label;
    parse_args(argc, argv, &input_name, &output_name, &source_label, &target_label);

    const CharsetInfo* source;
    const CharsetInfo* target;
    if (!choose_charsets(source_label, target_label, &source, &target)) {
        return 1;
    }
    CharsetConverter converter(&locale, target, source);
    if (!converter.valid()) {
        report_unconvertible_pair(source_label, source, target);
        converter.close();
        return 1;
    }

    static unsigned char input_storage[ISTREAM_BUFFER_SIZE];
    PosixIStream input;
    UTIStreamBuffer input_buffer(input, input_storage, sizeof input_storage);
    if (!open_input(input_name, output_name, input, input_buffer)) {
        converter.close();
        return 1;
    }
    PosixOStream output;
    if (!open_output(output_name, output)) {
        input.close();
        converter.close();
        return 1;
    }

    const int32_t worst = convert(converter, input_buffer, output);
    const int exit_status = report(worst, input, input_name, output, output_name);
    input.close();
    converter.close();
    return exit_status;
}
