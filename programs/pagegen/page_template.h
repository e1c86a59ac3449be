// The update-check page: a form that posts the components of installed.ini
// to the update service once the service's one-pixel image has loaded.
#pragma once

#include <cstdio>

#include "config/file/inifile.h"
#include "page_file.h"
#include "page_texts.h"

// The page being written.
extern FILE* fd;

// The number of component sections written into the current page's form so
// far; it numbers the hidden inputs.
extern int postparm_instance;

// Writes one page in language lang for path, with one hidden input per entry
// of every section of ini except "URLs". The page is written beside path and
// moved over it only once whole (PageFile), with the permission bits mode
// (PAGE_MODE_KEPT: those of the page it replaces, or 0666 less the umask for a
// new page). Returns 0 when the page was written; -1 with errno when it cannot
// be written whole or something other than a regular file stands at path; -2
// with errno when ini cannot be opened and -3 with errno when its section
// names cannot be listed. On every failure the page keeps its old content (or
// stays missing) and no file is left beside it. A listed section that cannot
// be read back ends the program with exit status 1, the page likewise
// untouched, after a message on standard error.
int genHTML(const char* path, c_cfg_inifile* ini, langcode lang, mode_t mode = PAGE_MODE_KEPT);

// As genHTML for the page name in the open folder folder_fd (kept open by the
// caller), path being its full name for messages (see PageFile::open_in).
int genHTML_in(int folder_fd, const char* name, const char* path, c_cfg_inifile* ini, langcode lang, mode_t mode);

// Writes the page up to and including the form's opening line to fd.
void Write_Template_Header(langcode lang);

// Writes the page from the end of the form to the end to fd (fd stays open).
void Write_Template_Footer(langcode lang);

// Writes one hidden input per entry of section that has a key, numbered with
// postparm_instance. Names and values are HTML-escaped (& < > "), which the
// browser undoes, so the posted values are those of the section.
void process_section(c_cfg_section* section);

// Writes the hidden inputs of every section named in names (the caller's
// list) except "URLs", counting the sections, from ini, which the caller has
// opened. A section that cannot be read ends the program with exit status 1
// after a message on standard error, discarding the page being written.
void process_sections(c_cfg_name_list* names, c_cfg_inifile* ini);
