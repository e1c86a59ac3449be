// The locale object's reader of the conversion-table file: locating the file
// by the resource-file search and reading one pair's table from it.
#include "core/buffer_sizes.h"
#include "files/wlangnam.h"
#include "runtime_locale/cvf_file.h"
#include "runtime_locale/utlocale.h"

unsigned UTLocale::read_cvf_conversion_table(unsigned char* out128, const CharsetInfo* target,
                                             const CharsetInfo* source) {
    char path[CVF_PATH_SIZE];
    if (LS_QualifyKorvaFile(LS_KIND_RESOURCE, CVF_FILE_NAME, path, sizeof path, defaultQualifyCB) == 0) return 0;
    return cvf_read_upper128(path, target, source, out128);
}
