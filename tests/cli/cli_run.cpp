/*
 * Puts the program's path ahead of the caller's arguments and LC_ALL ahead of the caller's
 * environment entries, has RunProgram run them, and hands its status and both outputs back as a
 * TRun.
 */
#include "cli_run.h"

#include "program_run.h"

namespace korimo::testing {

TRun RunCli(const TTempDir& dir, const std::vector<std::string>& args, const std::string& locale,
            const std::vector<std::string>& environment) {
    std::vector<std::string> argv = {KORIMO_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"LC_ALL=" + locale};
    env.insert(env.end(), environment.begin(), environment.end());
    const TProgramRun run = RunProgram(argv, env, dir.Path().string());
    return {run.Status, run.Out, run.Err};
}

}  // namespace korimo::testing
