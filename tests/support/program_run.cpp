#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "oes_fixture.h"

namespace korimo::testing {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string Take(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    std::remove(path.c_str());
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds) {
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = env;
    const std::vector<char*> cargs = Pointers(args);
    const std::vector<char*> cenv = Pointers(environment);
    const std::string outPath = folder + "/.program-stdout";
    const std::string errPath = folder + "/.program-stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    TProgramRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.TimedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !run.TimedOut) run.Signal = WTERMSIG(status);
    run.Out = Take(outPath);
    run.Err = Take(errPath);
    return run;
}

TProgramRun RunInLocale(const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder, const std::string& locale,
                        const std::vector<std::string>& environment) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"LC_ALL=" + locale};
    env.insert(env.end(), environment.begin(), environment.end());
    return RunProgram(argv, env, folder);
}

}  // namespace korimo::testing
