// The error callbacks of the converters the build opens. The binding's
// callbacks take its own types (entry_points.h), which ICU never calls: every
// converter opened through ucnv_open_3_4 carries a record of the binding's two
// callbacks, and ICU gets two forwarders of its own types that call them.
#pragma once
#include "entry_points.h"

// Gives the converter its record, with the converter's own handling as the
// binding's callbacks: ICU's substitution into Unicode, and out of it a
// substitution of every unmappable character (ICU's own substitute callback
// skips default-ignorable ones such as U+00AD and U+FEFF, losing them
// silently). False with *status set when the record cannot be made or
// installed; the converter is then closed with close_with_callback_record.
bool attach_callback_record(UConverter* converter, UErrorCode* status);

// Closes the converter and then frees its record, when it has one.
void close_with_callback_record(UConverter* converter);
