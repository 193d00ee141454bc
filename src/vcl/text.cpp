#include "vcl/text.h"

#include "rtl/cp1252.h"

namespace vcl {

QString ToQString(std::string_view cp1252) {
    const std::string utf8 = rtl::Cp1252ToUtf8(cp1252);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace vcl
