#include "rtl/system_errors.h"

#include <cerrno>
#include <cstring>

#include "rtl/messages.h"

namespace korimo::rtl {

std::string SystemErrorText(int error) {
    for (const TSystemErrorText& known : kSystemErrorTexts) {
        if (known.Error == error) return known.Text;
    }
    // strerrordesc_np: the English text whatever the locale (strerror's may be translated into
    // another encoding).
    if (const char* description = ::strerrordesc_np(error)) {
        return WithDetail(kMsgSystemError, description);
    }
    return std::string(kMsgSystemError) + " " + std::to_string(error);
}

std::string SystemErrorMessage(const std::string& lead, int error) {
    return lead + ": " + SystemErrorText(error);
}

}  // namespace korimo::rtl
