// Rewrites text inside an existing update-check page: a parameter's value in
// its URLs, or the build number shown in it.
#pragma once

// The work area of a replacement: a replaced text holds at most 8191 bytes and
// its NUL, and a page is rewritten only when it holds at most 8191 bytes.
inline constexpr unsigned PAGE_REWRITE_AREA_SIZE = 8192;

// Scans the first size bytes of text (at most PAGE_REWRITE_AREA_SIZE; NULs
// are scanned like other bytes) and replaces each occurrence of search
// (ignoring ASCII case) that ends at least as many bytes before the end as the
// longer of search and replacement, by replacement (nothing for NULL). The
// byte right after a replaced occurrence is always copied unreplaced. The
// result is copied back into (text, size) up to its first NUL. Returns 1 (also
// when search is NULL or empty, which changes nothing); 0 with text unchanged
// when the result does not fit the work area or (text, size).
unsigned replaceText(char* text, int size, const char* search, const char* replacement);

// In the page at page (a fully qualified path), replaces "parm=" and its old
// value (the text after the first "parm=" in the page's first 2048 bytes, up
// to the next '&' or '"', at most 9 characters) by "parm=" and value wherever
// it occurs, and rewrites the page whole or not at all (written beside, then
// renamed over it; its mode kept). Returns 1; 0 with the page
// unchanged when it is missing, holds more than 8191 bytes or a NUL, has no
// such parameter or an old value too long, or the texts do not fit; 0 also
// when the rewrite fails.
unsigned replaceURLParmValueInHTMLFile(const char* page, const char* parm, const char* value);

// As replaceURLParmValueInHTMLFile for the build number: the old text runs
// from after the first "\"> " to the first of the bytes '<', '/', 'A' and '>'
// (at most 29 characters), and every occurrence of it is replaced by text, or
// removed when text is NULL. An empty old text rewrites the page unchanged.
unsigned replaceBuildNumberInHTMLFile(const char* page, const char* text);
