// The one road of the program's own texts (Windows-1252 bytes) and of file names (bytes as the
// file system gives them) into Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace korimo::vcl {

// A Windows-1252 text as a QString.
QString ToQString(std::string_view cp1252);

// A text typed by the user as Windows-1252 ("?" for a character the code page lacks).
std::string FromQString(const QString& text);

// A file name's bytes as a QString for showing: UTF-8 where the bytes are well-formed UTF-8, each
// other byte as its Windows-1252 character (a name written on an old system in Latin-1 or
// Windows-1252 shows its letters).
QString FileNameText(std::string_view name);

}  // namespace korimo::vcl
