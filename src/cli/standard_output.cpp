#include "standard_output.h"

#include <stdio_ext.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "rtl/cp1252.h"
#include "rtl/messages.h"
#include "rtl/system_errors.h"

namespace korimo::cli {

namespace {

std::atomic<int> noted{0};

}  // namespace

void NoteStandardOutputFailure(int error) {
    int none = 0;
    noted.compare_exchange_strong(none, error);
}

int CloseStandardOutput(int status) {
    const bool pending = ::__fpending(stdout) != 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    const int closeError = closeFailed ? errno : 0;
    if (!failedBefore && !(closeFailed && (pending || closeError != EBADF))) return status;
    // The reason of the first failure, where it is known.
    const int error = noted.load() != 0 ? noted.load() : closeError;
    const std::string message = error != 0
                                    ? rtl::SystemErrorMessage(rtl::kMsgStandardOutputFailed, error)
                                    : std::string(rtl::kMsgStandardOutputFailed);
    std::fputs(("korimo-cli: " + rtl::TerminalText(rtl::Cp1252ToUtf8(message)) + "\n").c_str(),
               stderr);
    return status == 0 ? 1 : status;
}

}  // namespace korimo::cli
