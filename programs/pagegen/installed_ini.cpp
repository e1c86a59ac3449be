#include "installed_ini.h"

#include <cstring>

#include "component_table.h"
#include "core/posixio.h"
#include "core/stricmp.h"
#include "core/utstr.h"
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

// Writes the section of an installed component. False when the section or an
// entry cannot be allocated.
bool write_component_section(c_cfg_inifile& ini, ComponentTableEntry& row) {
    c_cfg_section* section = make_section(row.name);
    if (section == nullptr) return false;
    bool made = section->set_value("vendor", VENDOR) && section->set_value("p", row.code) &&
                section->set_value("v", row.version->as_string()) &&
                section->set_value("os", getComponentPlatformCode(&row));
    if (made) ini.write_section(section);
    delete section;
    return made;
}

}  // namespace

unsigned write_installed_ini(c_cfg_inifile& ini) {
    if (!ini.open_truncate()) return 1;
    c_cfg_section* urls = ini.read_section("URLs");
    if (urls == nullptr) urls = make_section("URLs");
    if (urls == nullptr) return 0;

    QueryUrl url;
    ut_strcpy(url, sizeof url, UPDATE_SERVICE_BASE_URL);
    ut_strcat(url, sizeof url, "/update_checker/updateservice?");
    ComponentTableEntry* previous = nullptr;
    unsigned n = 0;
    for (unsigned index = 0; Components[index].name != nullptr; ++index) {
        ComponentTableEntry& row = Components[index];
        if (isComponentInstalled(index) != COMPONENT_PRESENT) continue;
        if (row.version == nullptr || !write_component_section(ini, row)) {
            ini.delete_section_object(urls);
            return 0;
        }
        append_component_items(url, ++n, row, previous);
        previous = &row;
    }

    url[std::strlen(url) - 1] = '\0';
    ut_strcat(url, sizeof url, "&bitness=32");
    bool made = urls->set_value("GetUpdates", url);
    ut_strcat(url, sizeof url, "&confirm=true");
    made = made && urls->set_value("CheckYesNo", url);
    if (made) ini.write_section(urls);
    ini.delete_section_object(urls);
    if (!made) return 0;
    ini.close();
    _posix_chmod(instinifile, INSTALLED_INI_MODE);
    return 1;
}
