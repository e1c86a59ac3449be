// Whether ICU is usable: its code and its data load.
#include "entry_points.h"
#include <unicode/uclean.h>

namespace {

constexpr int32_t ICU_DATASET_NONE = 0;
constexpr int32_t ICU_DATASET_COMPLETE = 2;

}  // namespace

int32_t ZORGetICUDataset(void) {
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    return U_SUCCESS(status) ? ICU_DATASET_COMPLETE : ICU_DATASET_NONE;
}
