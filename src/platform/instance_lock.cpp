/*
 * Turns a class and title into a file name and takes an exclusive flock on that file, held through
 * the open descriptor. The file itself stays behind after release, so its presence doesn't mean
 * that an instance runs.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex overrideGuard;
std::string folderOverride;

// The class and title as a file name: letters and digits kept, everything else '_'.
std::string lockName(const char* className, const char* title) {
    std::string name = "valdrekon-";
    for (const char* part : {className, title}) {
        for (const char* c = part ? part : ""; *c; ++c) {
            const unsigned char ch = static_cast<unsigned char>(*c);
            name += (std::isalnum(ch) != 0) ? static_cast<char>(ch) : '_';
            // Caps the name: even when both parts are cut and the user id has ten digits it comes
            // to 199 characters, under the usual limit of 255.
            if (name.size() > 180) break;
        }
        name += '-';
    }
    name += std::to_string(getuid());
    return name + ".lock";
}

}  // namespace

std::string instanceLockFolder() {
    {
        std::lock_guard<std::mutex> hold(overrideGuard);
        if (!folderOverride.empty()) return folderOverride;
    }
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value && access(value, W_OK) == 0) return value;
    }
    return "/tmp";
}

void setInstanceLockFolderOverride(const std::string& path) {
    std::lock_guard<std::mutex> hold(overrideGuard);
    folderOverride = path;
}

bool InstanceLock::acquire(const char* className, const char* title) {
    // A lock already held is given up first, even if the new one can't be had.
    release();
    path_ = instanceLockFolder() + "/" + lockName(className, title);
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock after this process ends.
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // flock belongs to the opened file, not the process, so a second InstanceLock in this process
    // is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

}  // namespace platform
