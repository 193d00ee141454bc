// Runs a program as a separate process, as the desktop or a script would, and catches what it
// says.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace korimo::testing {

struct TProgramRun {
    int Status = -1;        // the exit status; -1 when the program did not exit normally
    int Signal = 0;         // the signal that ended it, 0 when none did
    bool TimedOut = false;  // still running after the time allowed, then killed
    std::string Out;
    std::string Err;
};

// Where a started program's standard output goes: by default a hidden file in its folder (caught
// as TProgramRun::Out); or a path opened for writing ("/dev/full"); or a descriptor of the
// caller's (the write end of a pipe).
struct TOutputTarget {
    std::string Path;
    int Descriptor = -1;
};

// A program started and not yet waited for.
struct TStartedProgram {
    pid_t Pid = -1;  // -1 when it could not be started
    std::string OutPath;
    std::string ErrPath;
};

// Starts argv[0] (a path) with the arguments argv[1..] in the environment env (each "NAME=value";
// nothing else is passed on), with SIGINT and SIGTERM at their default actions. stderr, and
// stdout unless out says otherwise, go to hidden files in folder.
TStartedProgram StartProgram(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& folder,
                             const TOutputTarget& out = {});

// Waits at most seconds for a started program, then kills it, and removes its hidden files.
TProgramRun WaitForProgram(const TStartedProgram& program, int seconds = 60);

// Runs argv as StartProgram does and waits at most seconds for it.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds = 60);

// Runs program with args in an environment that holds only LC_ALL=locale and environment (each
// "NAME=value"), as RunProgram does.
TProgramRun RunInLocale(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, const std::string& locale = "C",
                        const std::vector<std::string>& environment = {});

// Root opens files whatever their mode, so a test that needs a file that cannot be opened for
// lack of permission runs the program, or its own body in a child process, as the user nobody
// (65534) when it runs as root, and as itself otherwise. The folders and files that user must
// reach are opened to it with OpenToEveryone.

// RunProgram as nobody when this process runs as root. When the process cannot become nobody, or
// nobody cannot run the program (it lies in a folder closed to other users), Status is
// kCannotRunUnprivileged and Err says why.
inline constexpr int kCannotRunUnprivileged = 125;
TProgramRun RunProgramUnprivileged(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, const std::string& folder,
                                   int seconds = 60);

// What body gave, run as nobody in a child process when this process runs as root, else here;
// Ran is false and Text says why when it could not run so (or body's text began with "SKIP ",
// which is then taken off).
struct TChildRun {
    bool Ran = false;
    std::string Text;
};
TChildRun RunUnprivileged(const std::function<std::string()>& body);

// Makes folder and every folder below it readable, writable and searchable by every user, and
// every file in them readable.
void OpenToEveryone(const std::string& folder);

}  // namespace korimo::testing
