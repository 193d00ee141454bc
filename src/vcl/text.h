// The one road of the program's own texts (Windows-1252 bytes) into Qt.
#pragma once

#include <QString>
#include <string_view>

namespace vcl {

// A Windows-1252 text as a QString.
QString ToQString(std::string_view cp1252);

}  // namespace vcl
