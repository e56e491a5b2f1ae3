/*
 * Runs a program through fork and exec and follows it by its process id. A positive `pid_` means a
 * child not yet reaped: `start` sets it, a successful `wait` clears it, and the destructor and
 * `signal` act on it only while it is positive. The helpers at the end build an environment map in
 * the form `start` takes, where an empty value means removal.
 */
#include "support/program_process.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

ProgramProcess::~ProgramProcess() {
    // The guard matters: kill with -1 would signal every process the user may reach.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool ProgramProcess::start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                           const std::map<std::string, std::string>& environment, const std::string& errorFile,
                           bool outputToo) {
    // The child's argument list leads with the program's own path, as argv[0].
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child: only async-signal-safe work would be strictly right here, but the test
        // process has no other threads of note while it starts a program.
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // Opened before the folder changes, so a relative error path counts from the test's
        // folder, while a relative program path counts from `folder`.
        const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = ::open("/dev/null", O_RDWR);
        // Status 126 tells a failed setup from 127, a program that could not be executed.
        if (error < 0 || nothing < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(nothing, 0);
        ::dup2(outputToo ? error : nothing, 1);
        ::dup2(error, 2);
        // The pointers refer into `words`, which must stay unchanged until execv; the list ends in
        // null.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

std::optional<int> ProgramProcess::wait(int timeoutMs) {
    // Nothing was started, or the status was already collected by an earlier wait.
    if (pid_ <= 0) return std::nullopt;
    std::optional<int> result;
    waitUntil(timeoutMs, [&] {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which keeps the polling going.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // A child ended by SIGKILL (9) gives 137.
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Once reaped, the id may be given to another process, so it must not be signalled again.
        pid_ = -1;
        return true;
    });
    return result;
}

std::string programLeakOptions() {
#ifdef VALDREKON_LSAN_SUPPRESSIONS
    return std::string("suppressions=") + VALDREKON_LSAN_SUPPRESSIONS + ":print_suppressions=0";
#else
    return "";
#endif
}

// Without a display the display and SDL entries are empty, so `start` removes them instead of
// letting the test's own values through.
std::map<std::string, std::string> userMachineEnvironment(const std::string& root, const std::string& xDisplay) {
    return {{"HOME", root + "/home"},
            {"XDG_DOCUMENTS_DIR", root + "/home/Documents"},
            {"XDG_CONFIG_HOME", root + "/home/config"},
            {"TMPDIR", root + "/tmp"},
            {"XDG_RUNTIME_DIR", root + "/run"},
            {"DISPLAY", xDisplay},
            {"WAYLAND_DISPLAY", ""},
            {"SDL_RENDER_DRIVER", xDisplay.empty() ? "" : "software"},
            // The software renderer would otherwise present through an OpenGL texture, whose
            // driver threads outlive the game and upset the leak checker at exit.
            {"SDL_FRAMEBUFFER_ACCELERATION", xDisplay.empty() ? "" : "0"},
            {"LSAN_OPTIONS", programLeakOptions()}};
}

bool ProgramProcess::signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

}  // namespace testsupport
