// Runs korimo-cli as a whole process for the end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "oes_fixture.h"

namespace korimo::testing {

struct TRun {
    int status = -1;
    std::string out, err;
};

// Runs korimo-cli with args and the environment LC_ALL=locale plus environment (NAME=VALUE
// entries); its output passes through hidden files in dir, removed afterwards.
TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args,
            const std::string& locale = "C", const std::vector<std::string>& environment = {});

}  // namespace korimo::testing
