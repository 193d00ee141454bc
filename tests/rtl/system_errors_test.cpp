// The German reasons of failed system calls, and the English detail of those without one.
#include "rtl/system_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct TReasonCase {
    const char* Name;
    int Error;
    // A hex escape in a literal goes on for as long as hex digits follow. In the texts below a g
    // or a t ends it; before a letter from a to f the literal would have to be split.
    std::string Text;  // Windows-1252
};

// EACCES and EPERM share one text, so the error number cannot be recovered from the message.
TEST(SystemErrorText, TheCommonErrorsHaveGermanTexts) {
    const TReasonCase cases[] = {
        {"full disk", ENOSPC, "Kein Platz mehr auf dem Datentr\xE4ger"},
        {"access denied", EACCES, "Zugriff verweigert"},
        {"not permitted", EPERM, "Zugriff verweigert"},
        {"read-only file system", EROFS, "Der Datentr\xE4ger ist schreibgesch\xFCtzt"},
        {"name too long", ENAMETOOLONG, "Der Name ist zu lang"},
        {"a folder", EISDIR, "Das ist ein Ordner"},
        {"a file where a folder is meant", ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
        {"not found", ENOENT, "Datei oder Ordner nicht gefunden"},
        {"input/output", EIO, "E/A-Fehler"},
        {"memory", ENOMEM, "Zu wenig Arbeitsspeicher"},
    };
    for (const TReasonCase& c : cases) {
        EXPECT_EQ(korimo::rtl::SystemErrorText(c.Error), c.Text) << c.Name;
    }
}

TEST(SystemErrorText, AnotherErrorHasAGermanLeadAndTheLibrarysTextAsDetail) {
    // The first detail is the C library's own wording and has to match it exactly. An error number
    // that the library does not know is shown as the bare number, without brackets.
    const TReasonCase cases[] = {
        {"without a text of ours", EOPNOTSUPP, "Systemfehler (Operation not supported)"},
        {"no error number at all", 99999, "Systemfehler 99999"},
    };
    for (const TReasonCase& c : cases) {
        EXPECT_EQ(korimo::rtl::SystemErrorText(c.Error), c.Text) << c.Name;
    }
    // The caller's sentence comes first, then a colon, a blank and the same reason that
    // SystemErrorText gives.
    EXPECT_EQ(korimo::rtl::SystemErrorMessage("Der Ordner kann nicht gelesen werden", EACCES),
              "Der Ordner kann nicht gelesen werden: Zugriff verweigert");
}

}  // namespace
