// The CONVERT style table.
#include "core/time/tsql_style.h"

namespace {

// One row per style below 100. Where the style + 100 has a picture of its own
// (a four-digit year), it is in with_century; else it shares this row's.
struct a_tsql_style {
    unsigned style;
    const char* timestamp;
    const char* with_century;
    const char* time;
};

constexpr a_tsql_style STYLES[] = {
    {0, "Mmm dd yyyy hh:nnAA", nullptr, "hh:nnAA"},
    {1, "mm/dd/yy", "mm/dd/yyyy", ""},
    {2, "yy.mm.dd", "yyyy.mm.dd", ""},
    {3, "dd/mm/yy", "dd/mm/yyyy", ""},
    {4, "dd.mm.yy", "dd.mm.yyyy", ""},
    {5, "dd-mm-yy", "dd-mm-yyyy", ""},
    {6, "dd Mmm yy", "dd Mmm yyyy", ""},
    {7, "Mmm dd, yy", "Mmm dd, yyyy", ""},
    {8, "hh:nn:ss", nullptr, "hh:nn:ss"},
    {9, "Mmm dd yyyy hh:nn:ss:sssAA", nullptr, "hh:nn:ss:sssAA"},
    {10, "mm-dd-yy", "mm-dd-yyyy", ""},
    {11, "yy/mm/dd", "yyyy/mm/dd", ""},
    {12, "yymmdd", "yyyymmdd", ""},
    {13, "dd Mmm yyyy hh:nn:ss:sss", nullptr, "hh:nn:ss:sss"},
    {14, "hh:nn:ss:sss", nullptr, "hh:nn:ss:sss"},
    {20, "yyyy-mm-dd hh:nn:ss", nullptr, "hh:nn:ss"},
    {21, "yyyy-mm-dd hh:nn:ss.sss", nullptr, "hh:nn:ss.sss"},
};

// The row of style or of style - 100, with whether the century form was asked.
const a_tsql_style* find_style(unsigned style, bool* with_century) {
    *with_century = style >= 100;
    const unsigned base = *with_century ? style - 100 : style;
    for (const a_tsql_style& row : STYLES) {
        if (row.style == base) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

const char* tsql_timestamp_format(unsigned style) {
    bool with_century;
    const a_tsql_style* row = find_style(style, &with_century);
    if (row == nullptr) {
        return nullptr;
    }
    return with_century && row->with_century != nullptr ? row->with_century : row->timestamp;
}

const char* tsql_time_format(unsigned style) {
    bool with_century;
    const a_tsql_style* row = find_style(style, &with_century);
    return row == nullptr ? nullptr : row->time;
}
