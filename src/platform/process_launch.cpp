#include "platform/process_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Collects the child's exit status whenever it ends, so it never lingers as a zombie while this
// program runs on.
void reapInBackground(pid_t child) {
    try {
        std::thread([child] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child is reaped when this program ends.
    }
}

}  // namespace

bool startDetachedProgram(const std::string& program, const std::string& folder, int* error) {
    const auto fail = [error](int reason) {
        if (error) *error = reason;
        return false;
    };
    if (program.empty() || folder.empty()) return fail(ENOENT);
    posix_spawn_file_actions_t actions;
    if (int r = posix_spawn_file_actions_init(&actions); r != 0) return fail(r);
    posix_spawnattr_t attributes;
    if (int r = posix_spawnattr_init(&attributes); r != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return fail(r);
    }
    int result = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (result == 0) result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (result == 0) result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = -1;
    if (result == 0) {
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        result = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return fail(result);
    reapInBackground(child);
    if (error) *error = 0;
    return true;
}

}  // namespace platform
