/*
 * Writes the update-check page through one file-scope PageFile. genHTML or genHTML_in starts the
 * file beside the page and sets the global fd; write_started_page then writes the header, the
 * hidden inputs of ini's sections and the footer, and commits. Every write goes through put, which
 * keeps only the first failure's errno, so writing carries on and the failure is judged once at
 * the end. Write_Template_Header, Write_Template_Footer, process_section and process_sections
 * write to whatever fd holds, so they belong between a page's start and its end.
 */
#include "page_template.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/keep_errno.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "failure_report.h"
#include <update_service_settings.h>  // generated into the build tree

// Cleared whenever current_page's stream is closed or discarded, so no later write reaches a
// closed stream.
FILE* fd;
// Reset to 0 for each page; the first counted section gets 1.
int postparm_instance;

namespace {

// The page being written, and the errno of the first write to it that failed (0: none).
PageFile current_page;
// Reset for each page by write_started_page.
int page_write_error;

void put(const char* text) {
    // EIO stands in when errno is 0, since 0 would read as no failure.
    if (_posix_fputs(text, fd) < 0 && page_write_error == 0) page_write_error = errno != 0 ? errno : EIO;
}

// Writes one page line: the three texts and a line feed.
void line(const char* start, const char* middle = "", const char* end = "") {
    put(start);
    put(middle);
    put(end);
    put("\n");
}

// Writes text with & < > and " written as character references.
void put_escaped(const char* text) {
    while (*text != '\0') {
        // Plain runs go out in pieces of at most 255 bytes: a run of 300 is written as 255, then
        // 45 on the next pass.
        size_t plain = std::strcspn(text, "&<>\"");
        if (plain > 0) {
            char piece[256];
            size_t length = plain < sizeof piece - 1 ? plain : sizeof piece - 1;
            std::memcpy(piece, text, length);
            piece[length] = '\0';
            put(piece);
            text += length;
            continue;
        }
        // strcspn returned 0, so the byte is one of the four and default is only ever the quote.
        switch (*text++) {
            case '&':
                put("&amp;");
                break;
            case '<':
                put("&lt;");
                break;
            case '>':
                put("&gt;");
                break;
            default:
                put("&quot;");
                break;
        }
    }
}

// The end of the image's line: its path on the service and its error handler,
// whose alert is English in every language.
const char IMAGE_ERROR_HANDLER[] =
    "/update_checker/images/dot.gif\" width=1 height=1 onerror=\"alert('A connection to the Update Service cannot be "
    "established at this time.  Your connection to the Internet may be disabled or the Update Service may not be "
    "available right now.  Please try again later.')\">";

// Ends the program with exit status 1 because the section named name, listed
// in ini, cannot be read back: reports it and discards the page being written.
[[noreturn]] void stop_on_unreadable_section(const char* name, c_cfg_inifile* ini) {
    // full_filename may return NULL; the message then names an empty file.
    const char* ini_name = ini->full_filename() != nullptr ? ini->full_filename() : "";
    std::string reason = std::string("section '") + name + "' of '" + ini_name + "' cannot be read back";
    // With a page started the failure is reported against the page; otherwise against ini.
    if (current_page.stream() != nullptr) {
        report_failure("write", current_page.path(), reason.c_str());
        // fd is cleared before discard closes the stream.
        fd = nullptr;
        current_page.discard();
    } else {
        report_failure("read", ini_name, reason.c_str());
    }
    std::exit(1);
}

}  // namespace

void Write_Template_Header(langcode lang) {
    const char* title = getTranslatedString(STR_TITLE, lang);
    line("<HTML>");
    line("  <HEAD>");
    line("    <TITLE>", title, "</TITLE>");
    line("    <META HTTP-EQUIV=\"Pragma\" content=\"no-cache\">");
    line("    <META HTTP-EQUIV=\"Content-Type\" content=\"text/html\">");
    line("    <SCRIPT language=\"JavaScript\">");
    line("        function handleError() {");
    line("            alert(\"", getTranslatedString(STR_ALERT, lang), "\");");
    line("        }");
    line("        function checkForUpdate() {");
    line("            if( document.testImage.complete ) {");
    line("               document.forms[0].submit();");
    line("            }");
    line("        }");
    line("        window.onerror=handleError;");
    line("        window.onload=checkForUpdate;");
    line("    </SCRIPT>");
    line("  </HEAD>");
    line("  <BODY BGCOLOR=\"ffffff\">");
    line("    <TABLE border=\"0\" width=\"100%\" bgcolor=\"#330065\" cellspacing=\"2\" cellpadding=\"2\">");
    line("      <TR>");
    line("      <TD width=\"200\"><A HREF=\"", UPDATE_SERVICE_BASE_URL, "\"></A></TD>");
    line("      <P>");
    line("      <TD><FONT FACE=\"arial, helvetica, geneva\", SIZE=\"+2\" color=\"#FFFFFF\"><B>");
    line("        ", title);
    line("      </B></FONT></TD>");
    line("      </TR>");
    line("    </TABLE>");
    line("    <FORM method=\"post\" action=\"", UPDATE_SERVICE_BASE_URL,
         "/update_checker/updateservice\" id=\"frmcheck\">");
}

void Write_Template_Footer(langcode lang) {
    line("\t<FONT FACE=\"arial, helvetica, geneva\", SIZE=\"-1\">");
    line("\t    <INPUT type=\"submit\" value=\"", getTranslatedString(STR_PROMPT, lang), "\">");
    line("        </FONT>");
    line("    </FORM>");
    line("    <HR>");
    line("    <FONT FACE=\"arial, helvetica, geneva\", SIZE=\"-2\">");
    line("        ", getTranslatedString(STR_COPYRIGHT, lang));
    line("    </FONT>");
    line("    <IMG name=\"testImage\" src=\"", UPDATE_SERVICE_BASE_URL, IMAGE_ERROR_HANDLER);
    line("  </BODY>");
    line("</HTML>");
    line("<html><body></body></html>");
}

void process_section(c_cfg_section* section) {
    char number[16];
    // The number is appended to each key: in the third counted section, key "name" becomes
    // "name3".
    ut_snprintf(number, sizeof number, "%d", postparm_instance);
    for (c_cfg_entry* entry = section->first_entry(); entry != nullptr; entry = section->next_entry(entry)) {
        // Entries without a key are skipped; a NULL value is written as empty.
        if (entry->key == nullptr) continue;
        put("\t<INPUT type=\"hidden\" name=\"");
        put_escaped(entry->key);
        put(number);
        put("\" value=\"");
        put_escaped(entry->value != nullptr ? entry->value : "");
        put("\">\n");
    }
}

void process_sections(c_cfg_name_list* names, c_cfg_inifile* ini) {
    // The list is circular around its sentinel; the walk ends on coming back to it.
    for (c_utils_link* link = names->sentinel.next; link != &names->sentinel; link = link->next) {
        const char* name = static_cast<c_cfg_name*>(link)->name;
        c_cfg_section* section = ini->read_section(name);
        // Does not return, so section is never NULL below.
        if (section == nullptr) stop_on_unreadable_section(name, ini);
        // "URLs" (any case) is skipped without counting, so the other sections are numbered 1, 2,
        // 3 with no gap.
        if (ut_stricmp(section->get_name(), "URLs") != 0) {
            ++postparm_instance;
            process_section(section);
        }
        // Each section object is freed, written or not.
        ini->delete_section_object(section);
    }
}

namespace {

// Writes the page whose file current_page has just started (fd NULL when it
// could not be started), as genHTML describes.
int write_started_page(c_cfg_inifile* ini, langcode lang) {
    // errno is still the one PageFile's open left.
    if (fd == nullptr) return -1;
    page_write_error = 0;
    postparm_instance = 0;
    // The header is written before ini is opened; on -2 or -3 the partial page is discarded below.
    Write_Template_Header(lang);
    int result = 0;
    if (!ini->open()) {
        result = -2;
    } else {
        c_cfg_name_list* names = ini->list_sections();
        if (names == nullptr) {
            result = -3;
        } else {
            process_sections(names, ini);
            delete names;
        }
        // Closing keeps errno, so a -3 reports list_sections' failure.
        keeping_errno([&] { ini->close(); });
    }
    // The footer is written only on success.
    if (result == 0) {
        Write_Template_Footer(lang);
        // A failed write is reported in preference to committing a page known to be incomplete.
        if (page_write_error != 0) {
            errno = page_write_error;
            result = -1;
        } else if (!current_page.commit()) {
            result = -1;
        }
    }
    // After a commit, discard does nothing (the stream is already cleared); after a failure it
    // removes the file beside.
    fd = nullptr;
    current_page.discard();
    return result;
}

}  // namespace

int genHTML(const char* path, c_cfg_inifile* ini, langcode lang, mode_t mode) {
    // A NULL fd means the start failed; write_started_page returns -1 for it.
    fd = current_page.open(path, mode);
    return write_started_page(ini, lang);
}

int genHTML_in(int folder_fd, const char* name, const char* path, c_cfg_inifile* ini, langcode lang, mode_t mode) {
    fd = current_page.open_in(folder_fd, name, path, mode);
    return write_started_page(ini, lang);
}
