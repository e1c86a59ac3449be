// installed.ini as pagegen opens it: an INI file object whose operations
// are serialised by a non-recursive mutex of its own.
#pragma once

#include "config/inifile.h"
#include "platform/lwp_mutex.h"

class c_inst_inifile : public c_cfg_inifile {
public:
    // The object on name: used unchanged when it is absolute or names a
    // readable file, else placed by the product file locators. No file is opened.
    explicit c_inst_inifile(const char* name);

    // Take and give the object's mutex around each INI operation.
    void mutexGet() override;
    void mutexGive() override;

private:
    lwp_mutex_t mutex_;
};
