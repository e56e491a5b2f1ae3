#pragma once
// Makes a file's permission bits bind the calling thread even when the tests run as root, whose
// capabilities otherwise open any file for writing. A test that needs a truly read-only file
// (a read-only installation) holds one of these while it opens the file.

namespace testsupport {

class ScopedPermissionChecks {
public:
    ScopedPermissionChecks();   // lowers the permission-override capabilities of this thread
    ~ScopedPermissionChecks();  // raises again whatever was lowered
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

    // False when the thread could still override permissions (its capabilities could not be
    // changed); the test then cannot show what it means to.
    bool active() const { return active_; }

private:
    bool lowered_ = false;
    bool active_ = false;
};

}  // namespace testsupport
