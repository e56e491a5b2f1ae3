#pragma once
// One running instance per window class and title: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder) that the first instance holds while its main
// window exists. The system drops the lock when the process ends, however it ends.
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder (this or another process) has the same class and title.
    bool acquire(const char* className, const char* title);
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Where the lock files go; an override set here wins (tests use their own folder).
std::string instanceLockFolder();
void setInstanceLockFolderOverride(const std::string& path);  // empty clears

}  // namespace platform
