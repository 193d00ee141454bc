/*
 * Finds the regional decimal separator by switching the C library's numeric locale to the
 * environment's, reading its decimal point and switching back.
 */
#include "rtl/decimal_separator.h"

#include <clocale>
#include <string>

namespace korimo::rtl {

char DecimalSeparatorOf(std::string_view point) {
    if (point.size() != 1 || point[0] < 0x20 || point[0] > 0x7E) return '.';
    return point[0];
}

char RegionalDecimalSeparator() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string that current points to.
    const std::string previous = current != nullptr ? current : "C";
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* point = std::localeconv()->decimal_point;
        separator = DecimalSeparatorOf(point != nullptr ? point : "");
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    return separator;
}

}  // namespace korimo::rtl
