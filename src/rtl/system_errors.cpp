#include "rtl/system_errors.h"

#include <cerrno>
#include <cstring>

#include "rtl/errors.h"

namespace korimo::rtl {

namespace {

struct TSystemErrorText {
    int Error;
    const char* Text;  // Windows-1252
};

const TSystemErrorText kSystemErrorTexts[] = {
    {ENOSPC, "Kein Platz mehr auf dem Datentr\xE4ger"},
    {EDQUOT, "Das Kontingent auf dem Datentr\xE4ger ist ersch\xF6pft"},
    {EFBIG, "Die Datei wird zu gro\xDF"},
    {EACCES, "Zugriff verweigert"},
    {EPERM, "Zugriff verweigert"},
    {EROFS, "Der Datentr\xE4ger ist schreibgesch\xFCtzt"},
    {ENAMETOOLONG, "Der Name ist zu lang"},
    {EISDIR, "Das ist ein Ordner"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
    {ENOENT, "Datei oder Ordner nicht gefunden"},
    {EEXIST, "Der Name ist bereits vergeben"},
    {ENOTEMPTY, "Der Ordner ist nicht leer"},
    {ELOOP, "Zu viele symbolische Verkn\xFCpfungen"},
    {EXDEV, "Nicht innerhalb desselben Datentr\xE4gers"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EMLINK, "Zu viele Eintr\xE4ge im Ordner"},
    {EBUSY, "Das Ger\xE4t oder die Datei ist belegt"},
    {ETXTBSY, "Die Datei ist belegt"},
    {EIO, "E/A-Fehler"},
    {ENOMEM, kMsgOutOfMemory},
    {EPIPE, "Der Empf\xE4nger hat die Verbindung geschlossen"},
    {EBADF,
     "Die Datei ist nicht ge\xF6"
     "ffnet"},
    {EINVAL, "Ung\xFCltiges Argument"},
};

}  // namespace

std::string SystemErrorText(int error) {
    for (const TSystemErrorText& known : kSystemErrorTexts) {
        if (known.Error == error) return known.Text;
    }
    // strerrordesc_np: the English text whatever the locale (strerror's may be translated into
    // another encoding).
    if (const char* description = ::strerrordesc_np(error)) {
        return std::string("Systemfehler (") + description + ")";
    }
    return "Systemfehler " + std::to_string(error);
}

std::string SystemErrorMessage(const std::string& lead, int error) {
    return lead + ": " + SystemErrorText(error);
}

}  // namespace korimo::rtl
