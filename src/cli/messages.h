// korimo-cli's own messages (Windows-1252), beside those of the core that it passes on.
#pragma once

#include <string>

#include "rtl/cp1252.h"

namespace korimo::cli {

inline constexpr const char* kMsgStandardOutputFailed =
    "Die Standardausgabe kann nicht geschrieben werden";
inline constexpr const char* kMsgCannotMakeFolder = "Der Ordner kann nicht angelegt werden";
inline constexpr const char* kMsgCannotListFolder = "Der Ordner kann nicht gelesen werden";
inline constexpr const char* kMsgEmptyFolderName = "Der Name des Ordners ist leer";

// A text given by the user (bytes, normally UTF-8) in quotes.
inline std::string Quoted(const std::string& given) {
    return "\x84" + rtl::FileNameToCp1252(given) + "\x93";
}

// latest: the last second of the year 9999.
inline std::string BadSourceDateEpoch(const std::string& value, long long latest) {
    return "SOURCE_DATE_EPOCH muss eine ganze Zahl von Sekunden seit 1970 sein, von 0 bis " +
           std::to_string(latest) + " (Ende des Jahres 9999), nicht " + Quoted(value);
}

inline std::string NotAWholeNumber(const std::string& value, int lowest, int highest) {
    return Quoted(value) + " ist keine ganze Zahl von " + std::to_string(lowest) + " bis " +
           std::to_string(highest);
}

}  // namespace korimo::cli
