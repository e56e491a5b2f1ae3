#pragma once
// Starts a built program as a process of its own (working folder, environment, arguments),
// its standard error kept in a file, and waits for its exit status, or signals it.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ProgramProcess {
public:
    ProgramProcess() = default;
    ~ProgramProcess();  // a process still running is killed and reaped
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Environment entries given with an empty value are removed; the rest are set. With
    // `outputToo` the standard output goes to the error file as well (a test program's own
    // failure report), otherwise it is dropped.
    bool start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               const std::map<std::string, std::string>& environment, const std::string& errorFile,
               bool outputToo = false);
    // The exit status once the process ends within the time (128 + the signal when a signal ended
    // it), or nothing.
    std::optional<int> wait(int timeoutMs);
    bool signal(int number) const;
    bool running() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

// The leak checker's options for a program started from a test: the test tree's suppressions of
// leaks inside third-party libraries.
std::string programLeakOptions();

// The environment of a program on a user's machine made up below `root` (home, home/Documents,
// home/config, tmp and run, made by the caller) with the test tree's leak options; with an X
// display, its window goes there and draws in software.
std::map<std::string, std::string> userMachineEnvironment(const std::string& root, const std::string& xDisplay);

// Waits (polling every 20 ms) until the condition holds or the time is up.
template <typename Condition>
bool waitUntil(int timeoutMs, Condition condition);

}  // namespace testsupport

#include <chrono>
#include <thread>

template <typename Condition>
bool testsupport::waitUntil(int timeoutMs, Condition condition) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}
