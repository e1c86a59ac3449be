// INI entries.
#include "config/text/cfgentry.h"

#include "core/stricmp.h"
#include "core/utmem.h"
#include "core/utstr.h"

c_cfg_entry::c_cfg_entry(const char* key_text, const char* value_text)
    : key(ut_strdup(key_text)), value(ut_strdup(value_text)) {}

c_cfg_entry::~c_cfg_entry() {
    ut_free(key);
    ut_free(value);
}

unsigned char c_cfg_entry::equal(const char* other) const {
    // The comparison uses stricmp, and a NULL on either side gives 0 instead of being compared.
    return other != nullptr && key != nullptr && stricmp(key, other) == 0 ? 1 : 0;
}

c_cfg_entry* make_entry(const char* key, const char* value) {
    c_cfg_entry* entry = new c_cfg_entry(key, value);
    if (entry == nullptr) return nullptr;
    // A NULL copy means failure only when its source text was non-NULL, since a NULL source is
    // copied as NULL.
    if ((key != nullptr && entry->key == nullptr) || (value != nullptr && entry->value == nullptr)) {
        delete entry;
        return nullptr;
    }
    return entry;
}
