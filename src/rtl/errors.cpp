#include "rtl/errors.h"

namespace rtl {

void RaiseEndOfFile() {
    throw EInOutError(kMsgEndOfFile);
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

}  // namespace rtl
