// Standard output that is never lost silently: a write or flush that fails (a full disk,
// /dev/full) is reported on standard error and makes the exit status 1, as coreutils'
// close_stdout does. A pipe closed by its reader ends the program by SIGPIPE at the failed write,
// as usual.
#pragma once

namespace korimo::cli {

// Notes the reason (errno) of a write to standard output that just failed, for the message at
// the end; the first one counts.
void NoteStandardOutputFailure(int error);

// Closes standard output once everything is written. When a write or the flush failed, now or
// before, writes the message on standard error and returns 1 for a status of 0 (status
// otherwise); else status. A standard output closed from the start with nothing written to it is
// no failure.
int CloseStandardOutput(int status);

}  // namespace korimo::cli
