// The files a run that was stopped left beside its pages.
#pragma once

// Removes from the open folder folder_fd (named folder in messages) every regular file whose name is one that PageFile
// gives the file beside one of page_names (a NULL-terminated list): "." +
// the page's name + "." + 16 upper-case hexadecimal digits, left there when a
// run was stopped before the page was renamed over. Nothing else goes: no
// symbolic link, folder or other file, whatever its name. Returns 1; 0 when
// the folder cannot be read or a file cannot be removed, each reported on
// standard error ("pagegen: cannot remove '<path>': <reason>").
unsigned remove_stray_page_files(int folder_fd, const char* folder, const char* const* page_names);
