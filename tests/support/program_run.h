// Runs a program as a separate process, as the desktop or a script would, and catches what it
// says.
#pragma once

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

// Runs argv[0] (a path) with the arguments argv[1..] in the environment env (each "NAME=value";
// nothing else is passed on) and waits at most seconds for it. stdout and stderr go to hidden
// files in folder, which are removed afterwards.
TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds = 60);

// Runs program with args in an environment that holds only LC_ALL=locale and environment (each
// "NAME=value"), as RunProgram does.
TProgramRun RunInLocale(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, const std::string& locale = "C",
                        const std::vector<std::string>& environment = {});

}  // namespace korimo::testing
