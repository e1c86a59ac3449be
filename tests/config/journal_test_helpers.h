// What the rollback journal's tests share: a file holding a password, a
// rewrite of it ended while its journal is complete, journals as bytes, and
// a child run as user nobody.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "inifile_probe.h"

constexpr uid_t NOBODY_ID = 65534;  // user nobody, group nogroup

inline constexpr char SECRET_TEXT[] = "[secret]\npassword=hunter2\n\n";
inline constexpr char ATTACKER_TEXT[] = "[secret]\npassword=attacker\n\n";

// True when something (a link included) stands at path.
bool path_exists(const std::string& path);

// The status of what stands at path (a link itself, not followed).
struct stat status_of(const std::string& path);

// The value of key "password" in section "secret" as an object finds it; "(none)" when there is none.
std::string password_seen(IniFileProbe& file);

// Expects an object reading path without the lock, then one taking it
// (which settles a stopped rewrite), to find password.
void expect_password_found(const std::string& path, const std::string& password);

// As expect_password_found with the old password, hunter2.
void expect_old_password_found(const std::string& path);

// Expects an object reading path without the lock, then one taking it, to
// fail to open with errno error.
void expect_opens_fail(const std::string& path, int error);

// Ends the process at the first seek in a journal: the rewrite seeks in its
// journal only to make it invalid, once the file holds the new text.
off_t lseek_ending_at_journal(int fd, off_t offset, int whence);

// Runs a write_section of section [secret] password=<password> on the file
// at path (opened through that name) in a child that ends just before the
// journal would be made invalid and removed: the new text is in the file,
// the complete journal beside it.
void rewrite_ended_before_journal_removal(const std::string& path, const char* password);

// The journal of the rewrite of a file holding old_text to password
// "stolen", as bytes, from a rewrite ended before its removal; the file
// holds the new text.
std::string genuine_journal(const std::string& path, const std::string& old_text);

// Writes bytes into the file at path in place (keeping its inode).
void overwrite_in_place(const std::string& path, const std::string& bytes);

// Runs body as user nobody in a child; its answer, or 100 when the switch failed.
int as_nobody(const std::function<int()>& body);

// The access ACL of the file at path; "(none)" when it has none.
std::string access_acl_of(const std::string& path);

// The CRC-32C of bytes, bit by bit: the checksum a journal ends with.
uint32_t crc32c_of(const std::string& bytes);

// Puts the CRC-32C of the rest of journal in its last 4 bytes.
void reseal(std::string& journal);

// openat, except that a name where nothing stands is not made (EACCES): a
// folder that takes no new file, such as a journal; an existing file opens.
int openat_refusing_new_files(int dir_fd, const char* path, int flags, mode_t mode);

// Runs change on a new object on path, the pauses before another attempt at
// a lock counted (none sleeps), and expects it to give up within its bound
// (more than one pause, fewer than a hundred) answering 0 with EAGAIN. The
// object is closed at the end.
void expect_change_gives_up_with_eagain(const std::string& path,
                                        const std::function<unsigned char(IniFileProbe&)>& change);
