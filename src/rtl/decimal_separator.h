// The regional decimal separator that the general number texts use.
#pragma once

#include <string_view>

namespace korimo::rtl {

// The separator for a locale whose decimal point is `point` (UTF-8): that character when it is a
// single printable ASCII character, which every code page of the program's texts holds; "."
// otherwise (no point, a longer one, or one outside ASCII).
char DecimalSeparatorOf(std::string_view point);

// The separator of the C library's locale as the environment sets it (LC_ALL, LC_NUMERIC,
// LANG), by the rule of DecimalSeparatorOf; "." when that locale is not installed. The
// program's own locale is the same afterwards.
char RegionalDecimalSeparator();

}  // namespace korimo::rtl
