// The UTF-8 converters under test, between the table's UTF-8 row and native
// UTF-16, built on the locale object without an ICU build.
#pragma once

#include <memory>

#include "convert/csconv.h"

// A fresh UTF-8 to native UTF-16 converter.
std::unique_ptr<CharsetConverterBase> make_utf8_to_utf16();

// A fresh native UTF-16 to UTF-8 converter.
std::unique_ptr<CharsetConverterBase> make_utf16_to_utf8();
