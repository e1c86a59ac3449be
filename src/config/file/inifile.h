// The INI file object: it works out the file's full name when it is built,
// opens the file in one of several modes (taking the whole-file lock where the
// mode asks for one), keeps the file's sections in a cache that is read again
// when the file's stamp moves (and, whatever the stamp says, by a locking open
// and before a section is replaced or deleted: see below), hands out copies of
// sections and section names, and rewrites the whole file in place from the
// cache when a section is replaced or deleted.
//
// A rewrite is all or nothing. Whatever stops it part-way (a full disk, a
// quota, the file-size limit, a failing write, truncate or sync, a killed
// process), whoever opens the file next finds its whole old text or its whole
// new text; a rewrite that answers 1 has its new text on disk, past a power
// loss, before it returns; one that answers 0 keeps the old text. The file is
// rewritten in place, not renamed over, because other processes wait for the
// lock on this very file; only the bytes from the first one that changes are
// written, after the old ones are saved in a rollback journal beside the
// file's own name and the blocks a longer text needs are reserved. The
// journal's rules (where it sits and how it is named, that it is made, read
// or removed only beside a name that is the file open (else ESTALE), whose it
// is and what it grants (owner, group, access ACL, mode), when it is applied,
// what a reader beside a running change gets, and the limits: hard links,
// changes it cannot tell from a stopped rewrite)
// are stated once, in ini_journal.h. An open that finds a journal it cannot
// read fails with the system's errno rather than read a file that may be
// torn. Every file the rewrite writes (the journal; the file, up to its new
// length) is checked against the file-size limit first (EFBIG, never the
// signal); a file at the limit can still be cut shorter when the journal fits.
// Where the folder takes no new file (no write permission), the rewrite goes
// ahead without a journal: the reservation and the limit still make a full
// disk, a quota or the limit fail before anything changes, but an I/O error or
// a kill part-way may then leave a file that is neither text.
//
// The whole-file lock is a record lock, which belongs to the process: other
// processes wait for it, and an object's open joins the lock another object of
// the process holds, within the turn that core/posix/posixlocks.h bounds (the
// rule, and how threads of one process wait for the lock, are stated there). No
// open or close that an object makes drops a lock that another object of the
// process holds: the process keeps its lock until the last object holding it
// closes. So two objects of one process may both write. Whoever holds the
// lock, and in whatever process, each call that changes the file runs in its
// turn (the rule: ini_journal.h, Writers): write_section and delete_section
// read the file once, whatever its stamp says, apply the change to the
// sections the file holds then (the file is parsed again only when its text
// is not the one the cache writes) and rewrite it before any other change
// begins; write_cache writes the cache as it stands. What the whole-file lock
// adds to that is stated there too. An open that takes the write
// lock reads the file too. Only the other opens, read_section and
// list_sections trust the stamp (size, modification time to the nanosecond,
// device and inode). Before Linux 6.13 a file's times move only at the tick
// of the clock, so the stamp cannot tell apart two texts of the same size
// written within one tick: those calls may then give the older of two
// committed texts until the stamp moves. Between the threads of one
// process, each call that changes the file or reads its text holds a mutex
// the process keeps per file, for that call only (see
// core/posix/posixlocks.h).
//
// These operations run between the hooks mutexGet and mutexGive, taken and
// given exactly once on every path: open, open_no_create, open_truncate,
// open_read_only, the four retrying opens, close, read_section, list_sections,
// write_section, cache_section, delete_section and write_cache. None calls
// another operation that takes them again, so a derived class may fill them
// with a non-recursive mutex. open(int), openex, lock, set_filename and the
// cache functions (validate_cache, cache_init, fill_cache, cache_clear,
// cache_fini, find_section_in_cache, list_sections_from_cache) take no hook: a
// caller that shares the object between threads holds the hooks around them
// itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/file/cfgfileops.h"
#include "config/text/cfgname.h"
#include "config/text/cfgsection.h"

class c_cfg_rollback_journal;
class UTString;

// Where the name resolution looks for an INI file.
enum e_cfg_ds_dir {
    CFG_DS_DIR_INI = 0,           // the INI location, per-user flag clear (also any value not listed)
    CFG_DS_DIR_INI_PER_USER = 1,  // the INI location, per-user flag set
    CFG_DS_DIR_PRODUCT = 2,       // the product file location only
};

// One node of the section cache's ring; the ring's sentinel carries no section.
struct a_cfg_section_node {
    c_cfg_section* section;
    a_cfg_section_node* next;
    a_cfg_section_node* prev;

    // Allocation over ut_alloc/ut_free, as for the sections. Returns NULL when
    // the allocation fails (the node is then not constructed).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// A position in the section cache: the ring's sentinel and the node found.
class c_cfg_section_iter {
public:
    a_cfg_section_node* ring;
    a_cfg_section_node* node;
};

// What the cache remembers of the file it was filled from: the modification
// time to the nanosecond, the size, and which file it is (device and inode, so
// that a file put in its place is read). A file whose stamp is unchanged is not read.
struct a_cfg_file_stamp {
    int64_t seconds;
    int64_t nanoseconds;
    int64_t size;
    uint64_t device;
    uint64_t inode;

    bool operator==(const a_cfg_file_stamp&) const = default;
};

// The file layer is a protected base: its calls (cfg_write, cfg_ftruncate,
// file_truncate, file_memcpy, file_strcpy, ...) change the file outside any
// turn, change lock or journal (see ini_journal.h, Writers), so only the
// object and the classes derived from it reach them.
class c_cfg_inifile_base : protected c_cfg_fileops {
public:
    // A closed object on name: with qualify set the name is resolved through the
    // product's file locators (see set_filename), else copied unchanged; a NULL
    // name leaves the resolved name NULL and every open then fails. max_sections
    // (0: no limit) bounds the sections a rewrite keeps, the oldest going first;
    // encrypt makes the rewrite write the encrypted envelope; comment ('\0': none)
    // is the first byte of the lines the parse skips. Every open of an object
    // without a resolved name fails with EINVAL.
    c_cfg_inifile_base(const char* name, unsigned skip_ini_location, unsigned long max_sections, unsigned qualify,
                       e_cfg_ds_dir kind, unsigned fileops_value, unsigned encrypt, char comment);

    // A closed object on the file name (one name) in the folder open on
    // folder_fd: it resolves nothing (no locator, no symbolic link) and keeps
    // a copy of name (full_filename) and a new O_PATH descriptor of the
    // folder, in which its opens and its journal take name. A NULL or empty
    // name, or one holding '/', makes every open fail (EINVAL), a folder it
    // cannot hold (EBADF). The other arguments as above.
    c_cfg_inifile_base(int folder_fd, const char* name, unsigned long max_sections, unsigned encrypt, char comment);

    // Deletes the cache and the resolved name and closes a descriptor still
    // open. Takes no hook and does not truncate.
    ~c_cfg_inifile_base() override;

    // Opens the file read-write, creating it, takes the whole-file lock (waiting
    // for it), undoes a rewrite that was stopped part-way, then refreshes the
    // cache. Returns 1; 0 with errno when the object is open already (EBUSY),
    // the open, the lock or the undoing fails (also when the journal cannot be
    // read, writing it back would pass the file-size limit: EFBIG, the name
    // no longer leads to the file opened: ESTALE, or another change keeps its
    // turn, or readers the file's change lock, through the bound: EAGAIN).
    // With the fallback flag (fallback_to_user_data_: clear after
    // construction; no public call sets it, only a derived class can), a
    // file that cannot be opened read-write is copied into the user data
    // folder and that copy is opened instead, the object taking the copy's
    // name. The file wins: every such open rewrites an existing copy with the
    // file's text. 0 with errno (the object closed) when the copy cannot be
    // named, opened, locked or written; a copy that cannot be written keeps
    // its text.
    virtual unsigned char open();

    // Opens the file read-only without a lock and refreshes the cache. Returns
    // 1; 0 with errno when the object is open already (EBUSY), the open fails,
    // the journal of a stopped or running rewrite is there and cannot be read
    // (EACCES when it grants this reader less than the file does: see Granted
    // in ini_journal.h), or changes keep the reader from the file (EAGAIN, see
    // Readers there).
    virtual unsigned char open_read_only();

    // A copy of the first section named name (ignoring ASCII case), after the
    // cache was re-read if the file's stamp moved (validate_cache); the caller
    // gives it back with delete_section_object. NULL when name is NULL, no
    // cached section has that name (none is when the file could not be read)
    // or the copy cannot be allocated.
    virtual c_cfg_section* read_section(const char* name);

    // Deletes a section handed out by read_section; NULL is ignored.
    virtual void delete_section_object(c_cfg_section* section);

    // In the change's turn (see the top of this file), reads the file again,
    // whatever its stamp says (so that a rewrite by another object is kept),
    // then replaces every cached section of the same name (ignoring ASCII
    // case) by one copy of section at the end of the cache and rewrites the
    // file. The caller keeps section. Returns 1, or 0 with errno when section
    // is NULL (EINVAL) or the object is not open for writing (EBADF), both
    // leaving cache and file unchanged, when the turn is not had (EAGAIN
    // after its bound, ENOMEM, ...), a stopped rewrite's journal cannot be
    // settled (see c_cfg_rollback_journal::roll_back) or the file cannot be
    // read, or the copy cannot be allocated (ENOMEM), all leaving the file
    // unchanged, or when the rewrite fails (see write_cache).
    virtual unsigned char write_section(c_cfg_section* section);

    // Replaces every cached section of the same name (ignoring ASCII case) by
    // one copy of section at the end of the cache, as write_section does, but
    // neither re-reads nor rewrites the file: a caller that replaces several
    // sections writes them in one rewrite with write_cache. The caller keeps
    // section. Returns 1; 0 with errno when section is NULL (EINVAL), the
    // object is not open for writing (EBADF) or the copy cannot be allocated (ENOMEM).
    unsigned char cache_section(c_cfg_section* section);

    // The names of the cached sections in file order, after the cache was
    // re-read if the file's stamp moved (validate_cache); empty when the file
    // could not be read. The caller owns the list and its names; a name that
    // cannot be copied is left out. NULL when the list cannot be allocated.
    virtual c_cfg_name_list* list_sections();

    // Reads the file again as write_section does when the object is open for
    // writing, then removes every cached section named name (ignoring ASCII
    // case) and rewrites the file. Returns 1; 0 with errno when no section has
    // that name (ENOENT, also when name is NULL or another object deleted it)
    // or the object is not open for writing (EBADF), both leaving the file as
    // it is, when the turn, the journal or the read fails as for
    // write_section (the file unchanged, the cache to be read again), or when
    // the rewrite fails (see write_cache).
    virtual unsigned char delete_section(const char* name);

    // Closes the file, and so lets go of its lock (the process's lock goes with
    // its last holder, see the top of this file). The file is left as it is:
    // each rewrite already cut it to its new length. The cache stays for a later open.
    virtual void close();

    // The resolved name, or the name given with a folder (not a copy); NULL
    // when the object has none.
    virtual const char* full_filename();

    // The hooks around every operation on the descriptor and the cache. Here
    // they do nothing; a derived class may lock a mutex in them.
    virtual void mutexGet();
    virtual void mutexGive();

    // As open(), without creating the file and without the fallback. Returns
    // 1, or 0 with errno.
    unsigned char open_no_create();

    // As open() without the fallback, and the file is emptied. Every open
    // that empties the file does so only once the whole-file lock is held,
    // never before (a file another process holds locked is not touched), in
    // the change's turn and under the change lock (ini_journal.h, Writers and
    // Readers), and drops a journal a stopped rewrite left only after that,
    // so that a stop in between leaves readers the emptied file (beside which
    // that journal is stale), never a torn one. Returns 1, or 0 with errno
    // (EAGAIN when another change keeps its turn, or readers keep the change
    // lock, through the bound).
    unsigned char open_truncate();

    // Opens with the caller's open flags (mode 0660) and refreshes the cache;
    // no hook and no lock. Returns 1; 0 with errno (EBUSY when open already;
    // EINVAL for O_TRUNC, before anything is opened: a file is emptied only
    // under the lock, see open_truncate).
    unsigned char open(int flags);

    // As open(flags) with the share-mode record lock of _posix_sopen (a
    // conflicting lock fails at once with EAGAIN). With write access, a stopped
    // rewrite is undone as open() undoes it, and O_TRUNC empties the file as
    // open_truncate does; read-only, O_TRUNC is ignored. Returns 1, or 0 with
    // errno.
    unsigned char openex(int flags, int share);

    // Opens read-write, creating the file, with the share-mode write lock;
    // tries attempts at most, one second apart. Stops early when the resolved
    // name is NULL, or when stop_if_missing is set and the file cannot be read.
    // The first attempt that opens the file ends the tries: a stopped rewrite
    // is then undone and the cache refreshed as open() does them. Returns 1,
    // or 0 with errno (EINVAL for tries 0: no attempt).
    unsigned char open_retry(unsigned long tries, unsigned stop_if_missing);

    // As open_retry, read-only with the shared read lock.
    unsigned char open_read_only_retry(unsigned long tries, unsigned stop_if_missing);

    // As open_retry without creating the file, and without the early stops.
    unsigned char open_no_create_retry(unsigned long tries);

    // As open_no_create_retry, creating the file and emptying it as open_truncate does.
    unsigned char open_truncate_retry(unsigned long tries);

    // Takes the whole-file lock from the current offset, waiting for it.
    // Returns 1; on failure closes the file as a failed open does (no hook
    // taken, nothing truncated) and returns 0 with errno.
    unsigned char lock();

    // Replaces the resolved name by the resolution of name, as the constructor
    // on a path does (an object on a folder becomes one on a path). Returns 1;
    // 0 when name is NULL or its resolution cannot be allocated (the resolved
    // name is then NULL), or when its real name cannot be (the journal then
    // resolves the links itself).
    unsigned char set_filename(const char* name, unsigned skip_ini_location, unsigned qualify, e_cfg_ds_dir kind);

    // Rewrites the whole file from the cache, all or nothing (see the top of
    // this file), keeping only the last max_sections sections when there is a
    // limit, in the change's turn (the file is read once, to compare and to
    // journal). The new text (encrypted, or passed through
    // massage_outbound_data) is built before the file is touched. Returns 1
    // once the new text is on disk; 0 with errno, the file keeping its old
    // text, when the object is not open for writing (EBADF), the turn, the
    // journal or the read fails as for write_section, the cache lacks part of
    // the file because reading it failed (EIO, or why the journal beside it
    // could not be read: ESTALE, EAGAIN, ...), the new file cannot be built
    // (ENOMEM, EOVERFLOW, ECANCELED when the outbound hook refuses), or
    // putting it in place fails (ENOSPC, EFBIG, EIO, EEXIST when something
    // not ours is at the journal's name, ESTALE when the file's name no longer
    // leads to the file open, EAGAIN when readers keep the file's change
    // lock, ...: the cache is then re-read on the next refresh).
    unsigned char write_cache();

    // Makes the cache match the file unless its stamp is unchanged, reading the
    // file again while it changes under the read (ten reads at most; a file
    // that cannot be examined leaves the cache empty, and a journal the read
    // needed and could not read ends the reads, the cache left invalid). Takes
    // no hook.
    void validate_cache();

    // The single-pass refresh after an open: re-reads the file unless the cache
    // is valid and the stamp unchanged. A failing status call marks the cache
    // invalid and leaves its contents; a journal the read needed and could not
    // read marks it invalid too. Takes no hook.
    void cache_init();

    // Replaces the cache by the sections of the file as read now; the stamp and
    // the valid flag are left. A read that fails or loses sections marks the
    // cache incomplete, so that it is not written over the file. Takes no hook.
    void fill_cache();

    // Deletes every cached section; the stamp and the valid flag are left.
    void cache_clear();

    // cache_clear, then forgets the stamp and marks the cache invalid.
    void cache_fini();

    // A new position on the first cached section named name (ignoring ASCII
    // case), for the caller to delete; NULL when there is none or it cannot be
    // allocated. No hook, no refresh.
    c_cfg_section_iter* find_section_in_cache(const char* name);

    // As list_sections, without hook and without refresh.
    c_cfg_name_list* list_sections_from_cache();

protected:
    a_cfg_section_node* ring_;
    unsigned section_count_;
    char* resolved_name_;
    // The resolved name with its symbolic links resolved: where the journal
    // is looked for first (when the links are resolved: ini_journal.h,
    // Where). NULL for an object on a folder.
    char* real_name_;
    a_cfg_file_stamp cached_stamp_;
    bool cache_valid_;
    // Set when a read of the file failed or lost sections: the cache may lack
    // what the file holds, so it must not be written over the file.
    bool cache_incomplete_;
    // The file's raw bytes as this object last read them for a change or
    // wrote them (a ut_alloc block, NULL when empty or none), and whether the
    // cache holds exactly their sections: any other change of the cache
    // clears it. A change that finds the file still holding them builds on
    // the cache without copying or parsing the file.
    char* file_bytes_;
    int64_t file_bytes_length_;
    bool cache_holds_file_bytes_;
    unsigned long max_sections_;
    unsigned encrypt_on_write_;
    unsigned fallback_to_user_data_;
    char comment_char_;
    // The errno of the last fill of the cache that could not tell what text
    // the file holds: a journal it needed could not be read, or changes kept
    // it from the file (EAGAIN, see ini_journal.h); 0 when there was none.
    int journal_error_;

private:
    // Takes the hooks for the life of a scope.
    class HookHold {
    public:
        explicit HookHold(c_cfg_inifile_base& file) : file_(file) { file_.mutexGet(); }
        ~HookHold() { file_.mutexGive(); }
        HookHold(const HookHold&) = delete;
        HookHold& operator=(const HookHold&) = delete;

    private:
        c_cfg_inifile_base& file_;
    };

    // Bodies of the operations, run while the hooks are held. After an open:
    // takes the whole-file lock, empties the file when asked, then refreshes
    // the cache; on failure closes the file and returns 0 with errno.
    unsigned char lock_and_refresh_nolock(bool empty_the_file);
    unsigned char open_fallback_nolock();
    unsigned char open_retry_nolock(unsigned long tries, int flags, int share, bool stop_early,
                                    unsigned stop_if_missing);
    unsigned char write_cache_nolock();

    // With the write lock just taken on the open file, in one turn: when
    // empty_the_file is set (the old text is not wanted), the file is emptied
    // (empty_file_nolock); then, as for a change, a rewrite that was stopped
    // part-way is undone and the file read (read_for_change_nolock), whatever
    // the stamp says, so that a change under the lock builds on the text the
    // file holds. On failure closes the file and returns false with errno.
    bool settle_and_read_nolock(bool empty_the_file);

    // Under the change lock, empties the open file unless it is empty already
    // (as the file stands now, not as it stood at the open: another process
    // may have written it while this one waited for the lock), then drops
    // its journal, in the caller's turn. False with errno (EAGAIN when
    // readers kept the change lock).
    bool empty_file_nolock();

    // Closes the file after a failed step, keeping the step's errno. Returns 0.
    unsigned char close_after_failure_nolock();

    // The first steps of a change, in its turn (a RewriteTurn held on the
    // descriptor): a journal a stopped rewrite left is rolled back, then the
    // file is read once into file_bytes_ (compared with them as it is read,
    // so that a file that still holds them is neither copied nor parsed).
    // With reread, the cache is then made the sections the file holds
    // (take_text_nolock). A descriptor open for writing only reads nothing:
    // a file that is not empty leaves the cache incomplete, so that no change
    // is written over it. False with errno when a step fails, nothing changed
    // and the cache to be read again.
    bool read_for_change_nolock(bool reread);

    // The rewrite of the file from the cache, in the change's turn, the file
    // holding file_bytes_: see write_cache.
    unsigned char rewrite_nolock();

    // Replaces the file's text, file_bytes_, by (bytes, length), all or
    // nothing: see the class comment. False with errno, the file then holding
    // its old text (except as said there for a folder that takes no journal).
    bool replace_file_text(const char* bytes, unsigned length);

    // Replaces the resolved name by the path name (a ut_alloc block, taken
    // over; NULL allowed) and works out its real name; a folder the object
    // held is let go. False with errno ENOMEM when the real name cannot be
    // allocated.
    bool adopt_resolved_name(char* name);

    // The rollback journal of the file: beside the real name's file (looked
    // for again when that is not the file open), or beside the name in the
    // object's folder.
    c_cfg_rollback_journal rollback_journal() const;

    // After an open that took no write lock: refreshes the cache
    // (cache_init); when a journal the read needed could not be read, closes
    // the file and returns 0 with the system's errno. Else 1.
    unsigned char init_cache_after_open_nolock();

    // After an open: settle_and_read_nolock when the open took the write
    // lock, else init_cache_after_open_nolock. Returns 1, or 0 with errno.
    unsigned char refresh_after_open_nolock(bool write_locked, bool empty_the_file);

    // Makes the cache the sections of text (length bytes, a ut_alloc block
    // taken over; NULL as fill_cache_from takes it), the file's text as read
    // now: a valid, complete cache whose text is text stands (a comparison,
    // not a parse); else the cache is filled from text.
    void take_text_nolock(char* text, unsigned long length);

    // Replaces the cache by the sections of text (length bytes, a ut_alloc
    // block the cache frees), read_current_text's result: NULL leaves the
    // cache empty, and incomplete unless the file is empty.
    void fill_cache_from(char* text, unsigned long length);

    // The file's text as read_file gives it, or its old text through a
    // complete journal when a rewrite was stopped part-way or is running
    // (ini_journal.h, Readers). NULL with errno when either cannot be read; a
    // journal that cannot be read, or changes that keep the reader out
    // (EAGAIN), also set journal_error_.
    char* read_current_text(unsigned long* length);

    // True when the object may open (no descriptor is held); else false with errno EBUSY.
    bool ready_to_open();

    // True when a descriptor is held with write access; else false with errno EBADF.
    bool open_for_writing();

    // Puts a copy of section in the cache in place of every section of its
    // name. False with errno ENOMEM when the copy or its node cannot be allocated.
    bool cache_copy_nolock(c_cfg_section* section);

    // Links section at the end of the cache, which owns it from then on,
    // whatever the answer. False with errno ENOMEM when the node cannot be
    // allocated (the section is then deleted).
    bool append_to_cache(c_cfg_section* section);

    // Deletes every cached section named name.
    void remove_from_cache(const char* name);

    // Unlinks node from the cache and deletes it with its section.
    void delete_node(a_cfg_section_node* node);

    // The first cached node holding a section named name (from the front, or
    // from start onward); NULL when none or name is NULL.
    a_cfg_section_node* find_node(const char* name) const;
    a_cfg_section_node* find_node_from(a_cfg_section_node* start, const char* name) const;

    // Takes the file's stamp. False when the status call fails.
    bool read_stamp(a_cfg_file_stamp& stamp);

    // Appends the cache's sections to text as the file holds them, before
    // encryption or the outbound hook. False with errno ENOMEM or EOVERFLOW
    // (4 GiB or more).
    bool build_cache_text(UTString& text) const;

    // Builds the bytes of the new file (encrypted, or passed through
    // massage_outbound_data) in a new ut_alloc block (out, length). False with
    // errno ENOMEM, EOVERFLOW (4 GiB or more) or ECANCELED (the hook refused).
    bool build_file_bytes(char*& out, unsigned& length);

    friend class c_cfg_cache_filler;
};

// The INI file object whose hooks do nothing.
class c_cfg_inifile : public c_cfg_inifile_base {
public:
    using c_cfg_inifile_base::c_cfg_inifile_base;
};
