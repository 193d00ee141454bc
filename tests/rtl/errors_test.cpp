// The message that a caught error shows: what the message box and korimo-cli print.
#include "rtl/errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct TMessageCase {
    const char* Name;
    // A null pointer stands for "no error" and gives the empty message.
    std::exception_ptr Error;
    std::string Message;  // Windows-1252
};

// std::bad_alloc and std::logic_error are standard exceptions too, yet they must not end up under
// the general lead: the first has a text of its own without what(), the second a different lead.
// The thrown int has no what(), so its message is the bare lead without brackets.
TEST(ErrorMessage, EachKindOfErrorGivesItsMessage) {
    const TMessageCase cases[] = {
        {"no error", nullptr, ""},
        {"run-time error",
         std::make_exception_ptr(korimo::rtl::EInvalidOp(korimo::rtl::kMsgInvalidOp)),
         "Fehler bei Flie\xDF"
         "kommaoperation"},
        {"read past the end",
         std::make_exception_ptr(korimo::rtl::EInOutError(korimo::rtl::kMsgEndOfFile)),
         "Lesen nach Dateiende (EOF)"},
        {"memory exhausted", std::make_exception_ptr(std::bad_alloc()), "Zu wenig Arbeitsspeicher"},
        {"other standard error: its text after the lead",
         std::make_exception_ptr(std::runtime_error("disk full")),
         "Unbekannter Fehler (disk full)"},
        {"broken invariant: its text after the lead",
         std::make_exception_ptr(std::logic_error("WriteFitsStream: the header changed its size")),
         "Interner Fehler (WriteFitsStream: the header changed its size)"},
        {"not a standard error", std::make_exception_ptr(42), "Unbekannter Fehler"},
    };
    // The case name goes into the failure message, since every case fails at the same source line.
    for (const TMessageCase& c : cases) {
        EXPECT_EQ(korimo::rtl::ErrorMessage(c.Error), c.Message) << c.Name;
    }
}

}  // namespace
