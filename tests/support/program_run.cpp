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

TStartedProgram StartProgram(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& folder,
                             const TOutputTarget& out) {
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = env;
    const std::vector<char*> cargs = Pointers(args);
    const std::vector<char*> cenv = Pointers(environment);
    TStartedProgram program;
    program.OutPath = out.Path.empty() && out.Descriptor < 0 ? folder + "/.program-stdout" : "";
    program.ErrPath = folder + "/.program-stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out.Descriptor >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out.Descriptor, 1);
    } else {
        const std::string& path = out.Path.empty() ? program.OutPath : out.Path;
        posix_spawn_file_actions_addopen(&actions, 1, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, program.ErrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Signals that the test runner may ignore take their default action in the program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, cargs[0], &actions, &attributes, cargs.data(), cenv.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) program.Pid = pid;
    return program;
}

TProgramRun WaitForProgram(const TStartedProgram& program, int seconds) {
    TProgramRun run;
    if (program.Pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(program.Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.TimedOut = true;
            ::kill(program.Pid, SIGKILL);
            ::waitpid(program.Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !run.TimedOut) run.Signal = WTERMSIG(status);
    if (!program.OutPath.empty()) run.Out = Take(program.OutPath);
    run.Err = Take(program.ErrPath);
    return run;
}

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds) {
    return WaitForProgram(StartProgram(argv, env, folder), seconds);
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
