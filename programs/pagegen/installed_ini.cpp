#include "installed_ini.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "component_table.h"
#include "config/journal/ini_journal_name.h"
#include "core/utmem.h"
#include "core/posix/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "failure_report.h"
#include "file_modes.h"
#include "install_paths.h"
#include "lock_wait.h"
#include <update_service_settings.h>  // generated into the build tree

namespace {

// The query URL holds at most 8191 characters (the 20 components need far fewer).
constexpr unsigned QUERY_URL_SIZE = 8192;

const char VENDOR[] = "Nimbrel";

using QueryUrl = char[QUERY_URL_SIZE];

void append_item(QueryUrl& url, const char* key, unsigned n, const char* value) {
    char item[256];
    ut_snprintf(item, sizeof item, "%s%u=%s&", key, n, value);
    ut_strcat(url, sizeof url, item);
}

// Appends the query items of the n-th installed component (n from 1):
// vendor, p, v and os for the first; p always and v and os only where they
// differ (ignoring case) from the previous installed component's for the others.
void append_component_items(QueryUrl& url, unsigned n, ComponentTableEntry& row, ComponentTableEntry* previous) {
    const char* version = row.version->as_string();
    const char* platform = getComponentPlatformCode(&row);
    if (previous == nullptr) {
        append_item(url, "vendor", n, VENDOR);
        append_item(url, "p", n, row.code);
        append_item(url, "v", n, version);
        append_item(url, "os", n, platform);
        return;
    }
    append_item(url, "p", n, row.code);
    if (stricmp(version, previous->version->as_string()) != 0) append_item(url, "v", n, version);
    if (stricmp(platform, getComponentPlatformCode(previous)) != 0) append_item(url, "os", n, platform);
}

// The section of an installed component, for the caller to delete. NULL
// when the section or an entry cannot be allocated.
c_cfg_section* make_component_section(ComponentTableEntry& row) {
    c_cfg_section* section = make_section(row.name);
    if (section == nullptr) return nullptr;
    bool made = section->set_value("vendor", VENDOR) && section->set_value("p", row.code) &&
                section->set_value("v", row.version->as_string()) &&
                section->set_value("os", getComponentPlatformCode(&row));
    if (made) return section;
    delete section;
    return nullptr;
}

// The name of the file ini stands for.
const char* file_name(c_cfg_inifile& ini) { return ini.full_filename() != nullptr ? ini.full_filename() : instinifile; }

// Reports that the file of ini cannot be written, for the reason errno gives,
// and answers LOCKED when another program holds a lock of the file (its
// whole-file lock past the wait's bound, or the change lock that readers
// keep: EAGAIN, see inifile.h), else NOT_WRITTEN. EEXIST means something
// other than the file's journal stands at the journal's name (see
// ini_journal.h), and that name is given.
InstalledIniResult report_write_failure(c_cfg_inifile& ini) {
    const int error = installed_ini_error(errno);
    const InstalledIniResult result =
        error == LOCK_HELD_ELSEWHERE ? InstalledIniResult::LOCKED : InstalledIniResult::NOT_WRITTEN;
    char* journal = error == EEXIST ? journal_name_of(file_name(ini)) : nullptr;
    if (journal == nullptr) {
        report_system_failure("write", file_name(ini), error);
        return result;
    }
    const std::string reason = std::string("something other than its journal stands at '") + journal + "'";
    ut_free(journal);
    report_failure("write", file_name(ini), reason.c_str(), error);
    return result;
}

// Stages, in ini's cache, the section of every installed component in table
// order, and appends their query items to url. NOT_WRITTEN once reported,
// OUT_OF_MEMORY unreported; else WRITTEN.
InstalledIniResult stage_component_sections(c_inst_inifile& ini, QueryUrl& url) {
    ComponentTableEntry* previous = nullptr;
    unsigned n = 0;
    for (unsigned index = 0; Components[index].name != nullptr; ++index) {
        ComponentTableEntry& row = Components[index];
        if (isComponentInstalled(index) != COMPONENT_PRESENT) continue;
        c_cfg_section* section = row.version != nullptr ? make_component_section(row) : nullptr;
        if (section == nullptr) return InstalledIniResult::OUT_OF_MEMORY;
        bool staged = ini.cache_section(section);
        if (!staged) report_write_failure(ini);
        delete section;
        if (!staged) return InstalledIniResult::NOT_WRITTEN;
        append_component_items(url, ++n, row, previous);
        previous = &row;
    }
    return InstalledIniResult::WRITTEN;
}

// Stages the "URLs" section, made anew, whose query URL is url (its last
// character not yet removed). NOT_WRITTEN once reported, OUT_OF_MEMORY
// unreported; else WRITTEN.
InstalledIniResult stage_urls_section(c_inst_inifile& ini, QueryUrl& url) {
    c_cfg_section* urls = make_section("URLs");
    if (urls == nullptr) return InstalledIniResult::OUT_OF_MEMORY;
    url[std::strlen(url) - 1] = '\0';
    ut_strcat(url, sizeof url, "&bitness=32");
    bool made = urls->set_value("GetUpdates", url);
    ut_strcat(url, sizeof url, "&confirm=true");
    made = made && urls->set_value("CheckYesNo", url);
    bool staged = made && ini.cache_section(urls);
    if (made && !staged) report_write_failure(ini);
    delete urls;
    if (!made) return InstalledIniResult::OUT_OF_MEMORY;
    return staged ? InstalledIniResult::WRITTEN : InstalledIniResult::NOT_WRITTEN;
}

// Detects the components, stages every section in ini's cache and writes
// them in one rewrite, then gives root/installed.ini its mode.
InstalledIniResult replace_sections(c_inst_inifile& ini) {
    ini.clear_sections();
    QueryUrl url;
    ut_strcpy(url, sizeof url, UPDATE_SERVICE_BASE_URL);
    ut_strcat(url, sizeof url, "/update_checker/updateservice?");
    InstalledIniResult staged = stage_component_sections(ini, url);
    if (staged == InstalledIniResult::WRITTEN) staged = stage_urls_section(ini, url);
    if (staged != InstalledIniResult::WRITTEN) return staged;
    if (!ini.write_cache()) return report_write_failure(ini);
    // Only the root's own installed.ini is opened to everyone for reading.
    if (std::strcmp(file_name(ini), instinifile) == 0 && !ini.set_mode(INSTALLED_INI_MODE)) {
        report_system_failure("set the mode of", file_name(ini), errno);
        return InstalledIniResult::NOT_WRITTEN;
    }
    return InstalledIniResult::WRITTEN;
}

}  // namespace

InstalledIniResult write_installed_ini(c_inst_inifile& ini) {
    if (!ini.open_for_rewrite()) return report_write_failure(ini);
    InstalledIniResult result = replace_sections(ini);
    ini.close();
    return result;
}
