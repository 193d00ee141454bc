// Runs a program of the build (korimo-cli) as a separate process and catches what it prints.
#pragma once

#include <string>
#include <vector>

#include "oes_fixture.h"

namespace korimo::testing {

struct TProgramRun {
    int status = -1;  // the exit status; -1 when the program did not end by itself
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs program with args in an environment that holds only LC_ALL=locale. Its output is caught
// in two files of dir (".stdout", ".stderr"), which the next run replaces.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const TTempDir& dir, const std::string& locale = "C");

}  // namespace korimo::testing
