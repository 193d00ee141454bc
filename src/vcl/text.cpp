/*
 * Passes text between byte strings and Qt by way of UTF-8, leaving the code page work to rtl.
 */
#include "vcl/text.h"

#include "rtl/cp1252.h"

namespace korimo::vcl {

namespace {

QString FromUtf8(const std::string& utf8) {
    // The explicit length keeps NUL bytes inside the text.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString ToQString(std::string_view cp1252) {
    return FromUtf8(rtl::Cp1252ToUtf8(cp1252));
}

std::string FromQString(const QString& text) {
    return rtl::FileNameToCp1252(text.toStdString());
}

QString FileNameText(std::string_view name) {
    return FromUtf8(rtl::FileNameToUtf8(name));
}

}  // namespace korimo::vcl
