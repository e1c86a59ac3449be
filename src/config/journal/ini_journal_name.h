// Where an INI file's rollback journal lives: beside the file's own name, in
// the folder that holds it, under a name that always fits.
#pragma once

// name with its symbolic links resolved, in a new ut_alloc block: every path
// to one file gives one answer, so every path finds the file's journal. A
// file that does not exist yet is resolved through its folder, and a link to
// one through the link's target: where an open through the name creates it;
// a name whose folder cannot be resolved is copied unchanged.
// NULL (errno ENOMEM) when the block cannot be allocated.
char* resolve_ini_links(const char* name);

// The journal's name beside the file whose own name (one name, no '/') in
// their folder is file_name, in a new ut_alloc block: "<file_name>-journal",
// or, when that would be longer than a file name may be, file_name cut to 200
// bytes, '~', 16 hex digits of a checksum of the whole of it, then "-journal".
// NULL when file_name is NULL or the block cannot be allocated.
char* journal_name_of(const char* file_name);
