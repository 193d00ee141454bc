#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

constexpr uid_t kNobody = 65534;

// Makes the calling process the user nobody, without supplementary groups.
bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Starts argv with stdin from /dev/null and stdout and stderr into outPath and errPath; as nobody
// when unprivileged. Returns the process id, or -1.
pid_t Start(std::vector<std::string> args, std::vector<std::string> environment,
            const std::string& outPath, const std::string& errPath, bool unprivileged) {
    const std::vector<char*> cargs = Pointers(args);
    const std::vector<char*> cenv = Pointers(environment);
    if (unprivileged) {
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        const bool nobody = BecomeNobody();
        if (nobody) ::execve(cargs[0], cargs.data(), cenv.data());
        const std::string why =
            std::string(nobody ? "cannot run the program as nobody: " : "cannot become nobody: ") +
            std::strerror(errno);
        [[maybe_unused]] const ssize_t n = ::write(2, why.data(), why.size());
        ::_exit(kCannotRunUnprivileged);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

TProgramRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& folder, int seconds, bool unprivileged) {
    const std::string outPath = folder + "/.program-stdout";
    const std::string errPath = folder + "/.program-stderr";
    TProgramRun run;
    const pid_t pid = Start(argv, env, outPath, errPath, unprivileged);
    if (pid < 0) return run;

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

}  // namespace

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds) {
    return Run(argv, env, folder, seconds, false);
}

TProgramRun RunProgramUnprivileged(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, const std::string& folder,
                                   int seconds) {
    return Run(argv, env, folder, seconds, ::geteuid() == 0);
}

TChildRun RunUnprivileged(const std::function<std::string()>& body) {
    const auto outcome = [](const std::string& text) {
        if (text.rfind("SKIP ", 0) == 0) return TChildRun{false, text.substr(5)};
        return TChildRun{true, text};
    };
    if (::geteuid() != 0) return outcome(body());
    int fds[2];
    if (::pipe(fds) != 0) return {false, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string text =
            BecomeNobody() ? body()
                           : "SKIP cannot become nobody: " + std::string(std::strerror(errno));
        const ssize_t written = ::write(fds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, buffer + n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, "the child failed"};
    return outcome(text);
}

void OpenToEveryone(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            fs::permissions(entry.path(), fs::perms::all);
        } else {
            fs::permissions(entry.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::add);
        }
    }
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
