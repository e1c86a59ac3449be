// Comparing a file with the rewrite its journal records, a window at a time.
#include "config/journal/ini_journal_fit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/buffer_sizes.h"
#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "core/utmem.h"
#include "platform/crc32c.h"
#include "platform/endian.h"

namespace {

// The bytes compared at once: a whole number of pieces.
constexpr int64_t WINDOW_SIZE = INI_JOURNAL_IO_WINDOW_SIZE;
static_assert(WINDOW_SIZE % CFG_JOURNAL_PIECE_SIZE == 0);

// Reads count bytes at offset of fd into out. True when all arrived; false
// with errno 0 when the file ended first, or with the system's errno.
bool read_at(int fd, void* out, int64_t count, int64_t offset) {
    auto* at = static_cast<char*>(out);
    while (count > 0) {
        const int got = _posix_pread(fd, at, static_cast<unsigned>(count), offset);
        if (got <= 0) {
            if (got == 0) errno = 0;
            return false;
        }
        at += got;
        offset += got;
        count -= got;
    }
    return true;
}

// True when the count bytes at bytes are all zero.
bool all_zero(const unsigned char* bytes, int64_t count) {
    return count <= 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, static_cast<size_t>(count - 1)) == 0);
}

// The file and the journal's old bytes and piece checksums, one window at a time.
class c_window_compare {
public:
    c_window_compare(int file_fd, int64_t file_size, int journal_fd, const a_cfg_journal_header& header,
                     unsigned allowed)
        : file_fd_(file_fd), file_size_(file_size), journal_fd_(journal_fd), header_(header), allowed_(allowed) {}

    // True when the file fits; false with errno as file_fits_journal says.
    bool fits(unsigned char* file, unsigned char* old, unsigned char* sums) {
        if (!prefix_fits(file)) return false;
        const int64_t end = std::max(header_.new_length, std::min(file_size_, header_.old_length));
        for (int64_t start = header_.offset; start < end;) {
            const int64_t stop = std::min(end, (start / WINDOW_SIZE + 1) * WINDOW_SIZE);
            if (!window_fits(start, stop, file, old, sums)) return false;
            start = stop;
        }
        errno = 0;
        return true;
    }

private:
    bool prefix_fits(unsigned char* buffer) {
        uint32_t crc = 0;
        for (int64_t at = 0; at < header_.offset;) {
            const int64_t count = std::min(WINDOW_SIZE, header_.offset - at);
            if (!read_at(file_fd_, buffer, count, at)) return false;
            crc = crc32c(crc, buffer, static_cast<size_t>(count));
            at += count;
        }
        errno = 0;
        return crc == header_.prefix_checksum;
    }

    // Compares [start, stop) of the file, within one window.
    bool window_fits(int64_t start, int64_t stop, unsigned char* file, unsigned char* old, unsigned char* sums) {
        const int64_t in_file = std::min(stop, file_size_) - start;
        const int64_t in_old = std::min(stop, header_.old_length) - start;
        if ((in_file > 0 && !read_at(file_fd_, file, in_file, start)) ||
            (in_old > 0 && !read_at(journal_fd_, old, in_old, header_.saved_at() + (start - header_.offset)))) {
            return false;
        }
        // The old bytes past the new length are never written: they stay or are cut.
        const int64_t kept_from = std::max(start, header_.new_length);
        const int64_t kept_to = std::min({stop, file_size_, header_.old_length});
        if (kept_to > kept_from && std::memcmp(file + (kept_from - start), old + (kept_from - start),
                                               static_cast<size_t>(kept_to - kept_from)) != 0) {
            errno = 0;
            return false;
        }
        const int64_t new_stop = std::min(stop, header_.new_length);
        if (new_stop <= start) return true;
        const int64_t first = piece_of(start);
        const int64_t last = piece_of(new_stop - 1);
        if (!read_at(journal_fd_, sums, 4 * (last - first + 1), header_.header_size() + 4 * first)) {
            if (errno == 0) errno = EIO;
            return false;
        }
        for (int64_t k = first; k <= last; ++k) {
            if (piece_fits(k, start, file, old, load_le32(sums + 4 * (k - first)))) continue;
            if (being_written_ == allowed_) {
                errno = 0;
                return false;
            }
            ++being_written_;
        }
        return true;
    }

    // True when piece k holds its new bytes, or its old ones (zeros or
    // nothing past the old length); file and old hold the window from start.
    bool piece_fits(int64_t k, int64_t start, const unsigned char* file, const unsigned char* old, uint32_t sum) const {
        const int64_t from = header_.piece_start(k);
        const int64_t to = header_.piece_end(k);
        const unsigned char* bytes = file + (from - start);
        if (to <= file_size_ && crc32c(0, bytes, static_cast<size_t>(to - from)) == sum) return true;
        const int64_t present = std::min(to, file_size_);
        const int64_t old_to = std::min(present, header_.old_length);
        if (old_to > from && std::memcmp(bytes, old + (from - start), static_cast<size_t>(old_to - from)) != 0)
            return false;
        const int64_t zeros_from = std::max(from, header_.old_length);
        return all_zero(file + (zeros_from - start), present - zeros_from);
    }

    int64_t piece_of(int64_t at) const { return at / CFG_JOURNAL_PIECE_SIZE - header_.offset / CFG_JOURNAL_PIECE_SIZE; }

    int file_fd_;
    int64_t file_size_;
    int journal_fd_;
    const a_cfg_journal_header& header_;
    unsigned allowed_;
    unsigned being_written_ = 0;
};

// True when the rewrite passes through file_size: the old length, the new
// one, or, for a longer text, a length between them while its blocks are reserved.
bool length_fits(int64_t file_size, const a_cfg_journal_header& header) {
    return file_size == header.new_length ||
           (file_size >= header.old_length && file_size <= std::max(header.old_length, header.new_length));
}

}  // namespace

bool file_fits_journal(int file_fd, int64_t file_size, int journal_fd, const a_cfg_journal_header& header,
                       unsigned pieces_being_written) {
    errno = 0;
    if (!length_fits(file_size, header)) return false;
    // One block: the file's window, the old bytes' window, the window's piece checksums.
    constexpr int64_t SUMS_SIZE = 4 * (WINDOW_SIZE / CFG_JOURNAL_PIECE_SIZE + 1);
    auto* block = static_cast<unsigned char*>(ut_alloc(static_cast<unsigned>(2 * WINDOW_SIZE + SUMS_SIZE)));
    if (block == nullptr) {
        errno = ENOMEM;
        return false;
    }
    c_window_compare compare(file_fd, file_size, journal_fd, header, pieces_being_written);
    const bool fits = compare.fits(block, block + WINDOW_SIZE, block + 2 * WINDOW_SIZE);
    keeping_errno([&] { ut_free(block); });
    return fits;
}
