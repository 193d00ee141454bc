/*
 * Starts a program with its output redirected, waits for it with a deadline and gathers exit
 * status, signal and text in a TProgramRun. Start does the launching for the normal and the
 * unprivileged case and records the capture files in TStartedProgram; WaitForProgram reaps the
 * process, then reads and removes those files. Their names are fixed per folder, so two programs
 * running at once need different folders. RunUnprivileged does the same job for a function instead
 * of a program, using a pipe to bring its text back.
 */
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

// The pointers refer to the strings' own buffers, so texts must stay alive and unchanged until the
// exec. The null pointer at the end marks the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string Take(const std::string& path) {
    // ReadFile gives no bytes for a missing file, so a program that failed before creating it
    // simply yields an empty text.
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    std::remove(path.c_str());
    return {bytes.begin(), bytes.end()};
}

constexpr uid_t kNobody = 65534;

// Signals that the test runner may ignore take their default action in the program.
constexpr int kDefaultSignals[] = {SIGINT, SIGTERM, SIGPIPE};

// Makes the calling process the user nobody, without supplementary groups.
bool BecomeNobody() {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. The same number serves as group id.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// In a forked child: stdin from /dev/null, stdout as out says (or into outPath), stderr into
// errPath, the default signal actions, then argv as nobody. Never returns.
[[noreturn]] void ExecAsNobody(const std::vector<char*>& cargs, const std::vector<char*>& cenv,
                               const TOutputTarget& out, const std::string& outPath,
                               const std::string& errPath) {
    // The files are opened while the child is still root, so the capture files can be created even
    // in a folder that nobody may not write to.
    const int in = ::open("/dev/null", O_RDONLY);
    const int output = out.Descriptor >= 0 ? out.Descriptor
                                           : ::open((out.Path.empty() ? outPath : out.Path).c_str(),
                                                    O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // On failure there may be no usable stderr yet, so the exit status 127 is the only sign.
    if (in < 0 || output < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(output, 1) < 0 ||
        ::dup2(err, 2) < 0) {
        ::_exit(127);
    }
    // An ignored signal stays ignored across execve, so it has to be reset here.
    for (const int signal : kDefaultSignals) ::signal(signal, SIG_DFL);
    const bool nobody = BecomeNobody();
    if (nobody) ::execve(cargs[0], cargs.data(), cenv.data());
    // Reached only on failure, since a successful execve does not return. Descriptor 2 already
    // leads to errPath, so WaitForProgram delivers this text as Err next to the special status.
    const std::string why =
        std::string(nobody ? "cannot run the program as nobody: " : "cannot become nobody: ") +
        std::strerror(errno);
    [[maybe_unused]] const ssize_t n = ::write(2, why.data(), why.size());
    ::_exit(kCannotRunUnprivileged);
}

TStartedProgram Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& folder, const TOutputTarget& out, bool unprivileged) {
    // exec takes pointers to non-const characters, so it gets copies, which live until this
    // function returns.
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = env;
    const std::vector<char*> cargs = Pointers(args);
    const std::vector<char*> cenv = Pointers(environment);
    TStartedProgram program;
    // Left empty when the output goes elsewhere, which tells WaitForProgram not to read or delete
    // anything for stdout.
    program.OutPath = out.Path.empty() && out.Descriptor < 0 ? folder + "/.program-stdout" : "";
    program.ErrPath = folder + "/.program-stderr";

    // posix_spawn has no way to switch to an arbitrary user between fork and exec, hence the
    // explicit fork.
    if (unprivileged) {
        const pid_t pid = ::fork();
        // The child never gets past this line. When fork fails, Pid stays -1.
        if (pid == 0) ExecAsNobody(cargs, cenv, out, program.OutPath, program.ErrPath);
        if (pid > 0) program.Pid = pid;
        return program;
    }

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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : kDefaultSignals) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without this flag posix_spawn ignores the set of signals given above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, cargs[0], &actions, &attributes, cargs.data(), cenv.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, 0 meaning success; otherwise Pid keeps -1.
    if (spawned == 0) program.Pid = pid;
    return program;
}

}  // namespace

TStartedProgram StartProgram(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env, const std::string& folder,
                             const TOutputTarget& out) {
    return Start(argv, env, folder, out, false);
}

TProgramRun WaitForProgram(const TStartedProgram& program, int seconds) {
    TProgramRun run;
    // Passing -1 on to waitpid would wait for any child of the test process, so an unstarted
    // program returns at once with Status -1.
    if (program.Pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG waitpid gives 0 while the program still runs. Polling every 2 ms keeps control
    // here, so that the deadline can be enforced.
    while (::waitpid(program.Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // After SIGKILL a blocking waitpid collects the process, so no zombie remains and its
            // capture files are no longer being written by it.
            run.TimedOut = true;
            ::kill(program.Pid, SIGKILL);
            ::waitpid(program.Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    // The SIGKILL sent on timeout is not reported as a signal of the program's own; TimedOut
    // stands for it.
    if (WIFSIGNALED(status) && !run.TimedOut) run.Signal = WTERMSIG(status);
    if (!program.OutPath.empty()) run.Out = Take(program.OutPath);
    run.Err = Take(program.ErrPath);
    return run;
}

TProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& folder, int seconds) {
    return WaitForProgram(StartProgram(argv, env, folder), seconds);
}

TProgramRun RunProgramUnprivileged(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& env, const std::string& folder,
                                   int seconds) {
    // Only root can change user, so for other users this is an ordinary run through posix_spawn.
    return WaitForProgram(Start(argv, env, folder, {}, ::geteuid() == 0), seconds);
}

TChildRun RunUnprivileged(const std::function<std::string()>& body) {
    const auto outcome = [](const std::string& text) {
        // The prefix is five characters long: "SKIP no pipe" becomes Ran = false with the text "no
        // pipe".
        if (text.rfind("SKIP ", 0) == 0) return TChildRun{false, text.substr(5)};
        return TChildRun{true, text};
    };
    // Without root the body runs in this very process, so its side effects stay; in the forked
    // child changes to memory are lost and only the text returns.
    if (::geteuid() != 0) return outcome(body());
    int fds[2];
    if (::pipe(fds) != 0) return {false, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string text =
            BecomeNobody() ? body()
                           : "SKIP cannot become nobody: " + std::string(std::strerror(errno));
        // A short or failed write gives exit status 1, which the parent reports as a failed child.
        // _exit skips the exit handlers and static destructors copied from the parent.
        const ssize_t written = ::write(fds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so read returns 0 once the child is gone. Reading
    // comes before waitpid because a text larger than the pipe's buffer would block the child
    // while the parent waited.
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
    // The iterator below does not yield the starting folder itself, so it is opened separately.
    fs::permissions(folder, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Setting permissions follows a link and would change its target, which may lie outside
        // the folder.
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            // Takes effect before the iterator steps into this folder, so a folder closed until
            // now can be entered.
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
