// The reasons of failed system calls (an errno) in the program's language: the one table of them
// that everything reporting a system error takes, the atomic output file, the making and listing
// of folders, and the writing of standard output alike.
#pragma once

#include <string>

namespace korimo::rtl {

// The reason of a failed system call, Windows-1252: the program's own text for the common errors
// (no space left, access denied, read-only file system, name too long, a folder where a file is
// meant, not found, ...); for any other a German lead with the C library's English text as
// detail ("Systemfehler (Operation not supported)"), never translated, so that it stays ASCII.
std::string SystemErrorText(int error);

// lead, a colon and the reason: "Die Datei kann nicht angelegt werden: Zugriff verweigert".
std::string SystemErrorMessage(const std::string& lead, int error);

}  // namespace korimo::rtl
