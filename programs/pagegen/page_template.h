// The update-check page: a form that posts the components of installed.ini
// to the update service once the service's one-pixel image has loaded.
#pragma once

#include <cstdio>

#include "config/inifile.h"
#include "page_texts.h"

// The page being written.
extern FILE* fd;

// The number of component sections written into the current page's form so
// far; it numbers the hidden inputs.
extern int postparm_instance;

// Writes one page in language lang at path (created with mode 0666 less the
// umask, or truncated), with one hidden input per entry of every section of
// ini except "URLs". Returns 0 when the page was written; -1 when the page
// file cannot be created or a write to it fails; -2 when ini cannot be opened
// and -3 when its section names cannot be listed (the page then ends after its
// form's opening line). A listed section that cannot be read back ends the
// program with exit status 1.
int genHTML(const char* path, c_cfg_inifile* ini, langcode lang);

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
// opened. A section that cannot be read ends the program with exit status 1.
void process_sections(c_cfg_name_list* names, c_cfg_inifile* ini);
