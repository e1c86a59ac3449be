#include "inst_inifile.h"

c_inst_inifile::c_inst_inifile(const char* name)
    : c_cfg_inifile(name, /*skip_ini_location=*/1, /*max_sections=*/0, /*qualify=*/1, CFG_DS_DIR_PRODUCT,
                    /*fileops_value=*/0, /*encrypt=*/0, /*comment=*/'\0') {}

void c_inst_inifile::mutexGet() { _lwp_mutex_lock(&mutex_); }

void c_inst_inifile::mutexGive() { _lwp_mutex_unlock(&mutex_); }
