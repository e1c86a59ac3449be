// Reading an INI file whole through the file layer: plain, encrypted, damaged,
// changing under the read, too large, and with failing calls or allocations.
#include "config/file/cfgfileops.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "allocation_failure.h"
#include "core/posix/posixsyscalls.h"
#include "core/utmem.h"
#include "fileops_probe.h"
#include "ini_test_identity.h"
#include "support/temp_dir.h"

namespace {

// The decrypted texts of the short_form.enc and bound_host_user.enc fixtures.
const std::string SHORT_FORM_TEXT = "[Settings]\nName=Korva\nPath=/opt/korva\n";
const std::string BOUND_TEXT = "[Bound]\nUser=1000\n";

std::string fixture_text(const char* name) { return read_file(golden_file_path(name)); }

// The text read_file gives, or "<none>"; length receives what it stored.
std::string read_text(c_cfg_fileops& file, unsigned long& length) {
    // length is preset to 99, so a call that never stores it shows. The text must end in a NUL at
    // length, and it is freed with ut_free.
    length = 99;
    char* text = file.read_file(&length);
    if (text == nullptr) return "<none>";
    EXPECT_EQ(text[length], '\0');
    std::string result(text, length);
    ut_free(text);
    return result;
}

// Fakes installed through the seam.
int reads = 0;

// Odd calls read at most one byte and even calls fail with EINTR, so the whole text comes back
// only if the reader retries on EINTR and loops on short reads.
ssize_t read_one_byte_interrupting_every_other_call(int fd, void* buf, size_t n) {
    if (++reads % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    return ::read(fd, buf, n < 1 ? n : 1);
}

ssize_t read_fails_eio(int, void*, size_t) {
    errno = EIO;
    return -1;
}

ssize_t read_that_must_not_run(int, void*, size_t) {
    ADD_FAILURE() << "read was called";
    errno = EIO;
    return -1;
}

// The first read cuts the file to its first four bytes.
ssize_t read_after_shrinking_once(int fd, void* buf, size_t n) {
    if (++reads == 1 && ::ftruncate(fd, 4) != 0) return -1;
    return ::read(fd, buf, n);
}

// Each read appends a line to the file (every read, or only the first).
bool append_on_every_read = false;
ssize_t read_after_growing(int fd, void* buf, size_t n) {
    if ((++reads == 1 || append_on_every_read) && ::pwrite(fd, "x=1\n", 4, ::lseek(fd, 0, SEEK_END)) != 4) return -1;
    return ::read(fd, buf, n);
}

off_t measured_end = 0;
off_t end_far_away(int fd, off_t offset, int whence) {
    return whence == SEEK_END ? measured_end : ::lseek(fd, offset, whence);
}

class CfgFileRead : public ::testing::Test {
protected:
    // Writes bytes to a file of the temp folder and opens it read-write.
    void open_with(const std::string& bytes) {
        path = dir.write_file("app.ini", bytes);
        ASSERT_EQ(file.cfg_open(path.c_str(), O_RDWR, 0), 1u);
    }

    TempDir dir;
    std::string path;
    FileOpsProbe file;
    unsigned long length = 0;
};

// The third text is built with an explicit length of 3 so its embedded NUL is kept, and the length
// reported must count past it.
TEST_F(CfgFileRead, PlainTextComesBackWholeWithItsLength) {
    const std::string texts[] = {"[s]\nk=v\n", "x", std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        open_with(text);
        EXPECT_EQ(read_text(file, length), text);
        EXPECT_EQ(length, text.size());
        EXPECT_EQ(file.size(), static_cast<int64_t>(text.size()));
        EXPECT_EQ(file.encrypted_flag(), INI_PLAIN);
        EXPECT_EQ(file.cfg_tell(), static_cast<int64_t>(text.size()));
    }
}

// An empty file yields no text, a length of 0 and the flag INI_NOT_DECRYPTABLE.
TEST_F(CfgFileRead, EmptyFileGivesNoText) {
    open_with("");
    EXPECT_EQ(read_text(file, length), "<none>");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(file.encrypted_flag(), INI_NOT_DECRYPTABLE);
}

TEST_F(CfgFileRead, EncryptedFileGivesItsDecryptedText) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const struct {
        const char* fixture;
        const std::string& text;
    } cases[] = {{"short_form.enc", SHORT_FORM_TEXT}, {"bound_host_user.enc", BOUND_TEXT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        open_with(fixture_text(c.fixture));
        EXPECT_EQ(read_text(file, length), c.text);
        EXPECT_EQ(length, c.text.size());
        EXPECT_EQ(file.size(), static_cast<int64_t>(c.text.size()));
        EXPECT_EQ(file.encrypted_flag(), INI_ENCRYPTED);
    }
}

// The host differs in its lowest bit and the user by one, so one wrong id is enough to refuse.
TEST_F(CfgFileRead, FileBoundToAnotherHostOrUserGivesNoText) {
    const std::string bound = fixture_text("bound_host_user.enc");
    const struct {
        const char* what;
        uint32_t host;
        uint32_t user;
    } cases[] = {{"other host", TEST_HOST_ID ^ 1, TEST_USER_ID}, {"other user", TEST_HOST_ID, TEST_USER_ID + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PresentedIdentity identity(c.host, c.user);
        open_with(bound);
        EXPECT_EQ(read_text(file, length), "<none>");
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(file.encrypted_flag(), INI_NOT_DECRYPTABLE);
        // The size stays the file's, so truncating to it on close loses nothing.
        EXPECT_EQ(file.size(), static_cast<int64_t>(bound.size()));
    }
}

// An envelope bound to a host and user fails when damaged. An unbound one whose bytes are cut is
// handed back as plain text.
TEST_F(CfgFileRead, DamagedEnvelopeFailsWhenBoundAndReadsAsPlainBytesOtherwise) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const std::string bound = fixture_text("bound_host_user.enc");
    const std::string unbound = fixture_text("short_form.enc");
    const struct {
        const char* what;
        std::string bytes;
        bool plain;
    } cases[] = {
        {"bound, last byte cut", bound.substr(0, bound.size() - 1), false},
        {"bound, header and three bytes", bound.substr(0, 11), false},
        {"unbound, last byte cut", unbound.substr(0, unbound.size() - 1), true},
        {"unbound, six bytes", unbound.substr(0, 6), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_with(c.bytes);
        EXPECT_EQ(read_text(file, length), c.plain ? c.bytes : "<none>");
        EXPECT_EQ(file.encrypted_flag(), c.plain ? INI_PLAIN : INI_NOT_DECRYPTABLE);
    }
}

TEST_F(CfgFileRead, ShortAndInterruptedReadsStillGiveTheWholeText) {
    open_with("[s]\nk=v\n");
    reads = 0;
    ScopedOverride slow(posix_syscalls.read, &read_one_byte_interrupting_every_other_call);
    EXPECT_EQ(read_text(file, length), "[s]\nk=v\n");
}

// The EIO from the read is left in errno, and the length is 0.
TEST_F(CfgFileRead, FailingReadGivesNoTextAndKeepsTheError) {
    open_with("[s]\nk=v\n");
    ScopedOverride failing(posix_syscalls.read, &read_fails_eio);
    errno = 0;
    EXPECT_EQ(read_text(file, length), "<none>");
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(length, 0u);
}

// Nothing is open, so the read fails with EBADF and the classification is INI_NOT_DECRYPTABLE.
TEST_F(CfgFileRead, ClosedLayerGivesNoText) {
    EXPECT_EQ(read_text(file, length), "<none>");
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(file.isFileEncrypted(), INI_NOT_DECRYPTABLE);
}

// After the first read cuts the file to 4 bytes, the text and the size field both follow the new
// length.
TEST_F(CfgFileRead, FileThatShrinksUnderTheReadIsReadAgain) {
    open_with("[s]\nk=v\n");
    reads = 0;
    ScopedOverride shrinking(posix_syscalls.read, &read_after_shrinking_once);
    EXPECT_EQ(read_text(file, length), "[s]\n");
    EXPECT_EQ(file.size(), 4);
}

// Only the first read appends, so the second pass sees 8 + 4 = 12 bytes and keeps them.
TEST_F(CfgFileRead, FileThatGrowsUnderTheReadIsReadAgain) {
    open_with("[s]\nk=v\n");
    reads = 0;
    append_on_every_read = false;
    ScopedOverride growing(posix_syscalls.read, &read_after_growing);
    EXPECT_EQ(read_text(file, length), "[s]\nk=v\nx=1\n");
    EXPECT_EQ(file.size(), 12);
}

// Every read appends, so the measured size never matches what was read, and the reader gives up
// with EAGAIN.
TEST_F(CfgFileRead, FileThatNeverHoldsStillGivesNoText) {
    open_with("[s]\nk=v\n");
    reads = 0;
    append_on_every_read = true;
    ScopedOverride growing(posix_syscalls.read, &read_after_growing);
    errno = 0;
    EXPECT_EQ(read_text(file, length), "<none>");
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(length, 0u);
}

// UINT32_MAX is refused as well as 2^32 and 5 GiB, all before any read. The size field still
// records the measured end.
TEST_F(CfgFileRead, FileTooLargeToHoldIsRefusedBeforeAnyRead) {
    open_with("[s]\nk=v\n");
    ScopedOverride no_read(posix_syscalls.read, &read_that_must_not_run);
    const off_t sizes[] = {off_t{UINT32_MAX}, off_t{1} << 32, off_t{5} << 30};
    for (off_t size : sizes) {
        SCOPED_TRACE(size);
        measured_end = size;
        ScopedOverride far_end(posix_syscalls.lseek, &end_far_away);
        errno = 0;
        EXPECT_EQ(read_text(file, length), "<none>");
        EXPECT_EQ(errno, EOVERFLOW);
        EXPECT_EQ(file.size(), size);
        EXPECT_EQ(file.isFileEncrypted(), INI_NOT_DECRYPTABLE);
    }
}

// Zero or one successes fail the first or second allocation of the read. The guard is made after
// open_with, so the open's own allocations are not counted.
TEST_F(CfgFileRead, FailedAllocationGivesNoTextAndLeavesTheFlag) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const std::string contents[] = {"[s]\nk=v\n", fixture_text("short_form.enc")};
    for (const std::string& bytes : contents) {
        for (unsigned successes : {0u, 1u}) {
            SCOPED_TRACE(successes);
            open_with(bytes);
            FailAfterAllocations failing(successes);
            EXPECT_EQ(read_text(file, length), "<none>");
            EXPECT_TRUE(failing.refused());
            EXPECT_EQ(file.encrypted_flag(), INI_NOT_DECRYPTABLE);
        }
    }
}

// inbound_answer 0 makes the hook refuse on the second read of the same open file, and nothing is
// returned.
TEST_F(CfgFileRead, InboundHookSeesTheDecryptedTextAndMayRefuseIt) {
    open_with(fixture_text("short_form.enc"));
    EXPECT_EQ(read_text(file, length), SHORT_FORM_TEXT);
    EXPECT_EQ(file.inbound_seen, SHORT_FORM_TEXT);
    file.inbound_answer = 0;
    EXPECT_EQ(read_text(file, length), "<none>");
    EXPECT_EQ(length, 0u);
}

// A null length pointer is accepted, and the text is still NUL-terminated.
TEST_F(CfgFileRead, LengthMayBeLeftOut) {
    open_with("[s]\n");
    char* text = file.read_file(nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[s]\n");
    ut_free(text);
}

// Each classification uses a fresh probe. After the first answer, read is made to fail the test,
// so the second isFileEncrypted must answer from the stored flag.
TEST_F(CfgFileRead, IsFileEncryptedClassifiesTheFileOnce) {
    PresentedIdentity identity(TEST_HOST_ID, TEST_USER_ID);
    const struct {
        const char* what;
        std::string bytes;
        an_ini_file_encrypted_flag flag;
    } cases[] = {
        {"plain", "[s]\nk=v\n", INI_PLAIN},
        {"encrypted", fixture_text("short_form.enc"), INI_ENCRYPTED},
        {"empty", "", INI_NOT_DECRYPTABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileOpsProbe fresh;
        path = dir.write_file("app.ini", c.bytes);
        ASSERT_EQ(fresh.cfg_open(path.c_str(), O_RDWR, 0), 1u);
        EXPECT_EQ(fresh.isFileEncrypted(), c.flag);
    }
    open_with("[s]\nk=v\n");
    ASSERT_EQ(file.isFileEncrypted(), INI_PLAIN);
    ScopedOverride no_read(posix_syscalls.read, &read_that_must_not_run);
    EXPECT_EQ(file.isFileEncrypted(), INI_PLAIN);
}

// The host id differs in its lowest bit, so the bound fixture cannot be opened here.
TEST_F(CfgFileRead, IsFileEncryptedOfABoundFileElsewhereIsNotDecryptable) {
    PresentedIdentity identity(TEST_HOST_ID ^ 1, TEST_USER_ID);
    open_with(fixture_text("bound_host_user.enc"));
    EXPECT_EQ(file.isFileEncrypted(), INI_NOT_DECRYPTABLE);
}

}  // namespace
