/*
 * Throws the run-time layer's errors with their fixed messages, and turns a stored exception back
 * into text by rethrowing it and sorting it by type.
 */
#include "rtl/errors.h"

#include <new>
#include <stdexcept>

namespace korimo::rtl {

void RaiseEndOfFile() {
    throw EInOutError(kMsgEndOfFile, TErrorKind::EndOfFile);
}
void RaiseInvalidOp() {
    throw EInvalidOp(kMsgInvalidOp);
}
void RaiseZeroDivide() {
    throw EZeroDivide(kMsgZeroDivide);
}
void RaiseStreamRead() {
    throw EStreamReadError(kMsgStreamRead);
}
void RaiseOutOfMemory() {
    throw EOutOfMemory(kMsgOutOfMemory);
}

std::string ErrorMessage(const std::exception_ptr& error) {
    if (!error) return {};
    // The order of the handlers matters: the first three types also derive from std::exception,
    // whose handler would take them if it stood earlier.
    try {
        std::rethrow_exception(error);
    } catch (const ERtlError& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return kMsgOutOfMemory;
    } catch (const std::logic_error& e) {
        return WithDetail(kMsgInternalError, e.what());
    } catch (const std::exception& e) {
        return WithDetail(kMsgUnknownError, e.what());
    } catch (...) {
        return kMsgUnknownError;
    }
}

}  // namespace korimo::rtl
