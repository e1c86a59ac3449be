#include "installed_ini.h"

#include <cerrno>
#include <cstring>

#include "component_table.h"
#include "core/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
#include "failure_report.h"
#include "install_paths.h"
#include <update_service_settings.h>  // generated into the build tree

namespace {

// The query URL holds at most 8191 characters (the 20 components need far fewer).
constexpr unsigned QUERY_URL_SIZE = 8192;

const char VENDOR[] = "Nimbrel";

// Mode installed.ini is given once written (a mode change: the umask plays no part).
constexpr mode_t INSTALLED_INI_MODE = 0666;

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

// Reports that the file of ini cannot be written, for the reason errno gives.
void report_write_failure(c_cfg_inifile& ini) {
    int error = errno;
    report_system_failure("write", ini.full_filename() != nullptr ? ini.full_filename() : instinifile, error);
}

}  // namespace

InstalledIniResult write_installed_ini(c_cfg_inifile& ini) {
    if (!ini.open_truncate()) {
        report_write_failure(ini);
        return InstalledIniResult::NOT_WRITTEN;
    }
    c_cfg_section* urls = ini.read_section("URLs");
    if (urls == nullptr) urls = make_section("URLs");
    if (urls == nullptr) return InstalledIniResult::OUT_OF_MEMORY;

    QueryUrl url;
    ut_strcpy(url, sizeof url, UPDATE_SERVICE_BASE_URL);
    ut_strcat(url, sizeof url, "/update_checker/updateservice?");
    ComponentTableEntry* previous = nullptr;
    unsigned n = 0;
    for (unsigned index = 0; Components[index].name != nullptr; ++index) {
        ComponentTableEntry& row = Components[index];
        if (isComponentInstalled(index) != COMPONENT_PRESENT) continue;
        c_cfg_section* section = row.version != nullptr ? make_component_section(row) : nullptr;
        if (section == nullptr) {
            ini.delete_section_object(urls);
            return InstalledIniResult::OUT_OF_MEMORY;
        }
        bool written = ini.write_section(section);
        if (!written) report_write_failure(ini);
        delete section;
        if (!written) {
            ini.delete_section_object(urls);
            ini.close();
            return InstalledIniResult::NOT_WRITTEN;
        }
        append_component_items(url, ++n, row, previous);
        previous = &row;
    }

    url[std::strlen(url) - 1] = '\0';
    ut_strcat(url, sizeof url, "&bitness=32");
    bool made = urls->set_value("GetUpdates", url);
    ut_strcat(url, sizeof url, "&confirm=true");
    made = made && urls->set_value("CheckYesNo", url);
    bool written = made && ini.write_section(urls);
    if (made && !written) report_write_failure(ini);
    ini.delete_section_object(urls);
    if (!made) return InstalledIniResult::OUT_OF_MEMORY;
    ini.close();
    if (!written) return InstalledIniResult::NOT_WRITTEN;
    _posix_chmod(instinifile, INSTALLED_INI_MODE);
    return InstalledIniResult::WRITTEN;
}
