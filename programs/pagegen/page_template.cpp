#include "page_template.h"

#include <cstdlib>
#include <cstring>

#include "core/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include <update_service_settings.h>  // generated into the build tree

FILE* fd;
int postparm_instance;

namespace {

// Set when a write to the current page failed.
bool page_write_failed;

void put(const char* text) {
    if (_posix_fputs(text, fd) < 0) page_write_failed = true;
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
    ut_snprintf(number, sizeof number, "%d", postparm_instance);
    for (c_cfg_entry* entry = section->first_entry(); entry != nullptr; entry = section->next_entry(entry)) {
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
    for (c_utils_link* link = names->sentinel.next; link != &names->sentinel; link = link->next) {
        c_cfg_section* section = ini->read_section(static_cast<c_cfg_name*>(link)->name);
        if (section == nullptr) std::exit(1);
        if (ut_stricmp(section->get_name(), "URLs") != 0) {
            ++postparm_instance;
            process_section(section);
        }
        ini->delete_section_object(section);
    }
}

int genHTML(const char* path, c_cfg_inifile* ini, langcode lang) {
    fd = _posix_fopen(path, "w");
    if (fd == nullptr) return -1;
    page_write_failed = false;
    postparm_instance = 0;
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
        ini->close();
    }
    if (result == 0) Write_Template_Footer(lang);
    if (_posix_fclose(fd) != 0) page_write_failed = true;
    fd = nullptr;
    return page_write_failed ? -1 : result;
}
